// Outline constructors on QPainterPath (polygons, triangles, a block arrow, rounded rectangles,
// capsules, jagged pills and ovals) and the inside stroke; all in y-up coordinates.
#include "BezierPath+LWExtras.h"

#include "LWPathArcs.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// isEmpty() lets NaN and infinite sizes through, so the builders need this test to keep such
// values out of their vertices.
bool finiteRect(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The points are joined in the order given, and closeSubpath adds the line back to the first; an
// empty list gives an empty path.
QPainterPath closedPolygon(const std::vector<QPointF>& points) {
  QPainterPath path;
  if (points.empty()) return path;
  path.moveTo(points.front());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  path.closeSubpath();
  return path;
}

// Unit n-gon, first vertex at the top, clockwise.
std::vector<QPointF> unitPolygon(uint64_t sides) {
  std::vector<QPointF> v;
  v.reserve(size_t(sides));
  for (uint64_t i = 0; i < sides; ++i) {
    // Subtracting from a quarter turn runs clockwise in y-up coordinates: four sides give 90, 0,
    // -90 and -180 degrees, that is top, right, bottom, left.
    const double a = std::numbers::pi / 2 - double(i) * 2 * std::numbers::pi / double(sides);
    v.emplace_back(std::cos(a), std::sin(a));
  }
  return v;
}

// A polygon with more vertices than this is drawn as its circle would be; it also bounds memory.
constexpr uint64_t kMaxSides = 1 << 16;

}  // namespace

QPainterPath bezierPathWithSides(uint64_t sides, double radius) {
  // The side count is tested before unitPolygon reserves memory; a count above kMaxSides also
  // returns an empty path.
  if (sides < 3 || sides > kMaxSides || !std::isfinite(radius)) return {};
  std::vector<QPointF> v = unitPolygon(sides);
  for (QPointF& p : v) p *= radius;
  return closedPolygon(v);
}

QPainterPath bezierPathWithSides(uint64_t sides, const QRectF& rect) {
  if (sides < 3 || sides > kMaxSides || !finiteRect(rect) || rect.isEmpty()) return {};
  std::vector<QPointF> v = unitPolygon(sides);
  // Starting at 0 is correct because the origin lies inside each polygon of three or more sides,
  // so both extents end up non-zero for the division below.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const QPointF& p : v) {
    minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
    minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
  }
  // Scaling uses the polygon's real extent, not the circle's. A unit triangle spans y from -0.5 to
  // 1, so a height of 150 gives a factor of 100 and y from -50 to 100. The circle's centre stays
  // at the origin, and the rectangle's position is not used.
  const double sx = rect.width() / (maxX - minX), sy = rect.height() / (maxY - minY);
  for (QPointF& p : v) p = QPointF(p.x() * sx, p.y() * sy);
  return closedPolygon(v);
}

QPainterPath bezierPathWithPolygonAt(QPointF center, double radius, int32_t sides) {
  if (sides < 3 || uint64_t(sides) > kMaxSides || !std::isfinite(radius) || !std::isfinite(center.x()) ||
      !std::isfinite(center.y()))
    return {};
  // The single-precision turn keeps the vertices where the original put them.
  const double turn = 8.0 * double(std::atan(1.0f));
  std::vector<QPointF> v;
  for (int32_t i = 0; i < sides; ++i) {
    // Each angle is computed from i rather than added up, so rounding errors do not accumulate
    // around the polygon.
    const double a = i * turn / sides;
    v.emplace_back(center.x() + radius * std::cos(a), center.y() + radius * std::sin(a));
  }
  return closedPolygon(v);
}

QPainterPath bezierPathWithTriangleInRect(const QRectF& r, LWPointing pointing) {
  if (!finiteRect(r)) return {};
  // QRectF::top() is the smaller y. With y pointing up that is the lower edge, so y here is the
  // bottom of the shape and maxY its upper side.
  const double x = r.left(), y = r.top(), maxX = r.right(), maxY = r.bottom(), midX = r.center().x(),
               midY = r.center().y();
  switch (pointing) {
    case LWPointing::Right: return closedPolygon({{x, y}, {x, maxY}, {maxX, midY}});
    case LWPointing::Left: return closedPolygon({{maxX, maxY}, {maxX, y}, {x, midY}});
    case LWPointing::Down: return closedPolygon({{x, maxY}, {maxX, maxY}, {midX, y}});
    // Up and unknown values share this case: the base lies at y and the tip at the middle of maxY.
    default: return closedPolygon({{maxX, y}, {x, y}, {midX, maxY}});
  }
}

