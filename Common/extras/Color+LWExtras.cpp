// Colour extras on QColor: fill and stroke through QPainter, hex text, brightness and hue,
// a contrasting black or white, Lab colours through Little CMS and pattern brushes.
#include "Color+LWExtras.h"

#include <QImage>
#include <QPainter>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ColorSpace+LWExtras.h"
#include "ColorSpace.h"
#include "LWColorMath.h"
#include "LWWorkingSpaces.h"

namespace {

// Sets painter colours, parses and measures colours, converts colour-space components to sRGB and
// makes tiled brushes. Conversions share makeTransformToSRGB and end in srgbColor, which clamps.
// The D50 Lab transform is made once and kept; D65 Lab is first adapted and then uses that same
// transform, while colorWithColorSpace builds a new one per call. The three pattern functions
// differ only in the rectangles they hand to patternBrush.
QColor paintable(const QColor& c) { return c.spec() == QColor::Cmyk ? c : c.toRgb(); }

// Little CMS transforms are plain void pointers, which unique_ptr cannot delete without this.
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// A transform from space into sRGB, doubles in and out. No cache inside Little CMS, so one transform
// may serve several threads.
Transform makeTransformToSRGB(const ColorSpace& space, cmsUInt32Number inputFormat) {
  const std::shared_ptr<const ColorSpace> srgb = ColorSpace::sRGB();
  // When space is the sRGB object itself, both locks are the same mutex, and locking it twice
  // would hang; so it is taken once.
  if (&space == srgb.get()) {
    std::lock_guard<std::mutex> hold(space.profileLock());
    return Transform(cmsCreateTransform(space.profileHandle(), inputFormat, space.profileHandle(), TYPE_RGB_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
  }
  // scoped_lock takes the two mutexes without deadlock, whichever order other threads use. They
  // are needed only while the transform is made, since a finished transform no longer reads its
  // profiles.
  std::scoped_lock hold(space.profileLock(), srgb->profileLock());
  return Transform(cmsCreateTransform(space.profileHandle(), inputFormat, srgb->profileHandle(), TYPE_RGB_DBL,
                                      INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
}

QColor srgbColor(const double rgb[3], double alpha) {
  double r = rgb[0], g = rgb[1], b = rgb[2];
  // Out-of-gamut results can fall outside 0..1, which QColor would store as extended RGB rather
  // than plain RGB.
  LWClampUnit4(&r, &g, &b, &alpha);  // NaN gives 0
  return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
}

QColor labColor(const ColorSpace* lab, std::once_flag& once, Transform& transform, double L, double a, double b,
                double alpha) {
  // The first call settles the matter for the process: if lab is null or the transform fails,
  // transform stays empty and later calls also give opaque black.
  std::call_once(once, [&] {
    if (lab) transform = makeTransformToSRGB(*lab, TYPE_Lab_DBL);
  });
  if (!transform) return QColor::fromRgbF(0, 0, 0, 1);
  const cmsCIELab in{L, a, b};
  double rgb[3] = {0, 0, 0};
  cmsDoTransform(transform.get(), &in, rgb, 1);
  return srgbColor(rgb, alpha);
}

QBrush patternBrush(const QColor& first, const QColor& second, double w, void (*paint)(QPainter&, int, const QColor&, const QColor&)) {
  // 0.5 is the smallest width that still rounds to a side of 1, so the tile is never empty.
  if (!std::isfinite(w) || w < 0.5) return QBrush(first);
  const int side = int(std::lround(std::min(w, 2048.0)));
  QImage tile(2 * side, 2 * side, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the tile is handed to the brush.
    QPainter p(&tile);
    // Each fill replaces the pixels, alpha included, so translucent colours arrive in the tile
    // unblended.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    paint(p, side, first, second);
  }
  return QBrush(tile);
}

}  // namespace

void setCGFill(const QColor& color, QPainter* painter) {
  if (painter) painter->setBrush(paintable(color));
}

void setCGStroke(const QColor& color, QPainter* painter) {
  if (!painter) return;
  // The pen is read, recoloured and put back, so its width and style survive; a pen of style NoPen
  // still draws nothing.
  QPen pen = painter->pen();
  pen.setColor(paintable(color));
  painter->setPen(pen);
}

void setCGFillAndStroke(const QColor& color, QPainter* painter) {
  setCGFill(color, painter);
  setCGStroke(color, painter);
}

QColor colorFromHexRGB(const QString& hex) {
  // Like a hex scanner: leading whitespace, then "#" or "0x", then digits; overflow saturates.
  qsizetype i = 0;
  while (i < hex.size() && hex[i].isSpace()) ++i;
  if (i < hex.size() && hex[i] == QLatin1Char('#')) {
    ++i;
  } else if (i + 1 < hex.size() && hex[i] == QLatin1Char('0') && (hex[i + 1] == QLatin1Char('x') || hex[i + 1] == QLatin1Char('X'))) {
    i += 2;
  }
  // Short forms are not widened: "F80" is 0x000F80, giving red 0, green 15 and blue 128.
  uint64_t value = 0;
  for (; i < hex.size(); ++i) {
    const char16_t c = hex[i].unicode();
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // Capping at each digit keeps the product within 64 bits. "123456789" exceeds 32 bits, sticks
    // at 0xFFFFFFFF and comes out white.
    value = std::min<uint64_t>(value * 16 + uint64_t(d), UINT32_MAX);
  }
  const float r = float((value >> 16) & 0xFF) / 255.0f, g = float((value >> 8) & 0xFF) / 255.0f,
              b = float(value & 0xFF) / 255.0f;
  return QColor::fromRgbF(r, g, b, 1.0f);
}

double brightness(const QColor& color) {
  const QColor c = color.toRgb();
  return std::max({c.redF(), c.greenF(), c.blueF()});
}

double hueComponent(const QColor& color) {
  const float h = color.toHsv().hsvHueF();  // -1 for a grey
  // Taking off the floor turns a hue of exactly 1 into 0, the same angle.
  return h < 0.0f ? 0.0 : double(h) - std::floor(double(h));
}

QColor contrastingBlackOrWhite(const QColor& color) {
  // Brightness is the largest channel, not luminance: pure blue counts as 1 and gets black, while
  // mid grey at 0.5 gets white.
  const float v = brightness(color) < 0.73 ? 1.0f : 0.0f;
  return QColor::fromRgbF(v, v, v, 1.0f);
}

QColor colorWithCalibratedD50L(double L, double a, double b, double alpha) {
  static std::once_flag once;
  static Transform transform;
  return labColor(LWCreateD50LabColorSpace(), once, transform, L, a, b, alpha);
}

QColor colorWithCalibratedD65L(double L, double a, double b, double alpha) {
  // Little CMS reads Lab relative to its D50 connection space whatever the profile's white tag says,
  // so D65 Lab is adapted to D50 (Bradford) first.
  cmsCIExyY d65xyY{LWIlluminants[kLWIlluminantD65].cie1931x, LWIlluminants[kLWIlluminantD65].cie1931y, 1.0};
  cmsCIEXYZ d65, xyz, adapted;
  cmsxyY2XYZ(&d65, &d65xyY);
  const cmsCIELab in{L, a, b};
  // Lab is undone against its own white and redone against D50. L = 100, a = b = 0 becomes the D65
  // white in XYZ, adapts to the D50 white and returns as 100, 0, 0, so white stays white.
  cmsLab2XYZ(&d65, &xyz, &in);
  if (!cmsAdaptToIlluminant(&adapted, &d65, cmsD50_XYZ(), &xyz)) return QColor::fromRgbF(0, 0, 0, 1);
  cmsCIELab d50Lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &d50Lab, &adapted);
  // Through the D50 space: the same connection, and the D65 space's existence is still checked.
  if (!LWCreateD65LabColorSpace()) return QColor::fromRgbF(0, 0, 0, 1);
  return colorWithCalibratedD50L(d50Lab.L, d50Lab.a, d50Lab.b, alpha);
}

std::optional<QColor> colorWithColorSpace(const ColorSpace& space, double c0, double c1, double c2, double c3,
                                          double c4) {
  const int n = space.numberOfColorComponents();
  // Four components at most, so that alpha, at index n, is still within the five arguments.
  if (n < 1 || n > 4) return std::nullopt;
  cmsUInt32Number format;
  {
    // This scope must close before makeTransformToSRGB, which locks the same mutex.
    std::lock_guard<std::mutex> hold(space.profileLock());
    // A sample size of 0 bytes with the float flag is how Little CMS denotes doubles.
    format = cmsFormatterForColorspaceOfProfile(static_cast<cmsHPROFILE>(space.profileHandle()), 0, TRUE);
    if (format == 0) return std::nullopt;
  }
  Transform t = makeTransformToSRGB(space, format);
  if (!t) return std::nullopt;
  const double all[5] = {c0, c1, c2, c3, c4};
  double in[4] = {0, 0, 0, 0};
  const bool cmyk = T_COLORSPACE(format) == PT_CMYK;  // Little CMS takes CMYK doubles as percentages
  // A CMYK component of 0.25 is passed on as 25.
  for (int k = 0; k < n; ++k) in[k] = cmyk ? 100.0 * all[k] : all[k];
  double rgb[3] = {0, 0, 0};
  cmsDoTransform(t.get(), in, rgb, 1);
  // Alpha follows the last component: c1 for grey, c3 for RGB, c4 for CMYK. Left at its default of
  // 0, it makes the colour fully transparent.
  return srgbColor(rgb, all[n]);
}

QBrush checkerboardColorWithFirstColor(const QColor& first, const QColor& second, double squareWidth) {
  // Here w is the rounded side. For 8 the tile is 16 x 16, and first covers x 0-7, y 8-15 and x
  // 8-15, y 0-7.
  return patternBrush(first, second, squareWidth, [](QPainter& p, int w, const QColor& a, const QColor& b) {
    // Image rows run downward: y-up's lower left is the image's lower left.
    p.fillRect(0, w, w, w, a);
    p.fillRect(w, 0, w, w, a);
    p.fillRect(0, 0, w, w, b);
    p.fillRect(w, w, w, w, b);
  });
}

QBrush horizontalLinesColorWithFirstColor(const QColor& first, const QColor& second, double lineWidth) {
  return patternBrush(first, second, lineWidth, [](QPainter& p, int w, const QColor& a, const QColor& b) {
    // Image y grows downward, so the lower half starts at row w.
    p.fillRect(0, w, 2 * w, w, a);
    p.fillRect(0, 0, 2 * w, w, b);
  });
}

QBrush verticalLinesColorWithFirstColor(const QColor& first, const QColor& second, double lineWidth) {
  return patternBrush(first, second, lineWidth, [](QPainter& p, int w, const QColor& a, const QColor& b) {
    p.fillRect(0, 0, w, 2 * w, a);
    p.fillRect(w, 0, w, 2 * w, b);
  });
}
