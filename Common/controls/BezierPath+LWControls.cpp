// Slider thumb outlines (y-up): thumbs built in a rectangle, point or flat side at y, every rounded
// corner an arc of radius 2 from one point towards the next; and the value indicator's triangle.
#include "BezierPath+LWControls.h"

#include "LWPathArcs.h"

namespace {

constexpr qreal kCornerRadius = 2.0;

void arc(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
  LWAppendArcFromPoint(p, QPointF(x1, y1), QPointF(x2, y2), kCornerRadius);
}

// A point at (x + w/2, y) whose sides rise straight to `shoulderY`, then run up to the flat side
// at y + h; rounded at the shoulders, at both ends of the flat side and at the point.
QPainterPath pointedThumb(const QRectF& r, qreal shoulderY) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath p;
  p.moveTo(x + w / 2, y);
  arc(p, x + w, shoulderY, x + w, y + h);
  arc(p, x + w, y + h, x, y + h);
  arc(p, x, y + h, x, shoulderY);
  arc(p, x, shoulderY, x + w / 2, y);
  p.closeSubpath();
  return p;
}

// A flag: a straight edge along x from y up to `edgeTop`, across to a rounded corner at
// (right, cornerY), down the far side to a rounded corner at (right, tabY), along the tab's foot
// to `footEnd`, and straight back to (x, y). A foot ending at (x, y) is the slant that closes it.
struct Flag {
  qreal edgeTop;
  qreal right;
  qreal cornerY;
  qreal tabY;
  QPointF footEnd;
};

QPainterPath flagThumb(const QRectF& r, const Flag& f) {
  QPainterPath p;
  p.moveTo(r.x(), r.y());
  p.lineTo(r.x(), f.edgeTop);
  arc(p, f.right, f.cornerY, f.right, f.tabY);
  arc(p, f.right, f.tabY, f.footEnd.x(), f.footEnd.y());
  p.lineTo(f.footEnd);
  p.closeSubpath();
  return p;
}

}  // namespace

QPainterPath bezierPathForSliderThumbInRect(const QRectF& r) { return pointedThumb(r, r.y() + r.height() / 2); }

QPainterPath bezierPathForSliderThumb_45_InRect(const QRectF& r) { return pointedThumb(r, r.y() + r.width() / 2); }

QPainterPath bezierPathForSliderHalfThumbInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  return flagThumb(r, {.edgeTop = y + h, .right = x + w, .cornerY = y + h, .tabY = y + h / 2, .footEnd = {x, y}});
}

QPainterPath bezierPathForSliderHalfThumbWithTabInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  return flagThumb(r, {.edgeTop = y + h, .right = x + w, .cornerY = y + h, .tabY = y + h / 2,
                       .footEnd = {x + w / 2, y + h / 2}});
}

QPainterPath bezierPathForSliderHalfThumbWithTallerTabInRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal tabY = y + h / 2 - h / 6, innerX = x + w / 2 - w / 6;
  return flagThumb(r, {.edgeTop = y + h, .right = x + w, .cornerY = y + h, .tabY = tabY, .footEnd = {innerX, tabY}});
}

QPainterPath bezierPathForSliderThumb_1_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal right = x + w + 2 * w / 6, top = y + h - h / 6, tabY = y + h / 2 - h / 6, innerX = x + w / 2 - w / 6;
  return flagThumb(r, {.edgeTop = top, .right = right, .cornerY = top, .tabY = tabY, .footEnd = {innerX, tabY}});
}

QPainterPath bezierPathForSliderThumb_2_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal tabY = y + h - 2 * h / 6;
  return flagThumb(r, {.edgeTop = y + h, .right = x + w, .cornerY = y + h, .tabY = tabY,
                       .footEnd = {x + w - 2 * w / 6, tabY}});
}

QPainterPath bezierPathForSliderThumb_3_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal top = y + h - 2 * h / 6, tabY = y + 2 * h / 6;
  return flagThumb(r, {.edgeTop = top, .right = x + w, .cornerY = top, .tabY = tabY, .footEnd = {x + 2 * w / 6, tabY}});
}

QPainterPath bezierPathForSliderThumb_4_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  return flagThumb(r, {.edgeTop = y + h / 2, .right = x + w, .cornerY = y + h / 2, .tabY = y + h / 6,
                       .footEnd = {x + w / 6, y + h / 6}});
}

QPainterPath bezierPathForSliderThumb_5_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  const qreal top = y + h - 2 * h / 6;
  return flagThumb(r, {.edgeTop = top, .right = x + w, .cornerY = top, .tabY = y + h / 6,
                       .footEnd = {x + w / 6, y + h / 6}});
}

QPainterPath bezierPathForSliderThumb_6_InRect(const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  // The corner stands at half height while the edge runs the full height: the top slants.
  return flagThumb(r, {.edgeTop = y + h, .right = x + w, .cornerY = y + h / 2, .tabY = y + h / 6,
                       .footEnd = {x + w / 6, y + h / 6}});
}

QPainterPath bezierPathForSliderValueIndicator() {
  QPainterPath p;
  p.moveTo(0, 8);
  p.lineTo(-4, 0);
  p.lineTo(4, 0);
  p.closeSubpath();
  return p;
}
