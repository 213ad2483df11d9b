// What an image pane draws from: the bitmap's pixels wrapped in place where Qt can read them,
// halvings and one copy scaled to the current zoom, and the conversion to sRGB for display.
#include "LWDisplayImage.h"

#include "Image+BitmapImageRep.h"

#include <QPainter>
#include <QtConcurrent>
#include <algorithm>
#include <lcms2.h>
#include <mutex>

namespace {

void releaseRep(void* info) { delete static_cast<std::shared_ptr<const BitmapImageRep>*>(info); }

// Premultiplied B, G, R, A of one pixel of a supported format.
template <QImage::Format F>
inline void loadPixel(const uchar* line, int x, uint32_t px[4]) {
  if constexpr (F == QImage::Format_RGB888) {
    const uchar* p = line + 3 * x;
    px[0] = p[2], px[1] = p[1], px[2] = p[0], px[3] = 255;
  } else if constexpr (F == QImage::Format_Grayscale8) {
    px[0] = px[1] = px[2] = line[x], px[3] = 255;
  } else if constexpr (F == QImage::Format_RGBA8888_Premultiplied) {
    const uchar* p = line + 4 * x;
    px[0] = p[2], px[1] = p[1], px[2] = p[0], px[3] = p[3];
  } else if constexpr (F == QImage::Format_RGBA8888) {
    const uchar* p = line + 4 * x;
    const uint32_t a = p[3];
    px[0] = (p[2] * a + 127) / 255, px[1] = (p[1] * a + 127) / 255, px[2] = (p[0] * a + 127) / 255, px[3] = a;
  } else {  // ARGB32_Premultiplied: B, G, R, A in memory on little-endian hosts
    const uint32_t v = reinterpret_cast<const uint32_t*>(line)[x];
    px[0] = v & 0xff, px[1] = (v >> 8) & 0xff, px[2] = (v >> 16) & 0xff, px[3] = v >> 24;
  }
}

template <QImage::Format F>
void halveRows(const QImage& src, QImage& dst, int y0, int y1) {
  const int sw = src.width(), sh = src.height();
  for (int y = y0; y < y1; ++y) {
    const uchar* a = src.constScanLine(std::min(2 * y, sh - 1));
    const uchar* b = src.constScanLine(std::min(2 * y + 1, sh - 1));
    uint32_t* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
    for (int x = 0; x < dst.width(); ++x) {
      const int x0 = 2 * x, x1 = std::min(2 * x + 1, sw - 1);
      uint32_t p[4][4];
      loadPixel<F>(a, x0, p[0]);
      loadPixel<F>(a, x1, p[1]);
      loadPixel<F>(b, x0, p[2]);
      loadPixel<F>(b, x1, p[3]);
      uint32_t v = 0;
      for (int c = 0; c < 4; ++c) v |= ((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4) << (8 * c);
      out[x] = v;
    }
  }
}

template <QImage::Format F>
void halveInBands(const QImage& src, QImage& dst) {
  const int bands = std::max(1, std::min(QThread::idealThreadCount(), dst.height() / 64));
  std::vector<std::pair<int, int>> ranges;
  for (int i = 0; i < bands; ++i) ranges.emplace_back(dst.height() * i / bands, dst.height() * (i + 1) / bands);
  if (bands == 1) {
    halveRows<F>(src, dst, 0, dst.height());
    return;
  }
  QtConcurrent::blockingMap(ranges, [&](const std::pair<int, int>& r) { halveRows<F>(src, dst, r.first, r.second); });
}

}  // namespace

QImage LWWrappedImage(const std::shared_ptr<const BitmapImageRep>& rep) {
  if (!rep || !rep->bitmapData() || rep->pixelsWide() > INT32_MAX || rep->pixelsHigh() > INT32_MAX) return {};
  if (rep->bitsPerSample() == 8 && !rep->isPlanar() && rep->bytesPerRow() <= INT32_MAX) {
    std::optional<QImage::Format> format;
    const int64_t spp = rep->samplesPerPixel();
    if (spp == 1 && !rep->hasAlpha()) format = QImage::Format_Grayscale8;
    if (spp == 3 && !rep->hasAlpha()) format = QImage::Format_RGB888;
    if (spp == 4 && rep->hasAlpha() && !(rep->bitmapFormat() & BitmapImageRep::AlphaFirst))
      format = rep->alphaPremultiplied() ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
    if (format)
      return QImage(rep->bitmapData(), int(rep->pixelsWide()), int(rep->pixelsHigh()), int(rep->bytesPerRow()),
                    *format, releaseRep, new std::shared_ptr<const BitmapImageRep>(rep));
  }
  return imageFromBitmapImageRep(*rep);
}

QImage LWHalvedImage(const QImage& image) {
  if (image.isNull()) return {};
  QImage dst((image.width() + 1) / 2, (image.height() + 1) / 2, QImage::Format_ARGB32_Premultiplied);
  if (dst.isNull()) return {};
  switch (image.format()) {
    case QImage::Format_RGB888: halveInBands<QImage::Format_RGB888>(image, dst); break;
    case QImage::Format_Grayscale8: halveInBands<QImage::Format_Grayscale8>(image, dst); break;
    case QImage::Format_RGBA8888: halveInBands<QImage::Format_RGBA8888>(image, dst); break;
    case QImage::Format_RGBA8888_Premultiplied: halveInBands<QImage::Format_RGBA8888_Premultiplied>(image, dst); break;
    case QImage::Format_ARGB32_Premultiplied: halveInBands<QImage::Format_ARGB32_Premultiplied>(image, dst); break;
    default: {
      const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      if (converted.isNull()) return {};
      halveInBands<QImage::Format_ARGB32_Premultiplied>(converted, dst);
    }
  }
  return dst;
}

LWDisplayTransform::LWDisplayTransform(const std::shared_ptr<const ColorSpace>& space) {
  if (!space || !space->isRGB() || sameColorSpace(space, ColorSpace::sRGB()) || !space->profileHandle()) return;
  const auto srgb = ColorSpace::sRGB();
  std::scoped_lock lock(space->profileLock(), srgb->profileLock());
  transform_ = cmsCreateTransform(space->profileHandle(), TYPE_BGRA_8_PREMUL, srgb->profileHandle(),
                                  TYPE_BGRA_8_PREMUL, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
}

LWDisplayTransform::~LWDisplayTransform() {
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void LWDisplayTransform::apply(QImage& image) const {
  if (!transform_ || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) return;
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), line, line, cmsUInt32Number(image.width()));
  }
}

