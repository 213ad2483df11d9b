// Conversions between QImage (what Qt draws) and BitmapImageRep (what the colour engine reads),
// keeping depth, alpha layout, the colour profile and the resolution.
#include "Image+BitmapImageRep.h"

#include <QColorSpace>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr double kInchesPerMetre = 1 / 0.0254;

bool isDeep(QImage::Format f) {
  switch (f) {
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied: return true;
    default: return false;
  }
}

bool isPremultiplied(QImage::Format f) {
  switch (f) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBA32FPx4_Premultiplied:
    case QImage::Format_ARGB8565_Premultiplied:
    case QImage::Format_ARGB6666_Premultiplied:
    case QImage::Format_ARGB8555_Premultiplied:
    case QImage::Format_ARGB4444_Premultiplied: return true;
    default: return false;
  }
}

std::shared_ptr<const ColorSpace> spaceOf(const QImage& image, bool grey) {
  if (grey) return ColorSpace::genericGray();
  if (image.colorSpace().isValid()) {
    const QByteArray icc = image.colorSpace().iccProfile();
    if (auto space = ColorSpace::fromICC(icc.constData(), size_t(icc.size())); space && space->isRGB()) return space;
  }
  return ColorSpace::sRGB();
}

// Qt gives every image 96 dpi until told otherwise; like a file without a resolution, that
// counts as 72 dpi here.
constexpr int kQtDefaultDotsPerMetre = 3780;

double pointsFor(int pixels, int dotsPerMetre) {
  if (dotsPerMetre <= 0 || dotsPerMetre == kQtDefaultDotsPerMetre) return double(pixels);
  return pixels * 72.0 / (dotsPerMetre / kInchesPerMetre);
}

// Reads sample s of a pixel of any layout as a 16-bit value (8-bit samples widened exactly).
class SampleReader {
 public:
  explicit SampleReader(const BitmapImageRep& rep) : rep_(rep) { rep.getBitmapDataPlanes(planes_); }
  uint16_t operator()(int64_t x, int64_t y, int64_t s) const {
    const bool sixteen = rep_.bitsPerSample() == 16;
    const int64_t bytes = sixteen ? 2 : 1;
    const uint8_t* p;
    if (rep_.isPlanar()) {
      p = planes_[s] + y * rep_.bytesPerRow() + x * bytes;
    } else {
      p = rep_.bitmapData() + y * rep_.bytesPerRow() + (x * rep_.samplesPerPixel() + s) * bytes;
    }
    if (!sixteen) return uint16_t(*p * 257);
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }

 private:
  const BitmapImageRep& rep_;
  uint8_t* planes_[5] = {};
};

}  // namespace

std::shared_ptr<BitmapImageRep> bitmapImageRep(const QImage& source, std::string* error) {
  if (source.isNull()) {
    if (error) *error = "The image is empty.";
    return nullptr;
  }
  const QImage::Format f = source.format();
  const bool alpha = source.hasAlphaChannel();
  const bool grey = f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16;
  const bool deep = isDeep(f);
  const bool premultiplied = isPremultiplied(f);

  QImage::Format target;
  if (grey)
    target = f;
  else if (deep)
    target = alpha ? (premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64)
                   : QImage::Format_RGBX64;
  else
    target = alpha ? (premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888)
                   : QImage::Format_RGB888;
  const QImage image = f == target ? source : source.convertToFormat(target);
  if (image.isNull()) {
    if (error) *error = "There is not enough memory to convert the image.";
    return nullptr;
  }

  BitmapImageRep::Layout layout;
  layout.pixelsWide = image.width();
  layout.pixelsHigh = image.height();
  layout.bitsPerSample = deep ? 16 : 8;
  layout.hasAlpha = alpha && !grey;
  layout.samplesPerPixel = grey ? 1 : (layout.hasAlpha ? 4 : 3);
  layout.bitmapFormat = layout.hasAlpha && !premultiplied ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : 0;
  auto rep = BitmapImageRep::create(layout, spaceOf(source, grey), error);
  if (!rep) return nullptr;

  const size_t rowBytes = size_t(layout.pixelsWide * layout.samplesPerPixel * layout.bitsPerSample / 8);
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* dst = rep->bitmapData() + y * rep->bytesPerRow();
    const uchar* src = image.constScanLine(y);
    if (target == QImage::Format_RGBX64) {
      // Drop the padding sample.
      for (int x = 0; x < image.width(); ++x) std::memcpy(dst + x * 6, src + x * 8, 6);
    } else {
      std::memcpy(dst, src, rowBytes);
    }
  }
  rep->setSize(pointsFor(image.width(), source.dotsPerMeterX()), pointsFor(image.height(), source.dotsPerMeterY()));
  return rep;
}

