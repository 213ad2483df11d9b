// Rectangle and point geometry for layout, pixel alignment and QuickDraw rectangles.
// Coordinates are the documents' own (y grows upward); QRectF is used only as {x, y, width, height}.
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>

// A QuickDraw rectangle: four signed 16-bit integers.
struct QDRect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

// Empty when the width or height is not positive (NaN counts as empty).
bool LWIsEmptyRect(const QRectF& r);
// outer wholly encloses inner: inner is not empty and nowhere beyond outer's edges.
bool LWContainsRect(const QRectF& outer, const QRectF& inner);

// The largest rectangle of a's aspect ratio that fits b, centred in b; zero when a size is 0.
QRectF LWFitRectInRect(const QRectF& a, const QRectF& b);
QRectF LWRectWithSize(double width, double height);
QRectF LWRectFromPoints(QPointF p, QPointF q);
// With integral set, the inner size is rounded first and the resulting origin last.
QRectF LWCenterRectInRect(const QRectF& inner, const QRectF& outer, bool integral);
// As LWCenterRectInRect, but a quarter of the free height lies above the rectangle.
QRectF LWOpticallyCenterRectInRect(const QRectF& inner, const QRectF& outer, bool integral);
// inner moved, never resized, to lie inside outer; zero when it is larger in both dimensions.
QRectF LWConstrainRectInRect(const QRectF& inner, const QRectF& outer, bool integral);
// Same centre, size (1 - fx) * width by (1 - fy) * height.
QRectF LWInsetRectByFraction(const QRectF& r, double fx, double fy);

QPointF LWRectCenter(const QRectF& r);
QPointF LWPointDelta(QPointF p, QPointF q);  // q - p
double LWPointDistance(QPointF p, QPointF q);

double LWPixelCenter(double v);   // floor(v) + 0.5, for crisp one-pixel lines
double LWRoundToPixel(double v);  // floor(v + 0.5)
QPointF LWPointToPixelCenter(QPointF p);
QPointF LWRoundPoint(QPointF p);

// x = left; y = bottom when flipped is set, top when clear; width = right - left; height = bottom - top.
QRectF LWRectFromQDRect(const QDRect& r, bool flipped);
// Rounded to the nearest integer (halves up), clamped to 16 bits, NaN as 0. With flipped set
// top = y and bottom = y + height; with it clear top = y + height and bottom = y.
QDRect LWQDRectFromRect(const QRectF& r, bool flipped);
QDRect LWMakeQDRect(int16_t left, int16_t top, int16_t right, int16_t bottom);