// The edge names where the base lies, not where the tip points, so MinX gives the same three
// corners as LWPointing::Right.
QPainterPath bezierPathWithTriangleInRect(const QRectF& r, LWRectEdge edge) {
  if (!finiteRect(r)) return {};
  const double x = r.left(), y = r.top(), maxX = r.right(), maxY = r.bottom(), midX = r.center().x(),
               midY = r.center().y();
  std::array<QPointF, 3> p;
  switch (edge) {
    case LWRectEdge::MinX: p = {QPointF(x, y), QPointF(x, maxY), QPointF(maxX, midY)}; break;
    case LWRectEdge::MaxX: p = {QPointF(maxX, y), QPointF(maxX, maxY), QPointF(x, midY)}; break;
    case LWRectEdge::MaxY: p = {QPointF(x, maxY), QPointF(maxX, maxY), QPointF(midX, y)}; break;
    default: p = {QPointF(x, y), QPointF(maxX, y), QPointF(midX, maxY)}; break;
  }
  // The path is left open, so a stroke draws the two slanted sides without the base, while a fill
  // still closes it.
  QPainterPath path(p[0]);
  path.lineTo(p[1]);
  path.lineTo(p[2]);
  return path;
}

QPainterPath bezierPathWithArrowInRect(const QRectF& r, double headLength, double tailWidth, LWPointing pointing) {
  if (!finiteRect(r) || r.isEmpty() || !std::isfinite(headLength) || !std::isfinite(tailWidth)) return {};
  const double x = r.left(), y = r.top(), maxX = r.right(), maxY = r.bottom(), midX = r.center().x(),
               midY = r.center().y();
  const bool sideways = pointing == LWPointing::Left || pointing == LWPointing::Right;
  // The head length is measured along the pointing direction and the tail inset across it, so the
  // two limits swap for sideways arrows.
  const double along = sideways ? r.width() : r.height(), across = sideways ? r.height() : r.width();
  // The tail inset can at most close the tail; the head can at most fill the rectangle.
  const double L = std::clamp(headLength, 0.0, along), t = std::clamp(tailWidth, 0.0, across) / 2;
  // Each case starts at the tip and goes round the outline. In a 100 by 200 rectangle at the
  // origin, Up with head length 50 and tail width 40 gives L = 50 and t = 20: tip (50,200), head
  // corner (100,150), then the tail from (80,150) down to (80,0), across to (20,0) and back up.
  // The tail is therefore 60 wide, not 40.
  switch (pointing) {
    case LWPointing::Up:
      return closedPolygon({{midX, maxY}, {maxX, maxY - L}, {maxX - t, maxY - L}, {maxX - t, y}, {x + t, y},
                            {x + t, maxY - L}, {x, maxY - L}});
    case LWPointing::Left:
      return closedPolygon({{x, midY}, {x + L, maxY}, {x + L, maxY - t}, {maxX, maxY - t}, {maxX, y + t},
                            {x + L, y + t}, {x + L, y}});
    case LWPointing::Right:
      return closedPolygon({{maxX, midY}, {maxX - L, maxY}, {maxX - L, maxY - t}, {x, maxY - t}, {x, y + t},
                            {maxX - L, y + t}, {maxX - L, y}});
    default:
      return closedPolygon({{midX, y}, {maxX, y + L}, {maxX - t, y + L}, {maxX - t, maxY}, {x + t, maxY},
                            {x + t, y + L}, {x, y + L}});
  }
}

