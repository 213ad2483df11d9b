// The image pane's arithmetic, free of widgets: the zoom-level table, anchored zooming,
// fitting, and the mapping between widget pixels, image points (y up) and bitmap pixels.
#include "LWImageEditorGeometry.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

// Converts between three spaces and computes zoom factors, with no state beyond the constant level
// table. Bitmap and widget positions both start at the top left and differ only by the zoom, while
// image points start at the bottom left and also need a vertical flip and the scales of scaleX and
// scaleY. Zoom steps and drags work in log2, so equal ratios count as equal distances.
const std::array<double, 24>& LWZoomLevels() {
  static const std::array<double, 24> levels = {0.02,     0.03,   0.04,  0.05,  1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6,
                                                1.0 / 4,  1.0 / 3, 1.0 / 2, 2.0 / 3, 1,        1.5,      2,       3,
                                                4,        5,      6,     8,     12,       16,       32,      64};
  return levels;
}

double nextZoomFactorForZoomFactor(double factor, int64_t direction) {
  const auto& levels = LWZoomLevels();
  // Zero, negative, infinite and NaN factors have no usable logarithm, so they go straight to the
  // end of the table in the asked direction.
  if (!(factor > 0) || !std::isfinite(factor)) return direction >= 0 ? levels.back() : levels.front();
  const double z = std::log2(factor);
  if (direction >= 0) {
    // The 0.1 margin skips a level the factor is already close to: 0.95 counts as 1 and goes up to
    // 1.5, while 0.9 goes up to 1.
    for (double level : levels)
      if (std::log2(level) - 0.1 > z) return level;
    return levels.back();
  }
  // Mirrors the upward search: 1.05 goes down to 2/3. Stopping at index 1 keeps the unsigned
  // counter from wrapping; index 0 is the fallback below.
  for (size_t i = levels.size() - 1; i >= 1; --i)
    if (std::log2(levels[i]) + 0.1 < z) return levels[i];
  return levels.front();
}

bool LWImageGeometry::isValid() const {
  return pointSize.width() > 0 && pointSize.height() > 0 && pixelSize.width() >= 1 && pixelSize.height() >= 1 &&
         zoom > 0 && std::isfinite(zoom);
}

QSize LWImageGeometry::widgetSize() const {
  if (!isValid()) return {0, 0};
  // Rounds up so a partial last pixel still has room: 100 pixels at zoom 1/3 give 34. The 1e-9
  // stops floating-point noise above a whole number from adding a pixel, and a tiny image keeps a
  // side of 1.
  auto side = [](double v) { return int(std::clamp(std::ceil(v - 1e-9), 1.0, double(QWIDGETSIZE_MAX))); };
  return {side(pixelSize.width() * zoom), side(pixelSize.height() * zoom)};
}

// 200 pixels over 100 points at zoom 1 give 2. An invalid geometry gives 1, so the mappings that
// divide by the scale never divide by zero.
double LWImageGeometry::scaleX() const { return isValid() ? pixelSize.width() * zoom / pointSize.width() : 1; }
double LWImageGeometry::scaleY() const { return isValid() ? pixelSize.height() * zoom / pointSize.height() : 1; }

QPointF LWImageGeometry::viewPointFromWidget(QPointF p) const {
  // With a height of 100 points and a scale of 2, widget y 50 becomes 100 - 25 = 75.
  return {p.x() / scaleX(), pointSize.height() - p.y() / scaleY()};
}

QPointF LWImageGeometry::widgetPointFromView(QPointF p) const {
  return {p.x() * scaleX(), (pointSize.height() - p.y()) * scaleY()};
}

QRectF LWImageGeometry::widgetRectFromView(const QRectF& r) const {
  return QRectF(widgetPointFromView(r.bottomLeft()), widgetPointFromView(r.topRight())).normalized();
}

QRectF LWImageGeometry::viewRectFromWidget(const QRectF& r) const {
  // The flip puts the first corner above the second in y-up points, which makes the height
  // negative until normalized() swaps the edges.
  return QRectF(viewPointFromWidget(r.topLeft()), viewPointFromWidget(r.bottomRight())).normalized();
}

QPointF LWImageGeometry::bitmapPointFromLocalPoint(QPointF p) const {
  const double w = pointSize.width(), h = pointSize.height();
  const double pw = pixelSize.width(), ph = pixelSize.height();
  if (!(w > 0 && h > 0) || !(p.x() >= 0 && p.x() < w && p.y() >= 0 && p.y() < h)) return {-1, -1};
  const double column = p.x() == 0 ? 0 : std::min(std::trunc(pw / w * p.x()), pw - 1);
  // Point y 0 is inside the image but computes to row ph, one past the end, so the minimum brings
  // it back to the bottom row.
  const double row = std::min(std::trunc((h - p.y()) * ph / h), ph - 1);
  return {column, row};
}

QPointF LWImageGeometry::bitmapPointFromWidget(QPointF p) const {
  if (!isValid()) return {-1, -1};
  // Floor, not truncation: -0.3 becomes -1 and is rejected, where truncation would call it pixel
  // 0.
  const double column = std::floor(p.x() / zoom), row = std::floor(p.y() / zoom);
  if (!(column >= 0 && column < pixelSize.width() && row >= 0 && row < pixelSize.height())) return {-1, -1};
  return {column, row};
}

QRect LWImageGeometry::bitmapRectFromWidget(const QRectF& r) const {
  if (!isValid()) return {};
  const double sx = 1.0 / zoom, sy = 1.0 / zoom;
  // Starts round down and ends round up, so partly covered pixels count: at zoom 2, widget x 3 to
  // 5 covers columns 1 and 2.
  const int x0 = int(std::floor(std::max(0.0, r.left() * sx)));
  const int y0 = int(std::floor(std::max(0.0, r.top() * sy)));
  const int x1 = int(std::ceil(std::min(pixelSize.width(), r.right() * sx)));
  const int y1 = int(std::ceil(std::min(pixelSize.height(), r.bottom() * sy)));
  if (x1 <= x0 || y1 <= y0) return {};
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRectF LWImageGeometry::widgetRectFromBitmap(const QRectF& r) const {
  return QRectF(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom);
}

double fitZoomFactor(QSizeF pointSize, QSizeF pixelSize, QSizeF available) {
  if (!(pointSize.width() > 0 && pointSize.height() > 0 && pixelSize.width() > 0 && available.width() > 0 &&
        available.height() > 0))
    return 1;
  const double fitted = std::min(available.width() / pointSize.width(), available.height() / pointSize.height());
  // Fitted width over image width, in screen points per image pixel.
  return fitted * pointSize.width() / pixelSize.width();
}

QPointF anchoredOrigin(QPointF anchor, QPointF visibleOrigin, double f0, double f) {
  // The anchor's distance from the origin shrinks as the zoom grows: anchor 100, origin 40, zoom 1
  // to 2 gives 70, and 60 * 1 equals 30 * 2 on screen. f must not be zero, and the result may lie
  // outside the image.
  return anchor - (anchor - visibleOrigin) * (f0 / f);
}

double dragZoomFactor(double zoomAtMouseDown, double horizontalMovement) {
  // The movement is added to the zoom at mouse down, so it must be the whole distance since then,
  // not the last step: from zoom 1, 150 gives 4 and -75 gives 0.5.
  const double exponent = std::clamp(std::log2(zoomAtMouseDown) + horizontalMovement / 75.0, -6.0, 6.0);
  return std::exp2(exponent);
}
