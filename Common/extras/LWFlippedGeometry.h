// The views compute their geometry in y-up points (origin at the lower-left corner);
// these helpers flip it to Qt's y-down device space once, at the paint boundary.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

class QPainter;

// Maps y-up points of a view `height` points high onto Qt's y-down coordinates (an involution).
QTransform LWFlipTransform(qreal height);
QPointF LWFlippedPoint(QPointF p, qreal height);
// The same rectangle seen from the other convention; width and height keep their signs.
QRectF LWFlippedRect(const QRectF& r, qreal height);
QPainterPath LWFlippedPath(const QPainterPath& path, qreal height);

// Sets the flip on a painter for its lifetime and restores the painter's transform afterwards.
class LWFlippedPainter {
 public:
  LWFlippedPainter(QPainter& painter, qreal height);
  ~LWFlippedPainter();
  LWFlippedPainter(const LWFlippedPainter&) = delete;
  LWFlippedPainter& operator=(const LWFlippedPainter&) = delete;

 private:
  QPainter& painter_;
  QTransform saved_;
};