void appendBezierPathWithRoundedRectangle(QPainterPath& path, const QRectF& r, double radius) {
  if (!finiteRect(r) || r.isEmpty()) return;
  const double x = r.left(), y = r.top(), maxX = r.right(), maxY = r.bottom();
  // Written as a negation so that a NaN radius also takes the plain rectangle.
  if (!(radius > 0)) {
    path.moveTo(x, y);
    path.lineTo(maxX, y);
    path.lineTo(maxX, maxY);
    path.lineTo(x, maxY);
    path.closeSubpath();
    return;
  }
  // A 100 by 40 rectangle limits a radius of 50 to 20, where the corner arcs on the short sides
  // meet.
  const double rad = std::min(radius, std::min(r.width(), r.height()) / 2);
  // Starting mid-side gives the first corner a straight approach, and the last one leads back
  // along the same side. Each call below passes the corner to round and then the next corner on
  // the way.
  path.moveTo(r.center().x(), maxY);
  LWAppendArcFromPoint(path, {x, maxY}, {x, y}, rad);
  LWAppendArcFromPoint(path, {x, y}, {maxX, y}, rad);
  LWAppendArcFromPoint(path, {maxX, y}, {maxX, maxY}, rad);
  LWAppendArcFromPoint(path, {maxX, maxY}, {x, maxY}, rad);
  path.closeSubpath();
}

QPainterPath bezierPathWithRoundedRectangle(const QRectF& rect, double radius) {
  QPainterPath path;
  appendBezierPathWithRoundedRectangle(path, rect, radius);
  return path;
}

QPainterPath bezierPathWithRoundRectInRect(const QRectF& r, double radius) {
  if (!finiteRect(r) || r.isEmpty()) return {};
  // A radius that is not finite becomes 0 here, whereas appendBezierPathWithRoundedRectangle
  // limits an infinite one to half the smaller side.
  const double rad = std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2) : 0;
  // The corners of the inset rectangle are the arc centres: 100 by 60 at the origin with radius 10
  // puts them at (10,10), (90,10), (90,50) and (10,50).
  const QRectF in = r.adjusted(rad, rad, -rad, -rad);
  QPainterPath path;
  // The first arc is the lower-left corner, since top() is the smaller y; the others follow
  // counter-clockwise.
  LWAppendArc(path, {in.left(), in.top()}, rad, 180, 270);
  LWAppendArc(path, {in.right(), in.top()}, rad, 270, 360);
  LWAppendArc(path, {in.right(), in.bottom()}, rad, 0, 90);
  LWAppendArc(path, {in.left(), in.bottom()}, rad, 90, 180);
  path.closeSubpath();
  return path;
}

QPainterPath bezierPathWithCapsule(const QRectF& rect) {
  // A rectangle that is empty or not finite is caught by the function called here, which then
  // leaves the path empty.
  return bezierPathWithRoundedRectangle(rect, std::min(rect.width(), rect.height()) / 2);
}

QPainterPath bezierPathWithCapsule(const QRectF& r, int64_t roundEnds) {
  if (!finiteRect(r) || r.isEmpty()) return {};
  const double x = r.left(), y = r.top(), maxX = r.right(), maxY = r.bottom(), midX = r.center().x();
  // Two end caps wider than the rectangle would overlap: clamp to half the width.
  const double rad = std::min(r.height(), r.width()) / 2;
  QPainterPath path;
  path.moveTo(midX, maxY);
  // The two bits are tested separately: a mask of 0 gives a plain rectangle, 1 or 2 rounds one end
  // and 3 rounds both.
  if (roundEnds & LWCapsuleRoundLeft) {
    LWAppendArcFromPoint(path, {x, maxY}, {x, y}, rad);
    // The second arc heads for the middle of the lower side, so the right half can start from
    // there whether or not it is round.
    LWAppendArcFromPoint(path, {x, y}, {midX, y}, rad);
  } else {
    path.lineTo(x, maxY);
    path.lineTo(x, y);
  }
  if (roundEnds & LWCapsuleRoundRight) {
    LWAppendArcFromPoint(path, {maxX, y}, {maxX, maxY}, rad);
    LWAppendArcFromPoint(path, {maxX, maxY}, {midX, maxY}, rad);
  } else {
    path.lineTo(maxX, y);
    path.lineTo(maxX, maxY);
  }
  path.closeSubpath();
  return path;
}

