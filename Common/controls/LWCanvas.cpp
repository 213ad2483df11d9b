// The exclusion mask being painted: an 8-bit grey bitmap handed out by reference, and the
// stamping of the brush along a segment, clipped to the mask.
#include "LWCanvas.h"

#include "BitmapImageRep+Utilities.h"
#include "LWGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

std::unique_ptr<LWCanvas> LWCanvas::create(int64_t pixelsWide, int64_t pixelsHigh) {
  auto mask = deviceWhite8RepWithPixelWidth(pixelsWide, pixelsHigh);
  if (!mask || !mask->bitmapData()) return nullptr;
  std::memset(mask->bitmapData(), 255, size_t(mask->totalBytes()));
  return std::unique_ptr<LWCanvas>(new LWCanvas(std::move(mask)));
}

std::unique_ptr<LWCanvas> LWCanvas::create(std::shared_ptr<BitmapImageRep> mask) {
  if (!mask || !mask->bitmapData() || mask->bitsPerSample() != 8 || mask->samplesPerPixel() != 1 ||
      mask->hasAlpha() || mask->isPlanar() || mask->width() <= 0 || mask->height() <= 0) {
    std::fprintf(stderr, "Invalid bitmap supplied for new canvas\n");
    return nullptr;
  }
  return std::unique_ptr<LWCanvas>(new LWCanvas(std::move(mask)));
}

LWCanvas::LWCanvas(std::shared_ptr<BitmapImageRep> mask) : mask_(std::move(mask)) { setSize(size()); }

void LWCanvas::setSize(QSizeF size) {
  if (!(size.width() > 0 && size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
    return;
  mask_->setSize(size.width(), size.height());
  ppx_ = double(mask_->pixelsWide()) / mask_->width();
  ppy_ = double(mask_->pixelsHigh()) / mask_->height();
}

QRect LWCanvas::bitmapRectFromCanvas(const QRectF& r) const {
  const double h = mask_->height();
  const int x0 = int(std::max(0.0, std::floor(r.left() * ppx_)));
  const int x1 = int(std::min(double(mask_->pixelsWide()), std::ceil(r.right() * ppx_)));
  const int y0 = int(std::max(0.0, std::floor((h - r.bottom()) * ppy_)));
  const int y1 = int(std::min(double(mask_->pixelsHigh()), std::ceil((h - r.top()) * ppy_)));
  if (x1 <= x0 || y1 <= y0) return {};
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect LWCanvas::stampAt(const BrushBitmap& brush, QPointF c) {
  if (!brush.data || brush.bytesPerPixel != 2) return {};
  const int w = int(brush.width), h = int(brush.height);
  // The brush's top-left corner in mask pixels (row 0 the top), not snapped to the grid.
  const double left = c.x() * ppx_ - w / 2.0;
  const double top = (mask_->height() - c.y()) * ppy_ - h / 2.0;
  const int64_t mw = mask_->pixelsWide(), mh = mask_->pixelsHigh();
  const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor(left)));
  const int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(top)));
  const int64_t x1 = std::min<int64_t>(mw, int64_t(std::ceil(left + w)));
  const int64_t y1 = std::min<int64_t>(mh, int64_t(std::ceil(top + h)));
  if (x1 <= x0 || y1 <= y0) return {};
  auto alphaAt = [&](int64_t bx, int64_t by) -> double {
    if (bx < 0 || by < 0 || bx >= w || by >= h) return 0;
    return brush.data[uint64_t(by) * brush.rowBytes + uint64_t(bx) * 2 + 1];
  };
  const double grey = brush.data[0];
  uint8_t* bits = mask_->bitmapData();
  const int64_t stride = mask_->bytesPerRow();
  for (int64_t y = y0; y < y1; ++y) {
    // Bilinear sampling of the brush at this pixel's centre.
    const double v = y + 0.5 - top - 0.5;
    const int64_t by = int64_t(std::floor(v));
    const double fy = v - double(by);
    uint8_t* row = bits + y * stride;
    for (int64_t x = x0; x < x1; ++x) {
      const double u = x + 0.5 - left - 0.5;
      const int64_t bx = int64_t(std::floor(u));
      const double fx = u - double(bx);
      const double a = ((alphaAt(bx, by) * (1 - fx) + alphaAt(bx + 1, by) * fx) * (1 - fy) +
                        (alphaAt(bx, by + 1) * (1 - fx) + alphaAt(bx + 1, by + 1) * fx) * fy) /
                       255.0;
      if (a <= 0) continue;
      row[x] = uint8_t(std::lround(grey * a + row[x] * (1 - a)));
    }
  }
  return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

int LWCanvas::stampBrush(const BrushBitmap& brush, QPointF from, QPointF to,
                         const std::function<void(const QRectF&)>& refresh) {
  if (!brush.data) return 0;
  const double sw = double(brush.width) / ppx_, sh = double(brush.height) / ppy_;
  auto stampRect = [&](QPointF c) { return QRectF(c.x() - sw / 2, c.y() - sh / 2, sw, sh); };
  const double spacing = std::max(1.0, 0.1 * double(brush.width)) / ppx_;
  const double dist = LWPointDistance(from, to);
  int stamps = 0;
  auto stamp = [&](QPointF c) {
    stampAt(brush, c);
    ++stamps;
    if (refresh) refresh(stampRect(c));
  };
  if (dist < spacing) {
    if (LWPointDistance(from, lastPoint_) > 1 / ppx_) {
      stamp(from);
      lastPoint_ = to;
      stampedLast_ = from == to;
    }
    return stamps;
  }
  const int n = int(std::ceil(dist / spacing));
  const QPointF delta = LWPointDelta(from, to);
  // A segment that starts where a click just stamped does not stamp that spot again.
  const int first = stampedLast_ && from == lastPoint_ ? 1 : 0;
  for (int k = first; k < n; ++k) stamp(from + delta * (double(k) / n));
  lastPoint_ = to;
  stampedLast_ = false;
  return stamps;
}
