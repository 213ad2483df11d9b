// The path-walk debugging callbacks: one stroked segment each, in the painter's current state
// but for the colour.
#include "LWPathDebug.h"

#include <QPainter>

namespace {

int strokeSegment(QPainter& painter, const QColor& colour, LWFloatPoint a, LWFloatPoint b, QPointF origin) {
  painter.save();
  QPen pen = painter.pen();
  pen.setColor(colour);
  painter.setPen(pen);
  painter.drawLine(QPointF(origin.x() + a.x, origin.y() - a.y), QPointF(origin.x() + b.x, origin.y() - b.y));
  painter.restore();
  return 0;
}

}  // namespace

int LWDebugStrokeGreenLine(QPainter& painter, LWFloatPoint a, LWFloatPoint b, QPointF origin) {
  return strokeSegment(painter, QColor(0, 255, 0), a, b, origin);
}

int LWDebugStrokeBlueLine(QPainter& painter, LWFloatPoint a, const void*, LWFloatPoint b, QPointF origin) {
  return strokeSegment(painter, QColor(0, 0, 255), a, b, origin);
}

int LWDebugCallbackNoOp(LWFloatPoint, LWFloatPoint, QPointF) { return 0; }