QImage imageFromBitmapImageRep(const BitmapImageRep& rep) {
  std::lock_guard<std::recursive_mutex> lock(rep.mutex());
  const int64_t colours = rep.samplesPerPixel() - (rep.hasAlpha() ? 1 : 0);
  if ((colours != 1 && colours != 3) || rep.pixelsWide() <= 0 || rep.pixelsHigh() <= 0 ||
      rep.pixelsWide() > INT32_MAX || rep.pixelsHigh() > INT32_MAX || !rep.bitmapData())
    return {};
  const bool sixteen = rep.bitsPerSample() == 16;
  const bool premultiplied = rep.alphaPremultiplied();
  QImage::Format format;
  if (colours == 1 && !rep.hasAlpha())
    format = sixteen ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
  else if (!rep.hasAlpha())
    format = sixteen ? QImage::Format_RGBX64 : QImage::Format_RGB888;
  else if (sixteen)
    format = premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
  else
    format = premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
  QImage image(int(rep.pixelsWide()), int(rep.pixelsHigh()), format);
  if (image.isNull()) return {};

  const int64_t w = rep.pixelsWide(), h = rep.pixelsHigh(), spp = rep.samplesPerPixel();
  const bool alphaFirst = rep.hasAlpha() && (rep.bitmapFormat() & BitmapImageRep::AlphaFirst);
  const int64_t first = alphaFirst ? 1 : 0;              // index of the first colour sample
  const int64_t alphaIndex = alphaFirst ? 0 : spp - 1;
  const int outSamples = format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16 ? 1
                         : format == QImage::Format_RGB888                                          ? 3
                                                                                                    : 4;
  const bool direct = !rep.isPlanar() && !alphaFirst && outSamples == spp && format != QImage::Format_RGBX64;
  const SampleReader sample(rep);
  for (int64_t y = 0; y < h; ++y) {
    uchar* dst = image.scanLine(int(y));
    if (direct) {
      std::memcpy(dst, rep.bitmapData() + y * rep.bytesPerRow(), size_t(w * spp * (sixteen ? 2 : 1)));
      continue;
    }
    for (int64_t x = 0; x < w; ++x) {
      uint16_t out[4];
      for (int c = 0; c < 3; ++c) out[c] = sample(x, y, first + (colours == 1 ? 0 : c));
      out[3] = rep.hasAlpha() ? sample(x, y, alphaIndex) : 65535;
      if (sixteen) {
        std::memcpy(dst + x * outSamples * 2, out, size_t(outSamples) * 2);
      } else {
        for (int c = 0; c < outSamples; ++c) dst[x * outSamples + c] = uchar(out[c] >> 8);
      }
    }
  }
  const QColorSpace space = rep.colorSpace() && rep.colorSpace()->isRGB()
                                ? QColorSpace::fromIccProfile(QByteArray(
                                      reinterpret_cast<const char*>(rep.colorSpace()->iccData().data()),
                                      qsizetype(rep.colorSpace()->iccData().size())))
                                : QColorSpace();
  if (space.isValid()) image.setColorSpace(space);
  // QImage keeps whole dots per metre in an int: a size whose resolution does not round into
  // [1, INT_MAX] leaves the image's default.
  const auto dotsPerMetre = [](int64_t pixels, double points) {
    const double d = double(pixels) / points * 72 * kInchesPerMetre;
    return d >= 0.5 && d < double(INT_MAX) ? int(std::lround(d)) : 0;
  };
  if (rep.width() > 0 && rep.height() > 0) {
    if (const int x = dotsPerMetre(w, rep.width())) image.setDotsPerMeterX(x);
    if (const int y = dotsPerMetre(h, rep.height())) image.setDotsPerMeterY(y);
  }
  return image;
}
