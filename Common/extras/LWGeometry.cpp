// Layout geometry: fitting, centring and constraining rectangles, pixel alignment and the
// conversions to and from QuickDraw rectangles.
#include "LWGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

int16_t toInt16(double v) {
  // NaN would pass through the clamp, and converting it or an out-of-range double to an integer is
  // undefined; 40000 is clamped to 32767.
  if (std::isnan(v)) return 0;
  return static_cast<int16_t>(std::clamp(roundHalfUp(v), -32768.0, 32767.0));
}
}  // namespace

// The comparisons are negated because any comparison with NaN is false.
bool LWIsEmptyRect(const QRectF& r) { return !(r.width() > 0) || !(r.height() > 0); }

bool LWContainsRect(const QRectF& outer, const QRectF& inner) {
  // Shared edges count as inside, so a non-empty rectangle contains itself.
  return !LWIsEmptyRect(inner) && inner.x() >= outer.x() && inner.y() >= outer.y() &&
         inner.x() + inner.width() <= outer.x() + outer.width() &&
         inner.y() + inner.height() <= outer.y() + outer.height();
}

QRectF LWFitRectInRect(const QRectF& a, const QRectF& b) {
  // Leaving here keeps zero out of the divisions below.
  if (a.width() == 0 || a.height() == 0 || b.width() == 0 || b.height() == 0) return {};
  const double ra = a.width() / a.height();
  const double rb = b.width() / b.height();
  if (ra == rb) return b;
  // A is relatively wider, so the width limits: 200 by 100 in a 100 by 100 square gives height 50,
  // moved up by 25.
  if (ra > rb) {
    const double height = b.width() / ra;
    return {b.x(), b.y() + (b.height() - height) * 0.5, b.width(), height};
  }
  // Here the height limits: 100 by 200 in the same square gives width 50, moved right by 25.
  const double width = ra * b.height();
  return {b.x() + (b.width() - width) * 0.5, b.y(), width, b.height()};
}

QRectF LWRectWithSize(double width, double height) { return {0, 0, width, height}; }

QRectF LWRectFromPoints(QPointF p, QPointF q) {
  return {std::min(p.x(), q.x()), std::min(p.y(), q.y()), std::fabs(p.x() - q.x()), std::fabs(p.y() - q.y())};
}

namespace {
// yShare is the part of the free height left below the rectangle: height 10 in 30 with 0.75 puts
// it 15 up, leaving 5 above.
QRectF centred(const QRectF& inner, const QRectF& outer, bool integral, double yShare) {
  double width = inner.width(), height = inner.height();
  if (integral) {
    width = roundHalfUp(width);
    height = roundHalfUp(height);
  }
  double x = outer.x() + (outer.width() - width) * 0.5;
  double y = outer.y() + (outer.height() - height) * yShare;
  if (integral) {
    x = roundHalfUp(x);
    y = roundHalfUp(y);
  }
  return {x, y, width, height};
}
}  // namespace

QRectF LWCenterRectInRect(const QRectF& inner, const QRectF& outer, bool integral) {
  return centred(inner, outer, integral, 0.5);
}

QRectF LWOpticallyCenterRectInRect(const QRectF& inner, const QRectF& outer, bool integral) {
  return centred(inner, outer, integral, 0.75);
}

QRectF LWConstrainRectInRect(const QRectF& innerIn, const QRectF& outerIn, bool integral) {
  // A rectangle too large in just one dimension goes on, and in that dimension ends up flush with
  // one outer edge and sticking out past the other.
  if (innerIn.width() > outerIn.width() && innerIn.height() > outerIn.height()) return {};
  QRectF inner = innerIn, outer = outerIn;
  if (integral) {
    inner.setWidth(roundHalfUp(inner.width()));
    inner.setHeight(roundHalfUp(inner.height()));
    // The outer size is rounded down so that the whole-number inner size is measured against space
    // that really exists.
    outer.setWidth(std::floor(outer.width()));
    outer.setHeight(std::floor(outer.height()));
  }
  // An empty inner rectangle fails this test even when it lies inside; the edge checks below then
  // leave its position alone.
  if (LWContainsRect(outer, inner)) return inner;
  double x = inner.x(), y = inner.y();
  if (x < outer.x()) {
    x = outer.x();
    // Rounding goes inwards, up at the low edge and down at the high one: an outer edge at 0.5
    // gives 1, not 0, which would lie outside.
    if (integral) x = std::ceil(x);
  } else if (x + inner.width() > outer.x() + outer.width()) {
    x = outer.x() + outer.width() - inner.width();
    if (integral) x = std::floor(x);
  }
  if (y < outer.y()) {
    y = outer.y();
    if (integral) y = std::ceil(y);
  } else if (y + inner.height() > outer.y() + outer.height()) {
    y = outer.y() + outer.height() - inner.height();
    if (integral) y = std::floor(y);
  }
  return {x, y, inner.width(), inner.height()};
}

QRectF LWInsetRectByFraction(const QRectF& r, double fx, double fy) {
  // The fraction is of the whole size, half taken from each side: 0.2 of width 100 moves x by 10
  // and leaves 80. Negative fractions enlarge the rectangle.
  const double dx = fx * r.width() * 0.5, dy = fy * r.height() * 0.5;
  return {r.x() + dx, r.y() + dy, r.width() - 2 * dx, r.height() - 2 * dy};
}

QPointF LWRectCenter(const QRectF& r) { return {r.x() + r.width() * 0.5, r.y() + r.height() * 0.5}; }
QPointF LWPointDelta(QPointF p, QPointF q) { return {q.x() - p.x(), q.y() - p.y()}; }

double LWPointDistance(QPointF p, QPointF q) {
  const double dx = q.x() - p.x(), dy = q.y() - p.y();
  return std::sqrt(dx * dx + dy * dy);
}

// 3.0 and 3.9 both give 3.5, and -0.2 gives -0.5.
double LWPixelCenter(double v) { return std::floor(v) + 0.5; }
double LWRoundToPixel(double v) { return roundHalfUp(v); }
QPointF LWPointToPixelCenter(QPointF p) { return {LWPixelCenter(p.x()), LWPixelCenter(p.y())}; }
QPointF LWRoundPoint(QPointF p) { return {LWRoundToPixel(p.x()), LWRoundToPixel(p.y())}; }

QRectF LWRectFromQDRect(const QDRect& r, bool flipped) {
  // The 16-bit fields are subtracted as int, so even 32767 - (-32768) = 65535 does not overflow.
  return {double(r.left), double(flipped ? r.bottom : r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

QDRect LWQDRectFromRect(const QRectF& r, bool flipped) {
  QDRect q;
  q.left = toInt16(r.x());
  // The far edge is rounded rather than the width, so rectangles sharing an edge still share it
  // afterwards: x 0.4 with width 1.2 gives 0 and 2.
  q.right = toInt16(r.x() + r.width());
  const int16_t low = toInt16(r.y()), high = toInt16(r.y() + r.height());
  q.top = flipped ? low : high;
  q.bottom = flipped ? high : low;
  return q;
}

// The parameters come as left, top, right, bottom, but the struct stores top, left, bottom, right,
// hence the reordering.
QDRect LWMakeQDRect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return {top, left, bottom, right}; }
