// A linear gradient laid across a shape at an angle (degrees counter-clockwise from +x
// in y-up coordinates), spanning the shape's bounding box exactly, as the views draw their fills.
#include "LWAngledGradient.h"

#include <QPainter>
#include <cmath>
#include <numbers>

QLinearGradient LWAngledGradient(const QRectF& rect, qreal angleDegrees, const QGradientStops& stops) {
  const qreal a = std::isfinite(angleDegrees) ? angleDegrees * std::numbers::pi / 180 : 0;
  const QPointF d(std::cos(a), std::sin(a));
  // Half the extent of the rectangle's projection on the direction.
  const qreal half = std::abs(rect.width() / 2 * d.x()) + std::abs(rect.height() / 2 * d.y());
  QLinearGradient g(rect.center() - d * half, rect.center() + d * half);
  g.setStops(stops);
  return g;
}

void LWDrawGradientInPath(QPainter& painter, const QPainterPath& path, const QGradientStops& stops,
                          qreal angleDegrees) {
  if (path.isEmpty()) return;
  painter.fillPath(path, LWAngledGradient(path.boundingRect(), angleDegrees, stops));
}
