// A linear gradient laid across a shape at an angle (degrees counter-clockwise from +x
// in y-up coordinates), spanning the shape's bounding box exactly, as the views draw their fills.
#pragma once

#include <QGradient>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The gradient whose first stop touches one corner of the rectangle and whose last touches the
// opposite corner along the angle; lines across the gradient are perpendicular to it.
QLinearGradient LWAngledGradient(const QRectF& rect, qreal angleDegrees, const QGradientStops& stops);

// Fills the path with that gradient over the path's bounding box (nothing for an empty path).
void LWDrawGradientInPath(QPainter& painter, const QPainterPath& path, const QGradientStops& stops,
                          qreal angleDegrees);
