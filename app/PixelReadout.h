// The hover read-out of one pixel (four text columns in the current colour model) and the
// values the sliders indicate for it; plain functions of the pixel records.
#pragma once

#include "EverythingColor.h"
#include "LWColorRecords.h"

#include <QString>
#include <cstdint>
#include <optional>

class LWColorGamut;

struct PixelReadout {
  QString header, column1, column2, column3;
  bool operator==(const PixelReadout&) const = default;
};

// "x,y\nOp\nr'g'b'\nrgb" and three empty columns.
PixelReadout restingPixelReadout();

// The pixel's hue in the model as a fraction of a turn: LCh hues turned into turns, the HCL, HSB
// and HSL hues of the linear components as they are. Model 0 and unknown models use LCh(uv).
double normalizedHueForColorModel(const EverythingColor& color, int64_t model);

// Hue, saturation and brightness on the sliders' scales. In the LCh models the saturation is the
// chroma relative to the gamut's largest chroma at that hue (1 beyond it, and 1 for any chroma
// without a gamut); a colour without chroma has saturation 0, never NaN.
struct SliderComponents {
  double hue = 0, saturation = 0, brightness = 0;
};
SliderComponents sliderComponents(const EverythingColor& color, int64_t model, const LWColorGamut* gamut);

// The read-out rows for pixel p at (x, y).
PixelReadout pixelReadout(int64_t x, int64_t y, const EverythingColor& p, int64_t model, const LWColorGamut* gamut);

// What the sliders show for source pixel s and result pixel d: a hue indicator only for a colour
// with LCh(uv) chroma of 0.01 or more; the curve's indicator is d's brightness decoded with the
// display gamma.
struct HoverIndicators {
  std::optional<double> targetHue;
  std::optional<double> hue;
  std::optional<double> saturation;
  double brightness = 0;
  double targetCurve = 0;
};
HoverIndicators hoverIndicators(const EverythingColor& s, const EverythingColor& d, int64_t model,
                                const LWColorGamut* gamut, double displayGamma);
