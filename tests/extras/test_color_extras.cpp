// Tests of the colour extras: hex text, brightness and hue, contrasting black or white,
// Lab colours (published sRGB red in Lab), colours from components, patterns, fill and stroke.
#include "Color+LWExtras.h"
#include "ColorSpace+LWExtras.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// QColor keeps 16 bits per RGB channel, a step of about 1.5e-5, so the default tolerance leaves
// room for rounding. Conversions through a colour space pass a wider one.
void expectRGB(const QColor& c, double r, double g, double b, double a, double tol = 1e-4) {
  EXPECT_NEAR(c.redF(), r, tol);
  EXPECT_NEAR(c.greenF(), g, tol);
  EXPECT_NEAR(c.blueF(), b, tol);
  EXPECT_NEAR(c.alphaF(), a, tol);
}

TEST(ColorExtras, HexText) {
  expectRGB(colorFromHexRGB("FF8000"), 1.0, 128.0 / 255.0, 0.0, 1.0);
  expectRGB(colorFromHexRGB("#FF8000"), 1.0, 128.0 / 255.0, 0.0, 1.0);
  expectRGB(colorFromHexRGB("  #ff8000"), 1.0, 128.0 / 255.0, 0.0, 1.0);
  expectRGB(colorFromHexRGB("0x00FF00"), 0.0, 1.0, 0.0, 1.0);
  // Only the low 24 bits count: 0x1FF0000 loses its leading 1 and becomes 0xFF0000.
  EXPECT_EQ(colorFromHexRGB("1FF0000"), colorFromHexRGB("FF0000"));
  // Scanning stops at the first character that is not a hex digit and keeps the value read so far.
  EXPECT_EQ(colorFromHexRGB("0000FFzz"), colorFromHexRGB("0000FF"));
  // Text without any hex digits gives opaque black, not an invalid colour.
  for (const QString& black : {QString(), QString(""), QString("xyz"), QString("#")}) {
    expectRGB(colorFromHexRGB(black), 0, 0, 0, 1);
  }
  // Overflow saturates like a hex scanner: all low 24 bits set.
  expectRGB(colorFromHexRGB("123456789ABC"), 1, 1, 1, 1);
}

TEST(ColorExtras, BrightnessHueAndContrast) {
  // Brightness is the largest component, here max(0.2, 0.6, 0.4) = 0.6, and not a weighted
  // luminance.
  EXPECT_NEAR(brightness(QColor::fromRgbF(0.2f, 0.6f, 0.4f)), 0.6, 1e-4);
  EXPECT_NEAR(brightness(QColor::fromCmykF(0, 0, 0, 0.5f)), 0.5, 1e-2);
  // QColor itself reports a hue of -1 for greys; callers of hueComponent get 0 instead.
  EXPECT_EQ(hueComponent(QColor::fromRgbF(0.5f, 0.5f, 0.5f)), 0.0);
  EXPECT_EQ(hueComponent(QColor(Qt::black)), 0.0);
  // Hue is a fraction of the full circle, so green at 120 degrees is 120 / 360.
  EXPECT_NEAR(hueComponent(QColor::fromRgbF(0, 1, 0)), 1.0 / 3.0, 1e-4);
  EXPECT_NEAR(hueComponent(QColor::fromRgbF(0, 0, 1)), 2.0 / 3.0, 1e-4);

  // The first two cases bracket the switch: a largest component of 0.72 still gets white, 0.73
  // gets black. Blue at 0.9 gets black although it looks dark to the eye.
  const struct {
    QColor in;
    double expected;
  } cases[] = {
      {QColor::fromRgbF(0.72f, 0.1f, 0.1f), 1.0},
      {QColor::fromRgbF(0.73f, 0.0f, 0.0f), 0.0},
      {QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.0f), 1.0},  // alpha plays no part
      {QColor::fromRgbF(0.1f, 0.1f, 0.9f), 0.0},
      {QColor::fromHsvF(0.5f, 1.0f, 0.2f), 1.0},
  };
  // The result is opaque even where the input is fully transparent.
  for (const auto& c : cases) expectRGB(contrastingBlackOrWhite(c.in), c.expected, c.expected, c.expected, 1.0);
}

TEST(ColorExtras, LabColoursThroughLittleCMS) {
  // sRGB red is L*a*b* (53.2408, 80.0925, 67.2032) under D65 and (54.2917, 80.8125, 69.8851)
  // under D50 (Bradford).
  expectRGB(colorWithCalibratedD65L(53.2408, 80.0925, 67.2032, 1.0), 1, 0, 0, 1, 5e-3);
  expectRGB(colorWithCalibratedD50L(54.2917, 80.8125, 69.8851, 0.5), 1, 0, 0, 0.5, 5e-3);
  // L* = 100 with a* and b* at 0 is the white point of its own space. Both D50 and D65 must
  // therefore arrive at sRGB white, without a yellow or blue cast.
  expectRGB(colorWithCalibratedD50L(100, 0, 0, 1), 1, 1, 1, 1, 2e-3);
  expectRGB(colorWithCalibratedD65L(100, 0, 0, 1), 1, 1, 1, 1, 2e-3);
  expectRGB(colorWithCalibratedD65L(0, 0, 0, 1), 0, 0, 0, 1, 2e-3);
  // Far outside the gamut: clamped, never a crash.
  const QColor wild = colorWithCalibratedD65L(50, 1e6, -1e6, 2.0);
  EXPECT_TRUE(wild.isValid());
  // The alpha of 2.0 passed in is limited to 1.
  EXPECT_EQ(wild.alphaF(), 1.0f);
}

