// Slider thumb outlines (y-up): thumbs built in a rectangle, point or flat side at y, every rounded
// corner an arc of radius 2 from one point towards the next; and the value indicator's triangle.
#pragma once

#include <QPainterPath>
#include <QRectF>

// Pointed thumb: point at the bottom centre, straight sides from half height, rounded top.
QPainterPath bezierPathForSliderThumbInRect(const QRectF& r);
QPainterPath bezierPathForSliderHalfThumbInRect(const QRectF& r);
// A flag: a full-height edge along x, a tab of half the height reaching to x + w.
QPainterPath bezierPathForSliderHalfThumbWithTabInRect(const QRectF& r);
QPainterPath bezierPathForSliderHalfThumbWithTallerTabInRect(const QRectF& r);
// A point whose sides rise at 45 degrees to half the width above y.
QPainterPath bezierPathForSliderThumb_45_InRect(const QRectF& r);
QPainterPath bezierPathForSliderThumb_1_InRect(const QRectF& r);
QPainterPath bezierPathForSliderThumb_2_InRect(const QRectF& r);
QPainterPath bezierPathForSliderThumb_3_InRect(const QRectF& r);
QPainterPath bezierPathForSliderThumb_4_InRect(const QRectF& r);
QPainterPath bezierPathForSliderThumb_5_InRect(const QRectF& r);
// A full-height edge along x, a top slanting down to half the height, a foot back to x + w/6.
QPainterPath bezierPathForSliderThumb_6_InRect(const QRectF& r);
// The value indicator: a triangle 8 wide on y = 0, its tip 8 above the middle.
QPainterPath bezierPathForSliderValueIndicator();
