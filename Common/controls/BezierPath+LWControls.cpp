// Slider thumb outlines built in a rectangle (y-up, point or flat side at y, growing towards
// y + h), every rounded corner an arc of radius 2 from one point towards the next.
#include "BezierPath+LWControls.h"

#include "LWPathArcs.h"

namespace {

constexpr qreal kCornerRadius = 2.0;

void arc(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
  LWAppendArcFromPoint(p, QPointF(x1, y1), QPointF(x2, y2), kCornerRadius);
}

}  // namespace

QPainterPath bezierPathForSliderThumbInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x + w / 2, y);
  arc(p, x + w, y + h / 2, x + w, y + h);
  arc(p, x + w, y + h, x, y + h);
  arc(p, x, y + h, x, y + h / 2);
  arc(p, x, y + h / 2, x + w / 2, y);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderHalfThumbInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h);
  arc(p, x + w, y + h, x + w, y + h / 2);
  arc(p, x + w, y + h / 2, x, y);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderHalfThumbWithTabInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h);
  arc(p, x + w, y + h, x + w, y + h / 2);
  arc(p, x + w, y + h / 2, x + w / 2, y + h / 2);
  p.lineTo(x + w / 2, y + h / 2);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderHalfThumbWithTallerTabInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal tabY = y + h / 2 - h / 6, innerX = x + w / 2 - w / 6;
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h);
  arc(p, x + w, y + h, x + w, tabY);
  arc(p, x + w, tabY, innerX, tabY);
  p.lineTo(innerX, tabY);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_45_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x + w / 2, y);
  arc(p, x + w, y + w / 2, x + w, y + h);
  arc(p, x + w, y + h, x, y + h);
  arc(p, x, y + h, x, y + w / 2);
  arc(p, x, y + w / 2, x + w / 2, y);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_1_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal right = x + w + 2 * w / 6, top = y + h - h / 6, tabY = y + h / 2 - h / 6, innerX = x + w / 2 - w / 6;
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, top);
  arc(p, right, top, right, tabY);
  arc(p, right, tabY, innerX, tabY);
  p.lineTo(innerX, tabY);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_2_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h);
  arc(p, x + w, y + h, x + w, y + h - 2 * h / 6);
  arc(p, x + w, y + h - 2 * h / 6, x + w - 2 * w / 6, y + h - 2 * h / 6);
  p.lineTo(x + w - 2 * w / 6, y + h - 2 * h / 6);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_3_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h - 2 * h / 6);
  arc(p, x + w, y + h - 2 * h / 6, x + w, y + 2 * h / 6);
  arc(p, x + w, y + 2 * h / 6, x + 2 * w / 6, y + 2 * h / 6);
  p.lineTo(x + 2 * w / 6, y + 2 * h / 6);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_4_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h / 2);
  arc(p, x + w, y + h / 2, x + w, y + h / 6);
  arc(p, x + w, y + h / 6, x + w / 6, y + h / 6);
  p.lineTo(x + w / 6, y + h / 6);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_5_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h - 2 * h / 6);
  arc(p, x + w, y + h - 2 * h / 6, x + w, y + h / 6);
  arc(p, x + w, y + h / 6, x + w / 6, y + h / 6);
  p.lineTo(x + w / 6, y + h / 6);
  p.closeSubpath();
  return p;
}

QPainterPath bezierPathForSliderThumb_6_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x, y);
  p.lineTo(x, y + h);
  arc(p, x + w, y + h / 2, x + w, y + h / 6);
  arc(p, x + w, y + h / 6, x + w / 6, y + h / 6);
  p.lineTo(x + w / 6, y + h / 6);
  p.closeSubpath();
  return p;
}
