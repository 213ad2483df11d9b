// Conversions between QImage (what Qt draws) and BitmapImageRep (what the colour engine reads),
// keeping depth, alpha layout, the colour profile and the resolution.
#include "Image+BitmapImageRep.h"

#include "BitmapImageRep+PixelAccess.h"

#include <QColorSpace>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

constexpr double kInchesPerMetre = 1 / 0.0254;

// These formats hold more than 8 bits per channel, the 10-bit and floating-point ones included,
// and go into 16-bit samples. A format not listed here is stored with 8 bits.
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

// Formats with straight alpha and formats without alpha both give false, so bitmapImageRep tests
// for alpha separately before it sets the nonpremultiplied flag.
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

// A grey image gets the generic grey space whatever profile it carries. For colour, a profile that
// cannot be parsed or is not RGB falls back to sRGB, so three colour samples are not paired with a
// space of another kind.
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

// 600 pixels at 11811 dots per metre (300 dpi) come to about 144 points. At the default of 3780
// they stay 600 points.
double pointsFor(int pixels, int dotsPerMetre) {
  if (dotsPerMetre <= 0 || dotsPerMetre == kQtDefaultDotsPerMetre) return double(pixels);
  return pixels * 72.0 / (dotsPerMetre / kInchesPerMetre);
}

// The QImage format whose scan lines hold a row of this layout byte for byte, if any.
std::optional<QImage::Format> sameBytesFormat(const BitmapImageRep::Layout& l) {
  if (l.isPlanar || (l.hasAlpha && (l.bitmapFormat & BitmapImageRep::AlphaFirst))) return std::nullopt;
  const bool sixteen = l.bitsPerSample == 16;
  const bool premultiplied = l.hasAlpha && !(l.bitmapFormat & BitmapImageRep::AlphaNonpremultiplied);
  switch (l.samplesPerPixel) {
    case 1: return sixteen ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    // QImage has no packed format of three 16-bit samples; RGBX64 carries a fourth. Such bitmaps
    // therefore take the pixel-by-pixel path.
    case 3: return sixteen ? std::nullopt : std::optional(QImage::Format_RGB888);
    case 4:
      if (sixteen) return premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
      return premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
    default: return std::nullopt;
  }
}

// The format a bitmap is shown in: grey stays grey without alpha; everything else is RGB(A) of
// the bitmap's depth.
QImage::Format imageFormatFor(const BitmapImageRep& rep) {
  // Grey with alpha has no QImage counterpart, so it falls through to the RGBA formats. The choice
  // here also fixes how many samples per pixel imageFromBitmapImageRep writes: one, three or four.
  const bool sixteen = rep.bitsPerSample() == 16;
  if (!rep.hasAlpha()) {
    if (rep.samplesPerPixel() == 1) return sixteen ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    return sixteen ? QImage::Format_RGBX64 : QImage::Format_RGB888;
  }
  if (sixteen) return rep.alphaPremultiplied() ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
  return rep.alphaPremultiplied() ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
}

// Callers that return a pointer write "fail(...), nullptr": the comma operator records the message
// first and then yields the null pointer. A null error pointer is accepted.
bool fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

}  // namespace

std::shared_ptr<BitmapImageRep> bitmapImageRep(const QImage& source, std::string* error) {
  if (source.isNull()) return fail(error, "The image is empty."), nullptr;
  const QImage::Format f = source.format();
  const bool grey = f == QImage::Format_Grayscale8 || f == QImage::Format_Grayscale16;
  const bool alpha = source.hasAlphaChannel() && !grey;
  BitmapImageRep::Layout layout;
  layout.bitsPerSample = isDeep(f) ? 16 : 8;
  layout.hasAlpha = alpha;
  layout.samplesPerPixel = grey ? 1 : (alpha ? 4 : 3);
  layout.bitmapFormat = alpha && !isPremultiplied(f) ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : 0;
  // Width, height and stride are still unset in the layout; bitmapImageRepWithLayout fills them in
  // from the image.
  auto rep = bitmapImageRepWithLayout(source, layout, spaceOf(source, grey), error);
  // The new bitmap measures one point per pixel until this call applies the image's resolution.
  // Each axis is worked out by itself, so unequal horizontal and vertical resolutions survive.
  if (rep)
    rep->setSize(pointsFor(source.width(), source.dotsPerMeterX()), pointsFor(source.height(), source.dotsPerMeterY()));
  return rep;
}