void LWDisplayImageCache::setImage(std::shared_ptr<const BitmapImageRep> rep) {
  if (rep && rep_ && rep->serial() == rep_->serial()) return;
  rep_ = std::move(rep);
  source_ = QImage();
  halvings_.clear();
  scaled_ = QImage();
  transform_.reset();
}

const QImage& LWDisplayImageCache::source() {
  if (source_.isNull() && rep_) source_ = LWWrappedImage(rep_);
  return source_;
}

QImage LWDisplayImageCache::displayRegion(const QRect& rect) {
  const QImage& src = source();
  if (src.isNull() || rect.isEmpty()) return {};
  if (!transform_) transform_ = std::make_unique<LWDisplayTransform>(rep_->colorSpace());
  if (transform_->isIdentity()) {
    if (src.format() == QImage::Format_ARGB32_Premultiplied || src.format() == QImage::Format_RGB32) return src;
    // Qt scales its own pixel format fastest: the visible part alone is converted, which at one
    // device pixel or more per image pixel is no more than the screen holds.
    return src.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  QImage region = src.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  transform_->apply(region);
  return region;
}

const QImage& LWDisplayImageCache::scaled(QSize size) {
  if (scaled_.size() == size && !scaled_.isNull()) return scaled_;
  scaled_ = QImage();
  const QImage& src = source();
  if (src.isNull() || size.isEmpty()) return scaled_;
  // Halve while the next halving stays at least as large as the wanted size.
  const QImage* from = &src;
  size_t level = 0;
  while ((from->width() + 1) / 2 >= size.width() && (from->height() + 1) / 2 >= size.height()) {
    if (level >= halvings_.size()) {
      QImage half = LWHalvedImage(*from);
      if (half.isNull()) break;
      halvings_.push_back(std::move(half));
    }
    from = &halvings_[level++];
  }
  // Deeper halvings stay (together a third of the first): zooming back costs no halving again.
  if (from->size() == size && from->format() == QImage::Format_ARGB32_Premultiplied) {
    scaled_ = *from;
  } else {
    // Less than a halving away: bilinear sampling, whose cost follows the size made, not the
    // size of the (possibly whole) photograph it is made from.
    scaled_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (scaled_.isNull()) return scaled_;
    QPainter painter(&scaled_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), *from);
  }
  if (!transform_) transform_ = std::make_unique<LWDisplayTransform>(rep_->colorSpace());
  if (!transform_->isIdentity()) {
    scaled_.detach();
    transform_->apply(scaled_);
  }
  return scaled_;
}

void LWDisplayImageCache::dropScaled() {
  scaled_ = QImage();
  halvings_.clear();
}
