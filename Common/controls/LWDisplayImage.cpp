// What an image pane draws from: the bitmap's pixels wrapped in place where Qt can read them,
// halvings and one copy scaled to the current zoom, and the conversion to sRGB for display.
#include "LWDisplayImage.h"

#include "Image+BitmapImageRep.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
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
  pending_ = QFuture<Scaling>();
  pendingSize_ = QSize();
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

namespace {

// Resampling up to this many pixels is quick enough to do while a frame is drawn.
constexpr int64_t kPixelsScaledAtOnce = 1 << 20;
// Halvings up to this many pixels (8 MB) are kept for later zooms.
constexpr int64_t kHalvingPixelsKept = 1 << 21;

// The halvings below `base` down to the last one still at least `size`, then the copy at
// `size` converted for display.
LWDisplayImageCache::Scaling makeScaling(const QImage& base, QSize size, const LWDisplayTransform& transform) {
  LWDisplayImageCache::Scaling made;
  auto from = [&]() -> const QImage& { return made.halvings.empty() ? base : made.halvings.back(); };
  while ((from().width() + 1) / 2 >= size.width() && (from().height() + 1) / 2 >= size.height()) {
    QImage half = LWHalvedImage(from());
    if (half.isNull()) break;
    made.halvings.push_back(std::move(half));
  }
  // Less than a halving away: bilinear sampling, whose cost follows the size made.
  made.scaled = from().size() == size && from().format() == QImage::Format_ARGB32_Premultiplied
                    ? from()
                    : LWSmoothScaledImage(from(), size);
  if (!transform.isIdentity() && !made.scaled.isNull()) {
    made.scaled.detach();
    transform.apply(made.scaled);
  }
  return made;
}

}  // namespace

QImage LWSmoothScaledImage(const QImage& image, QSize size) {
  if (image.isNull() || size.isEmpty()) return {};
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  const double ky = double(size.height()) / image.height();
  const int bands = std::max(1, std::min(QThread::idealThreadCount(), size.height() / 64));
  std::vector<std::pair<int, int>> ranges;
  for (int i = 0; i < bands; ++i) ranges.emplace_back(size.height() * i / bands, size.height() * (i + 1) / bands);
  uchar* outBits = out.bits();
  const qsizetype outLine = out.bytesPerLine();
  const uchar* inBits = image.constBits();
  const qsizetype inLine = image.bytesPerLine();
  const auto band = [&](const std::pair<int, int>& rows) {
    // The rows the band samples, and two more each side, so its edges sample as the whole would.
    const int y0 = std::max(0, int(std::floor(rows.first / ky)) - 2);
    const int y1 = std::min(image.height(), int(std::ceil(rows.second / ky)) + 2);
    const QImage part(inBits + y0 * inLine, image.width(), y1 - y0, inLine, image.format());
    QImage dst(outBits + rows.first * outLine, size.width(), rows.second - rows.first, outLine, out.format());
    QPainter painter(&dst);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(0, -rows.first);
    painter.drawImage(QRectF(0, y0 * ky, size.width(), (y1 - y0) * ky), part);
  };
  if (bands == 1)
    band(ranges.front());
  else
    QtConcurrent::blockingMap(ranges, band);
  return out;
}

std::pair<const QImage*, size_t> LWDisplayImageCache::scalingBase(QSize size) const {
  // The deepest level still at least `size`, then the deepest one held at or above it.
  size_t want = 0;
  for (QSize s = source_.size(); (s.width() + 1) / 2 >= size.width() && (s.height() + 1) / 2 >= size.height();
       s = QSize((s.width() + 1) / 2, (s.height() + 1) / 2))
    ++want;
  for (size_t level = std::min(want, halvings_.size()); level > 0; --level)
    if (!halvings_[level - 1].isNull()) return {&halvings_[level - 1], level};
  return {&source_, 0};
}

void LWDisplayImageCache::takeScaling(Scaling&& made, size_t level, QSize size) {
  // Deeper halvings stay (together a third of the first): zooming back costs no halving again.
  for (size_t i = 0; i < made.halvings.size(); ++i) {
    if (level + i >= halvings_.size())
      halvings_.push_back(std::move(made.halvings[i]));
    else if (halvings_[level + i].isNull())
      halvings_[level + i] = std::move(made.halvings[i]);
  }
  // A large halving stays only while this zoom is made from it (a full-size photograph's first
  // halving alone is a quarter of its pixels, four bytes each); it is made again when needed.
  const size_t used = level + made.halvings.size();
  for (size_t i = 0; i < halvings_.size(); ++i)
    if (i + 1 != used && int64_t(halvings_[i].width()) * halvings_[i].height() > kHalvingPixelsKept)
      halvings_[i] = QImage();
  scaled_ = made.scaled.size() == size ? std::move(made.scaled) : QImage();
}

const QImage& LWDisplayImageCache::scaled(QSize size) {
  if (scaled_.size() == size && !scaled_.isNull()) return scaled_;
  scaled_ = QImage();
  const QImage& src = source();
  if (src.isNull() || size.isEmpty()) return scaled_;
  if (!transform_) transform_ = std::make_unique<LWDisplayTransform>(rep_->colorSpace());
  const auto [from, level] = scalingBase(size);
  takeScaling(makeScaling(*from, size, *transform_), level, size);
  return scaled_;
}

const QImage& LWDisplayImageCache::scaledSoon(QSize size, QWidget* widget) {
  if (scaled_.size() == size && !scaled_.isNull()) return scaled_;
  if (pending_.isValid() && pending_.isFinished()) {
    const bool wanted = pendingSize_ == size;
    Scaling made = pending_.result();
    const size_t level = pendingLevel_;
    pending_ = QFuture<Scaling>();
    pendingSize_ = QSize();
    if (wanted) {
      takeScaling(std::move(made), level, size);
      if (!scaled_.isNull()) return scaled_;
    }
  }
  const QImage& src = source();
  if (src.isNull() || size.isEmpty()) return scaled(size);
  const auto [from, level] = scalingBase(size);
  const bool quick = (from->size() == size && from->format() == QImage::Format_ARGB32_Premultiplied) ||
                     int64_t(from->width()) * from->height() <= kPixelsScaledAtOnce;
  // The stand-in: the cached copy nearest in size (never the source, which may be in a format
  // Qt scales slowly).
  const QImage* standIn = nullptr;
  const auto distance = [&](const QImage& image) { return std::abs(std::log(double(image.width()) / size.width())); };
  if (!scaled_.isNull()) standIn = &scaled_;
  for (const QImage& half : halvings_)
    if (!half.isNull() && (!standIn || distance(half) < distance(*standIn))) standIn = &half;
  if (quick || !standIn) return scaled(size);
  if (!pending_.isValid() || pendingSize_ != size) {
    pending_ = QtConcurrent::run([base = *from, size, space = rep_->colorSpace()] {
      const LWDisplayTransform transform(space);
      return makeScaling(base, size, transform);
    });
    pendingSize_ = size;
    pendingLevel_ = level;
    if (widget)
      pending_.then(widget, [target = QPointer<QWidget>(widget)](const QFuture<Scaling>&) {
        if (target) target->update();
      });
  }
  return *standIn;
}

size_t LWDisplayImageCache::halvingCount() const {
  return size_t(std::count_if(halvings_.begin(), halvings_.end(), [](const QImage& h) { return !h.isNull(); }));
}

void LWDisplayImageCache::dropScaled() {
  scaled_ = QImage();
  halvings_.clear();
  pending_ = QFuture<Scaling>();
  pendingSize_ = QSize();
}
