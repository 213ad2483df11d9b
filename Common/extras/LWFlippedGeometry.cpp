// The views compute their geometry in y-up points (origin at the lower-left corner);
// these helpers flip it to Qt's y-down device space once, at the paint boundary.
#include "LWFlippedGeometry.h"

#include <QPainter>

QTransform LWFlipTransform(qreal height) { return QTransform(1, 0, 0, -1, 0, height); }

QPointF LWFlippedPoint(QPointF p, qreal height) { return QPointF(p.x(), height - p.y()); }

QRectF LWFlippedRect(const QRectF& r, qreal height) {
  return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

QPainterPath LWFlippedPath(const QPainterPath& path, qreal height) { return LWFlipTransform(height).map(path); }

LWFlippedPainter::LWFlippedPainter(QPainter& painter, qreal height) : painter_(painter), saved_(painter.transform()) {
  painter_.setTransform(LWFlipTransform(height), true);
}

LWFlippedPainter::~LWFlippedPainter() { painter_.setTransform(saved_); }
