// Arcs on QPainterPath in y-up coordinates: angles counter-clockwise from +x,
// and the arc tangent to two lines (from the current point through p1 towards p2).
#pragma once

#include <QPainterPath>
#include <QPointF>

// Appends the circular arc about `center` from `startDegrees` to `endDegrees`, counter-clockwise
// unless `clockwise`; a line joins the current point to the arc's start (a move on an empty path).
// Non-finite input or a negative radius appends nothing.
void LWAppendArc(QPainterPath& path, QPointF center, qreal radius, qreal startDegrees, qreal endDegrees,
                 bool clockwise = false);

// Appends a line from the current point towards `p1` and an arc of `radius` tangent to the lines
// current→p1 and p1→p2, ending on p1→p2. Collinear points, coincident points or a zero radius
// give a line to p1; on an empty path it starts with a move to p1.
void LWAppendArcFromPoint(QPainterPath& path, QPointF p1, QPointF p2, qreal radius);
