// Debugging callbacks for path walks: stroke the segment between two points, flipped about a
// drawing origin, in green or blue; or do nothing. Nothing in the program calls them.
#pragma once

#include <QPointF>

class QPainter;

struct LWFloatPoint {
  float x = 0;
  float y = 0;
};

// Stroke from (origin.x + a.x, origin.y − a.y) to (origin.x + b.x, origin.y − b.y); answer 0.
int LWDebugStrokeGreenLine(QPainter& painter, LWFloatPoint a, LWFloatPoint b, QPointF origin);
// The same in blue; the second argument is not read.
int LWDebugStrokeBlueLine(QPainter& painter, LWFloatPoint a, const void* unused, LWFloatPoint b, QPointF origin);
// Does nothing; answers 0.
int LWDebugCallbackNoOp(LWFloatPoint a, LWFloatPoint b, QPointF origin);
