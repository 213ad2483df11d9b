// Where the range slider's values and parts lie: ring and bar geometry in the slider's own y-up
// points, the path of every part and the part under a point.
#pragma once

#include "LWCircularSliderModel.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace LWCircularSliderGeometry {

// The ring's thumbs stand on this radius: min(cx, cy) - 14.
double thumbRadius(QSizeF size);
// The outer square of the ring's slot (side min(w, h) - 30, centred); the inner circle is it inset by 6.
QRectF ringSlotRect(QSizeF size);
bool isVertical(QSizeF size);

struct Polar {
  double value = 0.0;
  double radius = 0.0;
};
// Angle 0 at 3 o'clock, growing counter-clockwise, mapped from [0, 2 pi] onto [min, max].
Polar polarCoordsFromLocalPoint(const CircularSliderModel& m, QSizeF size, QPointF p);
// Along a bar from 13 to length - 13; not clamped.
double valueFromLocalPoint(const CircularSliderModel& m, QSizeF size, QPointF p);
QPointF localPointFromValue(const CircularSliderModel& m, QSizeF size, double value);
// The pointer's value: polar on a ring, along the bar otherwise.
double pointerValue(const CircularSliderModel& m, QSizeF size, QPointF p);

// The outline of a thumb or the indicator (parts 2 to 7) before it is placed, and where it goes.
QPainterPath thumbShape(int part);
QTransform thumbPlacement(const CircularSliderModel& m, QSizeF size, int part);

// A fresh path for parts 1 to 7; empty for any other part.
QPainterPath bezierPathForControlPart(const CircularSliderModel& m, QSizeF size, int part);
// Middle, upper, lower, upper falloff, lower falloff (those shown), then the slot.
int controlPartUnderPoint(const CircularSliderModel& m, QSizeF size, QPointF p);

}  // namespace LWCircularSliderGeometry
