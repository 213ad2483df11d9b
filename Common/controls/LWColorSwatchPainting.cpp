// One colour swatch as the swatch view and the swatch list's delegate both paint it: a rounded
// swatch of the colour, or a grey-outlined checkerboard when the colour is fully transparent.
#include "LWColorSwatchPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "Color+LWExtras.h"
#include "LWColorMath.h"
#include "LWNamedGreys.h"
#include "LWSpectrumColors.h"

// Decides what a swatch looks like and whether it can be picked. Both the pick rule and the colour
// conversion test transparency first, and the invalid QColor the conversion then returns is what
// sends the painting to its checkerboard branch.
bool LWSwatchIsTransparent(const LWLChColor& color) { return !(color.alpha() > 0.0); }

bool LWSwatchIsPickable(const LWLChColor& color) {
  return !LWSwatchIsTransparent(color) && color.chroma() >= 0.01 && std::isfinite(color.hue());
}

QColor LWSwatchDisplayColor(const LWLChColor& color, int64_t model) {
  if (LWSwatchIsTransparent(color)) return QColor();
  const LWDisplayColors display(color.gamut().get());
  const int64_t tag = LWAnythingColorTagForModel(model);
  const bool lch = tag == kAnythingColorLChab || tag == kAnythingColorLChuv;
  // The two LCh models take the hue in radians as stored; the others take turns, so a hue of pi is
  // passed as 0.5.
  const double hue = lch ? color.hue() : LWRadiansToTurns(color.hue());
  return NSColorFromAnythingColor(colorForLightness(color.lightness(), color.chroma(), hue, color.alpha(), tag),
                                  display);
}

void LWPaintColorSwatch(QPainter& p, const QRectF& bounds, const QColor& fill) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath path;
  if (fill.isValid() && fill.alpha() > 0) {
    path.addRoundedRect(bounds.adjusted(2, 2, -2, -2), 5, 5);
    p.fillPath(path, fill);
  } else {
    static const QBrush checkerboard =
        checkerboardColorWithFirstColor(LWNamedGreys::whiteColor(), LWNamedGreys::grayColor(), 4);
    // The 1-wide pen is centred on the path, so an inset of 2.5 puts the outline's outer edge at
    // 2, level with a filled swatch.
    const QRectF r = bounds.adjusted(2.5, 2.5, -2.5, -2.5);
    path.addRoundedRect(r, 5, 5);
    // Ties the pattern to the swatch's own corner, so it looks the same wherever bounds lies.
    p.setBrushOrigin(bounds.topLeft());
    p.fillPath(path, checkerboard);
    p.setPen(QPen(LWNamedGreys::grayColor(), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  p.restore();
}
