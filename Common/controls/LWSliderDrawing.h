// The drawing both sliders share, in y-up points under a flipped painter: a slot with its fill,
// inner shadow and outline, and a thumb with its halo and gradient.
#pragma once

#include <QGradientStops>
#include <QPainterPath>
#include <QImage>
#include <QTransform>
#include <functional>
#include <vector>

class QPainter;

// Fills the slot through `fill` (clipped to the slot), then lays the inner shadow along its upper
// left edge and strokes the outline.
void LWDrawSliderSlot(QPainter& painter, const QPainterPath& slot, bool enabled,
                      const std::function<void(QPainter&)>& fill);
// A slot gradient lower -> (middle) -> upper at angle 0 (horizontal) or 90 (vertical); a grey
// slot when either end colour is missing.
void LWFillSliderSlotWithColors(QPainter& painter, const QPainterPath& slot, const QColor& lower,
                                const QColor& middle, const QColor& upper, bool vertical);
// The flat grey of a disabled slot, or of a bar without both end colours.
QColor LWDisabledSlotColor();

// The halos of thumb outlines (a shadow of blur 1.25 without offset), each rendered once per
// outline, state and pixel ratio and then only drawn, turned and moved with its thumb.
class LWThumbHaloCache {
 public:
  // `shapeKey` names the outline (several outlines may share a cache).
  const QImage& halo(int shapeKey, const QPainterPath& localShape, bool enabled, qreal pixelRatio);
  QRectF haloRect(const QPainterPath& localShape) const;

 private:
  struct Entry {
    int key;
    bool enabled;
    qreal ratio;
    QImage image;
  };
  std::vector<Entry> entries_;
};

// A thumb: `localShape` placed by `placement` (into the painter's y-up coordinates) casts its
// halo, then the gradient fills it at -90 degrees on screen.
void LWDrawSliderThumb(QPainter& painter, const QPainterPath& localShape, const QTransform& placement, int shapeKey,
                       const QGradientStops& gradient, bool enabled, LWThumbHaloCache& halos);

// The device pixels per point the painter paints at, read from its base transform (a widget
// rendered into an image of ratio 2 reports ratio 1 itself).
qreal LWPainterPixelRatio(const QPainter& painter);
