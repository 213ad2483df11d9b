// The exclusion mask drawn over an image: protected (black) areas in half-transparent red, or
// darkened, made from the mask's bytes in place, with a copy at the zoom's size kept up to date.
#include "LWMaskOverlay.h"

#include <algorithm>
#include <cmath>

namespace {

// Premultiplied ARGB32 of the overlay for a coverage (255 - grey) in 0..255.
inline uint32_t overlayPixel(uint32_t coverage, LWMaskOverlayStyle style) {
  if (style == LWMaskOverlayStyle::Red) {
    const uint32_t a = (coverage * 128 + 127) / 255;  // alpha 0.5 at full coverage
    // Premultiplied red repeats the alpha in its colour channel: full coverage gives (255 * 128 +
    // 127) / 255 = 128 in both.
    return (a << 24) | (a << 16);
  }
  const uint32_t a = (coverage * 102 + 127) / 255;  // alpha 0.4
  return a << 24;
}

}  // namespace

bool LWMaskMatchesImage(const BitmapImageRep& mask, const BitmapImageRep& image) {
  return mask.bitsPerSample() == 8 && mask.samplesPerPixel() == 1 && !mask.hasAlpha() && !mask.isPlanar() &&
         mask.bitmapData() && mask.pixelsWide() == image.pixelsWide() && mask.pixelsHigh() == image.pixelsHigh();
}

QImage LWMaskOverlayImage(const BitmapImageRep& mask, const QRect& rectIn, LWMaskOverlayStyle style) {
  // The result covers only the clipped part, so a rect hanging over the mask's edge gives a
  // smaller image that starts at the clipped corner.
  const QRect rect = rectIn & QRect(0, 0, int(mask.pixelsWide()), int(mask.pixelsHigh()));
  if (rect.isEmpty() || !mask.bitmapData()) return {};
  QImage out(rect.size(), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  for (int y = 0; y < rect.height(); ++y) {
    const uint8_t* row = mask.bitmapData() + int64_t(rect.y() + y) * mask.bytesPerRow() + rect.x();
    uint32_t* dst = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < rect.width(); ++x) dst[x] = overlayPixel(255u - row[x], style);
  }
  return out;
}

const QImage& LWMaskOverlayCache::scaled(const std::shared_ptr<const BitmapImageRep>& mask, QSize size,
                                         LWMaskOverlayStyle style) {
  if (!mask || size.isEmpty()) {
    clear();
    return image_;
  }
  if (mask != mask_ || mask->serial() != serial_ || style != style_ || image_.size() != size) {
    mask_ = mask;
    serial_ = mask->serial();
    style_ = style;
    // A fresh QImage holds undefined pixels, so the stale area is set to all of it and render()
    // fills it before it is returned.
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    stale_ = QRect(QPoint(0, 0), size);
  }
  if (!stale_.isEmpty() && !image_.isNull()) {
    render(stale_);
    stale_ = QRect();
  }
  return image_;
}

// Only widens the stale area. The next scaled() call remakes the pixels, and several edits before
// it merge into one bounding rectangle.
void LWMaskOverlayCache::maskChanged(const QRect& bitmapRect) {
  if (image_.isNull() || !mask_ || bitmapRect.isEmpty()) return;
  const double sx = double(image_.width()) / double(mask_->pixelsWide());
  const double sy = double(image_.height()) / double(mask_->pixelsHigh());
  // Rounds outwards, and QRect's second corner is inclusive, so a spare pixel may be added. With
  // 1000 mask columns shown in 250, a change of columns 10 to 13 marks floor(2.5) = 2 to ceil(3.5)
  // = 4.
  const QRect out(QPoint(int(std::floor(bitmapRect.left() * sx)), int(std::floor(bitmapRect.top() * sy))),
                  QPoint(int(std::ceil((bitmapRect.right() + 1) * sx)), int(std::ceil((bitmapRect.bottom() + 1) * sy))));
  stale_ |= out & image_.rect();
}

void LWMaskOverlayCache::clear() {
  mask_.reset();
  serial_ = 0;
  image_ = QImage();
  stale_ = QRect();
}

// `r` must lie inside image_, since rows and columns are indexed unchecked; scaled() passes the
// full image or a rectangle that maskChanged() has clipped.
void LWMaskOverlayCache::render(const QRect& r) {
  const int64_t mw = mask_->pixelsWide(), mh = mask_->pixelsHigh();
  const double sx = double(mw) / image_.width(), sy = double(mh) / image_.height();
  const uint8_t* bits = mask_->bitmapData();
  const int64_t stride = mask_->bytesPerRow();
  for (int oy = r.top(); oy <= r.bottom(); ++oy) {
    const int64_t y0 = std::min<int64_t>(mh - 1, int64_t(oy * sy));
    // At least one row is taken, even where the overlay is larger than the mask, so the divisor n
    // is never zero.
    const int64_t y1 = std::clamp<int64_t>(int64_t(std::ceil((oy + 1) * sy)), y0 + 1, mh);
    uint32_t* dst = reinterpret_cast<uint32_t*>(image_.scanLine(oy));
    for (int ox = r.left(); ox <= r.right(); ++ox) {
      // With 1000 columns shown in 300, output column 1 averages mask columns 3 to 6; column 3
      // also counts fully in output column 0.
      const int64_t x0 = std::min<int64_t>(mw - 1, int64_t(ox * sx));
      const int64_t x1 = std::clamp<int64_t>(int64_t(std::ceil((ox + 1) * sx)), x0 + 1, mw);
      uint64_t sum = 0;
      for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* row = bits + y * stride;
        for (int64_t x = x0; x < x1; ++x) sum += 255u - row[x];
      }
      const uint64_t n = uint64_t((y1 - y0) * (x1 - x0));
      // Adding n / 2 rounds to nearest: coverages 255, 255, 0 and 0 give 512 / 4 = 128, which is
      // alpha 64 in red.
      dst[ox] = overlayPixel(uint32_t((sum + n / 2) / n), style_);
    }
  }
}