TEST(ColorExtras, LabSpacesAreCachedOnce) {
  const auto d50 = calibratedD50LabColorSpace(), d65 = calibratedD65LabColorSpace();
  ASSERT_TRUE(d50);
  ASSERT_TRUE(d65);
  // Comparing the pointers shows that it is the same object, not merely an equal one. The two
  // functions below return that cached object too, while the last comparison is by value.
  EXPECT_EQ(d50, calibratedD50LabColorSpace());
  EXPECT_EQ(d50.get(), LWCreateD50LabColorSpace());
  EXPECT_EQ(d65.get(), LWCreateD65LabColorSpace());
  EXPECT_NE(*d50, *d65);
  EXPECT_EQ(d50->numberOfColorComponents(), 3);
}

TEST(ColorExtras, ColoursFromComponents) {
  const auto srgb = ColorSpace::sRGB();
  // The space's own components come first and alpha follows: three plus one for RGB, one plus one
  // for grey. In the grey case below, 0.75 is therefore the alpha.
  const auto c = colorWithColorSpace(*srgb, 1.0, 0.5, 0.0, 0.25, 0.9);
  ASSERT_TRUE(c.has_value());
  expectRGB(*c, 1.0, 0.5, 0.0, 0.25, 2e-3);
  EXPECT_EQ(colorWithColorSpace(*srgb, 1.0, 0.5, 0.0, 0.25, 0.1), c);  // only four values are read

  const auto grey = colorWithColorSpace(*ColorSpace::genericGray(), 1.0, 0.75);
  ASSERT_TRUE(grey.has_value());
  expectRGB(*grey, 1, 1, 1, 0.75, 2e-3);
  const auto lab = colorWithColorSpace(*calibratedD50LabColorSpace(), 54.2917, 80.8125, 69.8851, 1.0);
  ASSERT_TRUE(lab.has_value());
  EXPECT_NEAR(lab->redF(), 1.0, 5e-3);
}

TEST(ColorExtras, PatternTiles) {
  const QColor a(Qt::red), b(Qt::blue);
  const QImage check = checkerboardColorWithFirstColor(a, b, 8).textureImage();
  // A tile holds two cells each way, so a width of 8 makes 16 x 16 pixels and a line width of 3
  // makes 6 x 6.
  ASSERT_EQ(check.size(), QSize(16, 16));
  // Image row 0 is the top: the first colour sits at the lower left and the upper right.
  EXPECT_EQ(check.pixelColor(0, 15), a);
  EXPECT_EQ(check.pixelColor(15, 0), a);
  EXPECT_EQ(check.pixelColor(0, 0), b);
  EXPECT_EQ(check.pixelColor(15, 15), b);

  const QImage h = horizontalLinesColorWithFirstColor(a, b, 3).textureImage();
  ASSERT_EQ(h.size(), QSize(6, 6));
  // The first colour is the lower band, which is the last image row because rows count from the
  // top.
  EXPECT_EQ(h.pixelColor(5, 5), a);
  EXPECT_EQ(h.pixelColor(0, 0), b);
  const QImage v = verticalLinesColorWithFirstColor(a, b, 3).textureImage();
  EXPECT_EQ(v.pixelColor(0, 0), a);
  EXPECT_EQ(v.pixelColor(5, 5), b);

  // A width that cannot make a tile falls back to a plain brush in the first colour.
  for (double bad : {0.0, -4.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    const QBrush brush = checkerboardColorWithFirstColor(a, b, bad);
    EXPECT_EQ(brush.style(), Qt::SolidPattern) << bad;
    EXPECT_EQ(brush.color(), a);
  }
  // The tile side is capped, so a huge width cannot demand a huge image.
  EXPECT_EQ(checkerboardColorWithFirstColor(a, b, 1e9).textureImage().width(), 4096);
}

TEST(ColorExtras, FillAndStrokeThroughQPainter) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  setCGFillAndStroke(QColor::fromRgbF(0, 1, 0), &p);
  EXPECT_EQ(p.brush().color(), QColor(0, 255, 0));
  EXPECT_EQ(p.pen().color(), QColor(0, 255, 0));
  // A CMYK colour keeps its own model in the brush, while the HSV colour set as the stroke below
  // arrives as RGB.
  setCGFill(QColor::fromCmykF(0, 1, 1, 0), &p);
  EXPECT_EQ(p.brush().color().spec(), QColor::Cmyk);
  setCGStroke(QColor::fromHsvF(0, 1, 1), &p);
  EXPECT_EQ(p.pen().color().spec(), QColor::Rgb);
  // Without a pen the rectangle shows the brush alone, so the pixel read below tests the CMYK
  // fill: full magenta and yellow make red.
  p.setPen(Qt::NoPen);
  p.drawRect(0, 0, 4, 4);
  p.end();
  EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
  setCGFillAndStroke(Qt::red, nullptr);  // no painter: nothing happens
}

}  // namespace
