// The drawing both sliders share, in y-up points under a flipped painter: a slot with its fill,
// inner shadow and outline, and a thumb with its halo and gradient.
#include "LWSliderDrawing.h"

#include "LWAngledGradient.h"
#include "LWNamedGreys.h"
#include "LWShadow.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

// Builds each part in layers, from the bottom up. LWDrawSliderSlot() lets its caller paint the
// fill through a callback, then puts the shadow and last the outline over it. LWDrawSliderThumb()
// asks the LWThumbHaloCache it is given for a ready blurred image, draws that under the thumb's
// transform and fills the gradient on top. LWPainterPixelRatio() supplies the ratio that sets the
// halo's resolution and is part of its cache key.
LWShadow slotShadow(bool enabled) {
  return LWShadow{QPointF(1, -1), 2, enabled ? LWNamedGreys::grayColor() : LWNamedGreys::lightGrayColor()};
}

}  // namespace

QColor LWDisabledSlotColor() { return QColor::fromRgbF(0.85f, 0.85f, 0.85f); }

void LWDrawSliderSlot(QPainter& painter, const QPainterPath& slot, bool enabled,
                      const std::function<void(QPainter&)>& fill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  {
    painter.save();
    painter.setClipPath(slot, Qt::IntersectClip);
    fill(painter);
    painter.restore();
  }
  // The shadow of everything outside the slot, seen through the slot.
  const LWShadow shadow = slotShadow(enabled);
  const QRectF bounds = slot.boundingRect();
  const qreal grow = shadow.blurRadius + 1;
  QRectF outside = bounds.adjusted(-grow, -grow, grow, grow);
  // The casting area is also extended against the shadow's offset, so its outer edge stays clear
  // of the slot after the shift. A slot at (13.5, 10.5) of 100 by 6 gives x 8.5 to 117.5 and y 6.5
  // to 21.5.
  outside = outside.united(outside.translated(-shadow.offset)).adjusted(-1, -1, 1, 1);
  QPainterPath cutOut;
  cutOut.addRect(outside);
  cutOut.addPath(slot);
  // Odd-even filling counts the slot twice and so leaves it as a hole in the rectangle.
  cutOut.setFillRule(Qt::OddEvenFill);
  {
    painter.save();
    painter.setClipPath(slot, Qt::IntersectClip);
    LWDrawShadowLayer(painter, LWRenderShadow(painter, shadow, outside, [&](QPainter& p) {
                        p.fillPath(cutOut, Qt::black);
                      }));
    painter.restore();
  }
  // Stroked after the clips are restored, so the half of the pen outside the slot is not cut off.
  painter.strokePath(slot, QPen(enabled ? LWNamedGreys::darkGrayColor() : LWNamedGreys::grayColor(), 0.5));
  painter.restore();
}

void LWFillSliderSlotWithColors(QPainter& painter, const QPainterPath& slot, const QColor& lower,
                                const QColor& middle, const QColor& upper, bool vertical) {
  if (!lower.isValid() || !upper.isValid()) {
    painter.fillPath(slot, LWDisabledSlotColor());
    return;
  }
  QGradientStops stops{{0.0, lower}};
  if (middle.isValid()) stops.append({0.5, middle});
  stops.append({1.0, upper});
  LWDrawGradientInPath(painter, slot, stops, vertical ? 90 : 0);
}

namespace {

constexpr qreal kHaloBlur = 1.25;
constexpr qreal kHaloMargin = 3;

}  // namespace

QRectF LWThumbHaloCache::haloRect(const QPainterPath& localShape) const {
  return localShape.boundingRect().adjusted(-kHaloMargin, -kHaloMargin, kHaloMargin, kHaloMargin);
}

// An entry is found by `shapeKey`, not by comparing paths, so a key must stand for one outline for
// the cache's whole life. The reference points into a vector and holds only until a later miss
// adds an entry.
const QImage& LWThumbHaloCache::halo(int shapeKey, const QPainterPath& localShape, bool enabled, qreal ratio) {
  for (const Entry& e : entries_)
    if (e.key == shapeKey && e.enabled == enabled && e.ratio == ratio) return e.image;
  // Twice the device's resolution, so turning and moving it with its thumb stays smooth.
  const qreal scale = 2 * ratio;
  const QRectF r = haloRect(localShape);
  // An outline of 8.25 by 12 has a halo rect of 14.25 by 18; at ratio 2 the scale is 4 and the
  // image 57 by 72 pixels.
  QImage mask(QSize(int(std::ceil(r.width() * scale)), int(std::ceil(r.height() * scale))),
              QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.translate(-r.topLeft());
    p.fillPath(localShape, Qt::black);
  }
  // The blur is given in points and the mask is in pixels, hence the factor: 1.25 becomes 5 at
  // scale 4.
  const QImage alpha = LWBlurredAlpha(mask.convertToFormat(QImage::Format_Alpha8), kHaloBlur * scale);
  QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(enabled ? LWNamedGreys::controlDarkShadowColor() : LWNamedGreys::controlShadowColor());
  {
    QPainter p(&tinted);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
  }
  entries_.push_back(Entry{shapeKey, enabled, ratio, tinted});
  return entries_.back().image;
}

void LWDrawSliderThumb(QPainter& painter, const QPainterPath& localShape, const QTransform& placement, int shapeKey,
                       const QGradientStops& gradient, bool enabled, LWThumbHaloCache& halos) {
  const QImage& halo = halos.halo(shapeKey, localShape, enabled, LWPainterPixelRatio(painter));
  painter.save();
  {
    // Drawn as an image, turned with the thumb: no per-repaint blur and few spans to blend.
    painter.save();
    painter.setWorldTransform(placement * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(halos.haloRect(localShape), halo);
    painter.restore();
  }
  painter.setRenderHint(QPainter::Antialiasing);
  // The path is mapped instead of the painter, so the gradient keeps its direction on screen when
  // the thumb is turned.
  LWDrawGradientInPath(painter, placement.map(localShape), gradient, -90);
  painter.restore();
}

qreal LWPainterPixelRatio(const QPainter& painter) {
  // Taking out the world transform leaves the device scale: at ratio 2 the determinant is 4 and
  // its root 2.
  const QTransform base = painter.worldTransform().inverted() * painter.combinedTransform();
  // Rounded to a 1/64 step, so the same ratio keeps hitting the caches made for it.
  const qreal r = std::round(std::sqrt(std::fabs(base.determinant())) * 64) / 64;
  return std::isfinite(r) && r >= 1 ? r : 1;
}