void strokeInsideWithinRect(const QPainterPath& path, QPainter& painter, const QPen& pen, const QRectF& within) {
  painter.save();
  // The clip takes away the outer half of the doubled line.
  QPen doubled(pen);
  // A stroke is centred on the outline: a pen of 2 becomes 4, with 2 falling inside and 2 outside.
  doubled.setWidthF(pen.widthF() * 2);
  // Intersecting keeps a clip the caller has already set; restore() below puts that clip back.
  painter.setClipPath(path, Qt::IntersectClip);
  // strokeInside passes an empty rectangle to skip this; clipping to it would hide the whole
  // stroke.
  if (within.width() > 0 && within.height() > 0) painter.setClipRect(within, Qt::IntersectClip);
  painter.strokePath(path, doubled);
  painter.restore();
}

void strokeInside(const QPainterPath& path, QPainter& painter, const QPen& pen) {
  strokeInsideWithinRect(path, painter, pen, QRectF());
}

QPainterPath bezierPathWithJaggedPillInRect(const QRectF& rect, double spacing) {
  const QRectF r = rect.normalized();
  if (!finiteRect(r) || r.isEmpty()) return {};
  double a = std::min(r.width(), r.height()) / 2, b = a;
  // This call rewrites a, b and spacing. For 100 by 40 and spacing 5 the radii start at 20, the
  // spacing stays 5, the rectangle grows to 110 by 50, and the radii become 22 and 25.
  const QRectF grown = LWZig::validRectWithRect(r, a, b, spacing);
  // The test sees the limited spacing, so a very thin pill turns plain even if a large spacing was
  // asked for. The plain shape also uses the grown rectangle.
  if (spacing < 1) return bezierPathWithRoundRectInRect(grown, a);
  return LWZig::bezierPathWithJaggedRoundedRectInRect(grown, a, b, spacing);
}

QPainterPath bezierPathWithJaggedOvalInRect(const QRectF& rect, double spacing) {
  const QRectF r = rect.normalized();
  if (!finiteRect(r) || r.isEmpty()) return {};
  QPainterPath oval;
  // This tests the spacing as requested, and the negation also catches NaN. The ellipse here fills
  // the original rectangle, not a grown one.
  if (r.width() < 4 || r.height() < 4 || !(spacing >= 3)) {
    oval.addEllipse(r);
    return oval;
  }
  double a = r.width() / 2, b = r.height() / 2;
  const QRectF grown = LWZig::validRectWithRect(r, a, b, spacing);
  // The limited spacing can be smaller than the requested one: a 20 by 12 oval with spacing 5 is
  // cut to 1.5 and drawn as a plain ellipse of 23 by 15.
  if (spacing < 2) {
    oval.addEllipse(grown);
    return oval;
  }
  return LWZig::bezierPathWithJaggedRoundedRectInRect(grown, a, b, spacing);
}

