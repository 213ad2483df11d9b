// The hue wheel or strip a range slider shows in its slot: each hue at the greatest chroma its
// gamut allows (or the plain HSB hue), painted once per gamut, model, size and pixel ratio.
#include "LWHueBackground.h"

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWDeviceColorModels.h"

#include <array>
#include <cmath>

namespace {

// Builds the picture by turning each position into an angle and each angle into three bytes, pixel
// by pixel for the ring and once per column or row for the strips. The LCh models look their
// colours up in a table filled before the pixel loops, while other models compute each colour on
// demand. Both ways go through rgbForHueAngle, so they share the same clamping.
bool isLChModel(int64_t model) { return model == kColorModelLChuv || model == kColorModelLChab; }

ColorRecord clampedRGB(ColorRecord c) {
  LWClampRGBA(&c);
  c.c[3] = 1.0;
  return c;
}

// A gamut's own model picks the conversion, whatever model was passed in; anything but LChab
// converts as LChuv.
ColorRecord lchToRGB(const LWColorGamut* gamut, int64_t model, const Matrix3x3& m, ColorRecord lch) {
  const int64_t conversion = gamut ? gamut->colorSpaceModel() : model;
  return conversion == kColorModelLChab ? LWLChabToRGB(&m, lch) : LWLChuvToRGB(&m, lch);
}

// Channels must already lie in 0 to 1: 0.5 becomes 128, but 1.2 would give 306 and wrap to 50 in a
// byte.
std::array<uint8_t, 3> bytes(ColorRecord c) {
  std::array<uint8_t, 3> b{};
  for (int i = 0; i < 3; ++i) b[size_t(i)] = uint8_t(std::lround(c.c[i] * 255.0));
  return b;
}

}  // namespace

ColorRecord rgbForHueAngle(double angle, const LWColorGamut* gamut, int64_t model, const Matrix3x3& xyzToRgb) {
  if (isLChModel(model)) {
    const ColorRecord lch = gamut ? gamut->maxChromaForHue(angle) : ColorRecord{{0.0, 0.0, 0.0, 0.0}};
    return clampedRGB(lchToRGB(gamut, model, xyzToRgb, lch));
  }
  return clampedRGB(LWHSBToRGB(ColorRecord{{LWRadiansToTurns(angle), 1.0, 1.0, 1.0}}));
}

QImage LWHueBackgroundImage(const LWColorGamut* gamut, int64_t model, QSize pixelSize, qreal devicePixelRatio,
                            LWHueBackgroundShape shape) {
  if (!gamut || pixelSize.isEmpty()) return {};
  QImage img(pixelSize, QImage::Format_RGB888);
  if (img.isNull()) return {};
  img.setDevicePixelRatio(devicePixelRatio > 0 ? devicePixelRatio : 1);
  Matrix3x3 m{};
  gamut->copy_XYZ_to_RGB_matrix(&m);
  const bool lch = isLChModel(model);
  // The LCh models give one colour per hue step of the gamut: convert each step once.
  std::array<std::array<uint8_t, 3>, LWColorGamut::kHueSteps> steps{};
  if (lch) {
    // Entry i holds the colour at i / 2 degrees, so entry 90 is 45 degrees.
    for (int i = 0; i < LWColorGamut::kHueSteps; ++i)
      steps[size_t(i)] = bytes(rgbForHueAngle(LWDegreesToRadians(i * 0.5), gamut, model, m));
  }
  const auto colourAt = [&](double angle) -> std::array<uint8_t, 3> {
    if (!lch) return bytes(rgbForHueAngle(angle, gamut, model, m));
    const LWColorGamut::HuePlace place = LWColorGamut::huePlace(angle);
    // Takes the nearest step, so 10.6 uses entry 11. Rounding up past the last entry wraps to 0,
    // because hue is cyclic; a non-finite place also uses 0.
    int i = place.finite ? int(std::floor(place.x + 0.5)) : 0;
    if (i >= LWColorGamut::kHueSteps || i < 0) i = 0;
    return steps[size_t(i)];
  };
  const int w = img.width(), h = img.height();
  if (shape == LWHueBackgroundShape::Ring) {
    // Rounds offsets outwards from the centre: a width of 5 gives -3, -2, -1, 1, 2 and a width of
    // 4 gives -2, -1, 0, 1.
    const auto awayFromZero = [](double v) { return v >= 0 ? std::ceil(v) : std::floor(v); };
    for (int y = 0; y < h; ++y) {
      uchar* row = img.scanLine(y);
      // Subtracting y makes rows above the centre positive, which turns the hue counter-clockwise.
      const double dy = awayFromZero(h / 2.0 - y);
      for (int x = 0; x < w; ++x) {
        const double dx = awayFromZero(x - w / 2.0);
        const auto c = colourAt(LWFastAtan2(dy, dx));
        row[3 * x] = c[0];
        row[3 * x + 1] = c[1];
        row[3 * x + 2] = c[2];
      }
    }
  } else if (shape == LWHueBackgroundShape::HorizontalBar) {
    for (int x = 0; x < w; ++x) {
      // Dividing by w - 1 puts a full turn exactly on the last column; a single column would
      // divide by zero, so it takes angle 0.
      const auto c = colourAt(w > 1 ? double(x) / (w - 1) * kLWTwoPi : 0.0);
      for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y) + 3 * x;
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
      }
    }
  } else {
    for (int y = 0; y < h; ++y) {
      const auto c = colourAt(h > 1 ? double((h - 1) - y) / (h - 1) * kLWTwoPi : 0.0);
      uchar* row = img.scanLine(y);
      for (int x = 0; x < w; ++x) {
        row[3 * x] = c[0];
        row[3 * x + 1] = c[1];
        row[3 * x + 2] = c[2];
      }
    }
  }
  return img;
}
