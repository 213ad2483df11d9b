// One colour swatch as the swatch view and the swatch list's delegate both paint it: a rounded
// swatch of the colour, or a grey-outlined checkerboard when the colour is fully transparent.
#pragma once

#include <QColor>
#include <QRectF>
#include <cstdint>

#include "LWLChColor.h"

class QPainter;

// Alpha 0 or below, or not a number.
bool LWSwatchIsTransparent(const LWLChColor& color);
// A swatch a click may pick: not transparent and not the neutral band's (chroma below 0.01, the
// spectrum's own bound), which has no hue.
bool LWSwatchIsPickable(const LWLChColor& color);

// The colour on the screen: converted by the colour model its components are in (LCh(uv), LCh(ab),
// HCL, HSB or HSL, the hue in radians in every model) from its gamut's colour space (sRGB without
// one) to sRGB, with its alpha. Invalid for a transparent colour.
QColor LWSwatchDisplayColor(const LWLChColor& color, int64_t colorSpaceModel);

// Paints the swatch into bounds: a fill (valid, alpha above 0) as a rounded rectangle inset by 2,
// corner radius 5; an invalid fill as the checkerboard of white and grey 4-point squares inset by 2.5
// and outlined in grey.
void LWPaintColorSwatch(QPainter& painter, const QRectF& bounds, const QColor& fill);