namespace LWZig {

QRectF validRectWithRect(const QRectF& rect, double& a, double& b, double& spacing) {
  if (!(rect.width() > 0) || !(rect.height() > 0)) {
    spacing = 0;
    return rect;
  }
  // The proportions must be taken before the rectangle grows, because the radii are rebuilt from
  // them afterwards. The early return above avoids dividing by a zero side.
  const double ra = a / rect.width(), rb = b / rect.height();
  spacing = std::min(spacing, std::min(a, b) / 4);
  // NaN and negative spacings end as 0, which leaves the rectangle its size.
  if (!(spacing > 0) || !std::isfinite(spacing)) spacing = 0;
  const QRectF grown = rect.adjusted(-spacing, -spacing, spacing, spacing);
  a = ra * grown.width();
  b = rb * grown.height();
  return grown;
}

EdgeTeeth edgeTeeth(double length, double step) {
  if (!(length > 0) || !(step > 0) || !std::isfinite(length) || !std::isfinite(step)) return {};
  // For length 100 and step 30 the remainder is 10, so the edge gains 20 and holds 4 teeth. For
  // 0.3 and 0.1 fmod gives almost a full 0.1, which the tolerance accepts as an exact multiple of
  // 3 teeth.
  const double rem = std::fmod(length, step);
  // An exact multiple needs no extension (tolerating rounding of the division).
  const double extra = (rem <= step * 1e-9 || step - rem <= step * 1e-9) ? 0.0 : step - rem;
  // Saturated well inside int64_t (beyond it llround answers nonsense); such counts take the fallback.
  const double count = std::min(std::round((length + extra) / step), 0x1p62);
  // A length far below one step still gets one tooth; the empty result above, with count 0, is for
  // edges without length.
  return {std::max<int64_t>(1, int64_t(count)), extra};
}

void jaggedLineToPoint(QPainterPath& path, QPointF target, uint32_t teeth, double height) {
  // The line starts at the path's current position, so the caller must have placed a point
  // already.
  if (path.elementCount() == 0 || teeth == 0) return;
  const QPointF p = path.currentPosition();
  const QPointF d = target - p;
  const double len = std::hypot(d.x(), d.y());
  if (!(len > 0) || !std::isfinite(len) || !std::isfinite(height)) return;
  const QPointF step = d / teeth;
  const QPointF u = QPointF(-d.y(), d.x()) / len;  // the left of the direction of travel
  // Each tooth adds its tip and then its base point. From (0,0) to (40,0) with 2 teeth and height
  // 5 the points are (10,5), (20,0), (30,5), (40,0).
  for (uint32_t k = 0; k < teeth; ++k) {
    path.lineTo(p + step * k + step / 2 + u * height);
    // The last base is the target itself, so rounding leaves no gap before the next piece of the
    // outline.
    path.lineTo(k + 1 == teeth ? target : p + step * (k + 1));
  }
}

namespace {

// Beyond this many points the teeth are too fine to see; the plain shape is drawn instead.
constexpr double kMaxJaggedPoints = 1e6;

// At t = 0 this is the first control point and at t = 1 the last; the two inner ones pull the
// curve without lying on it.
QPointF cubic(const std::array<QPointF, 4>& P, double t) {
  const double s = 1 - t;
  return P[0] * (s * s * s) + P[1] * (3 * s * s * t) + P[2] * (3 * s * t * t) + P[3] * (t * t * t);
}

}  // namespace

QPainterPath bezierPathWithJaggedRoundedRectInRect(const QRectF& rect, double a, double b, double spacing) {
  const QRectF r = rect.normalized();
  if (!finiteRect(r) || r.isEmpty() || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(spacing)) return {};
  // Corners wider than half a side would overlap, so the radii are limited before the arc is
  // measured.
  a = std::min(a, r.width() / 2);
  b = std::min(b, r.height() / 2);
  if (!(a > 0) || !(b > 0) || !(spacing > 0)) return {};

  // 1-2. The quarter ellipse as one cubic, and its arc length by ten chords.
  const double k = double(0.446f);
  // The arc is built about its own centre, from (a,0) to (0,b). It leaves vertically and arrives
  // horizontally, so mirrored copies join smoothly.
  const std::array<QPointF, 4> P = {QPointF(a, 0), QPointF(a, (1 - k) * b), QPointF((1 - k) * a, b), QPointF(0, b)};
  std::array<double, 10> chord{}, sum{};
  QPointF prev = P[0];
  for (int i = 0; i < 10; ++i) {
    const QPointF q = cubic(P, (i + 1) * 0.1);
    chord[size_t(i)] = std::hypot(q.x() - prev.x(), q.y() - prev.y());
    // sum holds the distance travelled up to the end of each chord, so its last value is the whole
    // arc length.
    sum[size_t(i)] = chord[size_t(i)] + (i ? sum[size_t(i) - 1] : 0);
    prev = q;
  }
  const double L = sum[9];

  // 3-4. Teeth per quarter arc, then along the straight edges.
  const double nReal = std::floor(L / spacing);
  // The counts are estimated in floating point first; the test below must pass before the
  // narrowing casts and the vector allocations that depend on them.
  const EdgeTeeth horizontal0 = edgeTeeth(r.width() - 2 * a, L / std::max(1.0, nReal));
  const EdgeTeeth vertical0 = edgeTeeth(r.height() - 2 * b, L / std::max(1.0, nReal));
  if (std::max(1.0, nReal) * 8 + 2.0 * (double(horizontal0.count) + double(vertical0.count)) > kMaxJaggedPoints)
    return bezierPathWithRoundRectInRect(r, std::min(a, b));
  const int64_t n = std::max<int64_t>(1, int64_t(nReal));
  // This step replaces the requested spacing from here on, so that arcs and edges have teeth of
  // matching size.
  const double step = L / double(n);
  const EdgeTeeth horizontal = edgeTeeth(r.width() - 2 * a, step);
  const EdgeTeeth vertical = edgeTeeth(r.height() - 2 * b, step);
  // The extension is shared by both ends: a straight part of 100 with step 30 becomes 120, so the
  // arc centres sit 60 from the middle. The outline is then wider than the rectangle by that extra
  // 20.
  const double hw = (std::max(0.0, r.width() - 2 * a) + horizontal.extra) / 2;
  const double hh = (std::max(0.0, r.height() - 2 * b) + vertical.extra) / 2;
  const double cxMin = r.center().x() - hw, cxMax = r.center().x() + hw;
  const double cyMin = r.center().y() - hh, cyMax = r.center().y() + hh;

  // 5. Base points Q_0..Q_n along the upper-right arc (about its own centre) and the tips between.
  std::vector<QPointF> Q(size_t(n) + 1), tip(size_t(n) + 1);
  Q[0] = P[0];
  // The targets grow with i, so j moves forward and never has to restart from the first chord.
  size_t j = 0;
  for (int64_t i = 1; i <= n; ++i) {
    if (i == n) {
      // The end point is set exactly rather than interpolated, so the arc meets the straight edge
      // without a gap.
      Q[size_t(i)] = P[3];
    } else {
      const double target = double(i) * step;
      while (j < 9 && sum[j] < target) ++j;
      const double before = j ? sum[j - 1] : 0;
      // Within a chord the parameter is interpolated linearly: a target halfway along chord 3
      // gives t = 0.35. This spaces the teeth nearly evenly by length, which equal steps of t
      // would not do.
      const double t = chord[j] > 0 ? ((target - before) / chord[j] + double(j)) * 0.1 : double(j) * 0.1;
      Q[size_t(i)] = cubic(P, std::clamp(t, 0.0, 1.0));
    }
    const QPointF d = Q[size_t(i)] - Q[size_t(i) - 1];
    // Turning d a quarter to the left points into the shape, and its full length is used, so each
    // tooth is as high as its base is wide. Tip i belongs between base points i - 1 and i.
    tip[size_t(i)] = (Q[size_t(i)] + Q[size_t(i) - 1]) / 2 + QPointF(-d.y(), d.x());
  }
  // One computed quarter serves all four corners by mirroring. A single mirroring reverses the
  // direction of travel, which is why the ul and lr loops below count down, while ll is mirrored
  // twice and counts up.
  auto ur = [&](QPointF p) { return QPointF(cxMax + p.x(), cyMax + p.y()); };
  auto ul = [&](QPointF p) { return QPointF(cxMin - p.x(), cyMax + p.y()); };
  auto ll = [&](QPointF p) { return QPointF(cxMin - p.x(), cyMin - p.y()); };
  auto lr = [&](QPointF p) { return QPointF(cxMax + p.x(), cyMin - p.y()); };

  // 6. Counter-clockwise from the right end of the upper-right arc; arcs alternate base and tip,
  // edges zig-zag inward between the arcs' ends.
  QPainterPath path(ur(Q[0]));
  for (int64_t i = 1; i <= n; ++i) path.lineTo(ur(tip[size_t(i)])), path.lineTo(ur(Q[size_t(i)]));
  // The target is the point where the next arc begins. The edge was extended to count whole steps,
  // so its teeth are one step wide and one step high.
  jaggedLineToPoint(path, ul(Q[size_t(n)]), uint32_t(horizontal.count), step);
  for (int64_t i = n; i >= 1; --i) path.lineTo(ul(tip[size_t(i)])), path.lineTo(ul(Q[size_t(i) - 1]));
  jaggedLineToPoint(path, ll(Q[0]), uint32_t(vertical.count), step);
  for (int64_t i = 1; i <= n; ++i) path.lineTo(ll(tip[size_t(i)])), path.lineTo(ll(Q[size_t(i)]));
  jaggedLineToPoint(path, lr(Q[size_t(n)]), uint32_t(horizontal.count), step);
  for (int64_t i = n; i >= 1; --i) path.lineTo(lr(tip[size_t(i)])), path.lineTo(lr(Q[size_t(i) - 1]));
  // This last edge returns to the starting point of the path, so closing it adds no visible line.
  jaggedLineToPoint(path, ur(Q[0]), uint32_t(vertical.count), step);
  path.closeSubpath();
  return path;
}

}  // namespace LWZig