std::shared_ptr<BitmapImageRep> bitmapImageRepWithLayout(const QImage& image, BitmapImageRep::Layout layout,
                                                         std::shared_ptr<const ColorSpace> space, std::string* error) {
  if (image.isNull()) return fail(error, "The image is empty."), nullptr;
  layout.pixelsWide = image.width();
  layout.pixelsHigh = image.height();
  // A stride of zero leaves the row length to create(), so the code below steps by o.bytesPerRow
  // and not by a width of its own.
  layout.bytesPerRow = 0;
  auto rep = BitmapImageRep::create(layout, std::move(space), error);
  if (!rep) return nullptr;
  PixelManipulationOffsets o;
  // This fills o, which the row copies and the pixel writer below depend on, so nothing may use o
  // before the call succeeds.
  if (!initializePixelManipulationOffsets(*rep, &o, 1.0))
    return fail(error, "Only grey and RGB images can be converted."), nullptr;
  // Rows that QImage holds in the bitmap's own bytes are copied whole; any other layout is
  // written pixel by pixel from 16-bit RGBA, which loses nothing at either depth.
  const std::optional<QImage::Format> same = sameBytesFormat(rep->layout());
  // The intermediate format has the same kind of alpha as the bitmap, so the components can be
  // written without multiplying or dividing by alpha.
  const QImage::Format wanted =
      same ? *same : (o.alphaPremultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
  const QImage source = image.format() == wanted ? image : image.convertToFormat(wanted);
  if (source.isNull()) return fail(error, "There is not enough memory to convert the image."), nullptr;
  const bool grey = o.samplesPerPixel <= 2;
  for (int64_t y = 0; y < o.pixelsHigh; ++y) {
    const uchar* line = source.constScanLine(int(y));
    if (same) {
      // Rows are copied one at a time because the strides may differ. QImage pads scan lines to
      // four bytes: five RGB888 pixels hold 15 bytes of data in a 16-byte line.
      std::memcpy(rep->bitmapData() + y * o.bytesPerRow, line, size_t(o.pixelsWide * o.bytesPerPixel));
      continue;
    }
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      uint16_t px[4];
      std::memcpy(px, line + 8 * x, 8);
      ColorRecord c = {{px[0] / 65535.0, px[1] / 65535.0, px[2] / 65535.0, px[3] / 65535.0}};
      // The weights add up to 1, so white stays 1 and a premultiplied grey cannot exceed its alpha
      // beyond rounding. Pure red gives 0.212671, stored in all three colour components.
      if (grey) c[0] = c[1] = c[2] = 0.212671 * c[0] + 0.71516 * c[1] + 0.072169 * c[2];
      LWWritePixelComponents(&c, x, y, &o);
    }
  }
  return rep;
}

QImage imageFromBitmapImageRep(const BitmapImageRep& rep) {
  // The lock is held until the return, so holders of the same mutex cannot change the pixels or
  // size between the reads below. Being recursive, it may be taken again on this thread.
  std::lock_guard<std::recursive_mutex> lock(rep.mutex());
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(rep, &o, 1.0) || o.pixelsWide > INT32_MAX || o.pixelsHigh > INT32_MAX)
    return {};
  const QImage::Format format = imageFormatFor(rep);
  QImage image(int(o.pixelsWide), int(o.pixelsHigh), format);
  if (image.isNull()) return {};
  // sameBytesFormat may give no format, which compares unequal to every format. An alpha-first
  // bitmap, for example, is then read pixel by pixel.
  const bool same = sameBytesFormat(rep.layout()) == format;
  const bool sixteen = o.bitsPerSample == 16;
  // The pixel readers fill four samples, and only this many are copied out. For grey the first
  // sample is enough, as all three colour samples are equal. RGBX64 counts as four, so its unused
  // sample is written too.
  const int outSamples = format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16 ? 1
                         : format == QImage::Format_RGB888                                          ? 3
                                                                                                    : 4;
  for (int64_t y = 0; y < o.pixelsHigh; ++y) {
    uchar* dst = image.scanLine(int(y));
    if (same) {
      std::memcpy(dst, rep.bitmapData() + y * o.bytesPerRow, size_t(o.pixelsWide * o.bytesPerPixel));
      continue;
    }
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      // Grey reads as grey in all three colour channels; no alpha reads as opaque.
      if (sixteen) {
        uint16_t px[4];
        LWReadPixelRGBA16(px, x, y, &o);
        std::memcpy(dst + x * outSamples * 2, px, size_t(outSamples) * 2);
      } else {
        uint8_t px[4];
        LWReadPixelRGBA8(px, x, y, &o);
        std::memcpy(dst + x * outSamples, px, size_t(outSamples));
      }
    }
  }
  // Only an RGB profile is attached. An image from a grey bitmap stays untagged, and
  // bitmapImageRep gives it the generic grey space on the way back.
  const QColorSpace space = rep.colorSpace() && rep.colorSpace()->isRGB()
                                ? QColorSpace::fromIccProfile(QByteArray(
                                      reinterpret_cast<const char*>(rep.colorSpace()->iccData().data()),
                                      qsizetype(rep.colorSpace()->iccData().size())))
                                : QColorSpace();
  if (space.isValid()) image.setColorSpace(space);
  // QImage keeps whole dots per metre in an int: a size whose resolution does not round into
  // [1, INT_MAX] leaves the image's default.
  const auto dotsPerMetre = [](int64_t pixels, double points) {
    // This undoes pointsFor: 600 pixels over 144 points are 300 dpi, which rounds to 11811 dots
    // per metre. Zero means that no value fits, and the calls below then skip the setter.
    const double d = double(pixels) / points * 72 * kInchesPerMetre;
    return d >= 0.5 && d < double(INT_MAX) ? int(std::lround(d)) : 0;
  };
  // The test also keeps the lambda from dividing by a zero size.
  if (rep.width() > 0 && rep.height() > 0) {
    if (const int x = dotsPerMetre(o.pixelsWide, rep.width())) image.setDotsPerMeterX(x);
    if (const int y = dotsPerMetre(o.pixelsHigh, rep.height())) image.setDotsPerMeterY(y);
  }
  return image;
}
