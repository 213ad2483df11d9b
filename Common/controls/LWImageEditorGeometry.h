// The image pane's arithmetic, free of widgets: the zoom-level table, anchored zooming,
// fitting, and the mapping between widget pixels, image points (y up) and bitmap pixels.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <cstdint>

// The 24 zoom levels, ascending.
const std::array<double, 24>& LWZoomLevels();
inline constexpr double LWMinZoomFactor = 0.02;
inline constexpr double LWMaxZoomFactor = 64;

// The next level up (direction >= 0) or down (< 0); a factor within 0.1 in log2 of a level
// counts as that level.
double nextZoomFactorForZoomFactor(double factor, int64_t direction);

// The geometry of one shown image: its size in points (y up) and pixels, and the zoom
// (screen points per image pixel). The widget is pixelsWide * zoom by pixelsHigh * zoom.
struct LWImageGeometry {
  QSizeF pointSize;  // w x h
  QSizeF pixelSize;  // pw x ph
  double zoom = 1;

  bool isValid() const;
  // Widget size in logical pixels (never more than Qt's widget limit).
  QSize widgetSize() const;
  // Widget pixels (y down) per image point, in x and y.
  double scaleX() const;
  double scaleY() const;
  // Image points (y up) <-> widget pixels (y down).
  QPointF viewPointFromWidget(QPointF widget) const;
  QPointF widgetPointFromView(QPointF view) const;
  QRectF widgetRectFromView(const QRectF& view) const;
  QRectF viewRectFromWidget(const QRectF& widget) const;
  // Bitmap column and row (row 0 the top) under an image point, or (-1, -1) outside the image.
  QPointF bitmapPointFromLocalPoint(QPointF view) const;
  // The bitmap pixel under a widget position (Qt's pointer positions name the pixel whose area
  // they are in, top edge included), or (-1, -1) outside the image.
  QPointF bitmapPointFromWidget(QPointF widget) const;
  // The bitmap pixels (row 0 the top) covered by a widget rectangle, clipped to the bitmap.
  QRect bitmapRectFromWidget(const QRectF& widget) const;
  // The widget rectangle of a bitmap rectangle.
  QRectF widgetRectFromBitmap(const QRectF& bitmap) const;
};

// The zoom at which the image fits `available` (logical pixels), not rounded to a level.
double fitZoomFactor(QSizeF pointSize, QSizeF pixelSize, QSizeF available);

// Anchored zoom: the new visible origin (in image points) that keeps `anchor` where it is
// on screen when going from zoom f0 to f, with `visibleOrigin` the current one.
QPointF anchoredOrigin(QPointF anchor, QPointF visibleOrigin, double f0, double f);

// The drag zoom of a Space+Command drag: 75 points right doubles, clamped to 2^[-6, 6].
double dragZoomFactor(double zoomAtMouseDown, double horizontalMovement);
