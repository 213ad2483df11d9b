// The hue wheel or strip a range slider shows in its slot: each hue at the greatest chroma its
// gamut allows (or the plain HSB hue), painted once per gamut, model, size and pixel ratio.
#pragma once

#include "LWColorRecords.h"

#include <QImage>
#include <QSize>
#include <cstdint>

class LWColorGamut;

// Linear RGB of the hue angle (radians) in the model, clamped into [0, 1]. The two LCh models
// convert by the gamut's own model, whose chroma records these are; without a gamut they convert
// an all-zero colour.
ColorRecord rgbForHueAngle(double angle, const LWColorGamut* gamut, int64_t model, const Matrix3x3& xyzToRgb);

enum class LWHueBackgroundShape { Ring, HorizontalBar, VerticalBar };

// An RGB888 image of pixelSize, tagged with the pixel ratio. A ring's hue turns counter-clockwise
// from 3 o'clock about the image's centre; a horizontal strip runs 0 to 2 pi left to right, a
// vertical one bottom to top. A null image without a gamut or for an empty size.
QImage LWHueBackgroundImage(const LWColorGamut* gamut, int64_t model, QSize pixelSize, qreal devicePixelRatio,
                            LWHueBackgroundShape shape);
