// Arcs on QPainterPath in y-up coordinates: angles counter-clockwise from +x,
// and the arc tangent to two lines (from the current point through p1 towards p2).
#include "LWPathArcs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// One cubic per at most a quarter turn, angles in radians.
void appendArcSegments(QPainterPath& path, QPointF c, qreal r, qreal a0, qreal sweep) {
  const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const qreal step = sweep / segments;
  const qreal k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < segments; ++i) {
    const qreal s = a0 + i * step, e = s + step;
    const QPointF p0(c.x() + r * std::cos(s), c.y() + r * std::sin(s));
    const QPointF p3(c.x() + r * std::cos(e), c.y() + r * std::sin(e));
    const QPointF c1 = p0 + QPointF(-std::sin(s), std::cos(s)) * (k * r);
    const QPointF c2 = p3 - QPointF(-std::sin(e), std::cos(e)) * (k * r);
    path.cubicTo(c1, c2, p3);
  }
}

}  // namespace

void LWAppendArc(QPainterPath& path, QPointF center, qreal radius, qreal startDegrees, qreal endDegrees,
                 bool clockwise) {
  if (!finite(center) || !std::isfinite(radius) || !std::isfinite(startDegrees) || !std::isfinite(endDegrees) ||
      radius < 0)
    return;
  // Sweep in (0, 360] in the chosen direction; equal angles give a full circle, as on the original platform.
  // Both angles are reduced first (exactly), so neither their difference nor the radians can overflow.
  const qreal start0 = std::fmod(startDegrees, 360.0), end0 = std::fmod(endDegrees, 360.0);
  qreal sweep = std::fmod(end0 - start0, 360.0);
  if (clockwise) {
    if (sweep >= 0) sweep -= 360;
  } else if (sweep <= 0) {
    sweep += 360;
  }
  if (startDegrees == endDegrees) sweep = 0;
  const qreal a0 = start0 * std::numbers::pi / 180;
  const QPointF start(center.x() + radius * std::cos(a0), center.y() + radius * std::sin(a0));
  if (path.elementCount() == 0)
    path.moveTo(start);
  else
    path.lineTo(start);
  if (sweep != 0 && radius > 0) appendArcSegments(path, center, radius, a0, sweep * std::numbers::pi / 180);
}

void LWAppendArcFromPoint(QPainterPath& path, QPointF p1, QPointF p2, qreal radius) {
  if (!finite(p1) || !finite(p2) || !std::isfinite(radius)) return;
  if (path.elementCount() == 0) {
    path.moveTo(p1);
    return;
  }
  const QPointF p0 = path.currentPosition();
  const QPointF u = p0 - p1, v = p2 - p1;
  const qreal lu = std::hypot(u.x(), u.y()), lv = std::hypot(v.x(), v.y());
  const qreal cross = u.x() * v.y() - u.y() * v.x();
  if (radius <= 0 || lu == 0 || lv == 0 || std::abs(cross) <= 1e-12 * lu * lv) {
    path.lineTo(p1);
    return;
  }
  const QPointF du = u / lu, dv = v / lv;
  const qreal cosTheta = std::clamp(du.x() * dv.x() + du.y() * dv.y(), -1.0, 1.0);
  const qreal theta = std::acos(cosTheta);          // angle at p1 between the two lines
  const qreal tangent = radius / std::tan(theta / 2);  // distance from p1 to each tangent point
  const QPointF t0 = p1 + du * tangent, t1 = p1 + dv * tangent;
  const QPointF bisector = (du + dv) / std::hypot(du.x() + dv.x(), du.y() + dv.y());
  const QPointF center = p1 + bisector * (radius / std::sin(theta / 2));
  const qreal a0 = std::atan2(t0.y() - center.y(), t0.x() - center.x());
  const qreal a1 = std::atan2(t1.y() - center.y(), t1.x() - center.x());
  qreal sweep = a1 - a0;
  // The short way round: turning left (cross < 0 means p0→p1→p2 turns counter-clockwise) or right.
  const bool counterClockwise = cross < 0;
  if (counterClockwise && sweep < 0) sweep += 2 * std::numbers::pi;
  if (!counterClockwise && sweep > 0) sweep -= 2 * std::numbers::pi;
  path.lineTo(t0);
  appendArcSegments(path, center, radius, a0, sweep);
}
