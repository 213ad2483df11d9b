// The exclusion mask being painted: an 8-bit grey bitmap handed out by reference, and the
// stamping of the brush along a segment, clipped to the mask.
#include "LWCanvas.h"

#include "BitmapImageRep+Utilities.h"
#include "LWGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <vector>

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
  if (!std::isfinite(left) || !std::isfinite(top)) return {};
  const int64_t mw = mask_->pixelsWide(), mh = mask_->pixelsHigh();
  const int64_t x0 = std::max<int64_t>(0, int64_t(std::floor(left)));
  const int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(top)));
  const int64_t x1 = std::min<int64_t>(mw, int64_t(std::ceil(left + w)));
  const int64_t y1 = std::min<int64_t>(mh, int64_t(std::ceil(top + h)));
  if (x1 <= x0 || y1 <= y0) return {};
  // Every mask pixel samples the brush at the same fraction between brush pixels, so bilinear
  // sampling has four fixed weights; a zero border spares the bounds checks.
  const int pw = w + 2;
  std::vector<uint16_t> alpha(size_t(pw) * size_t(h + 2), 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = brush.data + uint64_t(y) * brush.rowBytes;
    uint16_t* dst = alpha.data() + size_t(y + 1) * size_t(pw) + 1;
    for (int x = 0; x < w; ++x) dst[x] = src[2 * x + 1];
  }
  const double fl = std::floor(left), ft = std::floor(top);
  const double fx = 1 - (left - fl), fy = 1 - (top - ft);  // weight of the next brush pixel
  // Brush column of mask column x: x - fl - 1 (+1 for the border), then the next one.
  const int64_t bx0 = -int64_t(fl), by0 = -int64_t(ft);
  const auto wx1 = uint32_t(std::lround(fx * 256)), wy1 = uint32_t(std::lround(fy * 256));
  const uint32_t wx0 = 256 - wx1, wy0 = 256 - wy1;
  const uint32_t w00 = wx0 * wy0, w01 = wx1 * wy0, w10 = wx0 * wy1, w11 = wx1 * wy1;
  const uint32_t grey = brush.data[0];
  uint8_t* bits = mask_->bitmapData();
  const int64_t stride = mask_->bytesPerRow();
  for (int64_t y = y0; y < y1; ++y) {
    // Padded rows by and by + 1 hold brush rows by - 1 and by.
    const int64_t by = y + by0;
    if (by < 0 || by > h) continue;
    const uint16_t* r0 = alpha.data() + by * pw;
    const uint16_t* r1 = r0 + pw;
    uint8_t* row = bits + y * stride;
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t bx = x + bx0;
      if (bx < 0 || bx > w) continue;
      const uint32_t a = (w00 * r0[bx] + w01 * r0[bx + 1] + w10 * r1[bx] + w11 * r1[bx + 1] + 32768) >> 16;
      if (a == 0) continue;
      row[x] = uint8_t((grey * a + row[x] * (255 - a) + 127) / 255);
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
