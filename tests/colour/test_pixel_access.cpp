// Pixel access: layout descriptions, readers and writers per layout, clamping, copies
// and the read-out of one pixel in every colour form.
#include "BitmapImageRep+PixelAccess.h"
#include "LWColorMath.h"
#include "TestBitmaps.h"
#include "TestProfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using F = BitmapImageRep::FormatFlags;
using test_bitmaps::layout;

ColorRecord rgba(double r, double g, double b, double a) { return ColorRecord{{r, g, b, a}}; }

}  // namespace

// Each row pairs a bitmap layout with the byte offsets its description must hold. The chain is
// create, initialise, compare, so a row fails on its own under its SCOPED_TRACE name.
TEST(PixelManipulationOffsets, LayoutsGiveTheirOffsets) {
  struct Case {
    const char* name;
    BitmapImageRep::Layout l;
    int64_t bytesPerPixel;
    uint64_t red, green, blue, grey, alpha;  // planar: in planes, scaled below
    bool planarOffsets;
  };
  // Interleaved offsets are bytes within the pixel: 16-bit RGBA has two-byte samples, hence 0, 2,
  // 4, 6 and 8 bytes per pixel. Planar rows hold plane numbers, and their bytesPerPixel is one
  // sample, the step within a plane. Grey layouts point red, green and blue at the grey sample, so
  // 16-bit grey with alpha first gives 2 for all four. Without alpha the alpha offset is 0, the
  // same value as for alpha first, so the offset alone cannot tell whether alpha exists.
  const Case cases[] = {
      {"16-bit RGBA", layout(3, 2, 16, 4, true), 8, 0, 2, 4, 0, 6, false},
      {"8-bit ARGB", layout(3, 2, 8, 4, true, F::AlphaFirst), 4, 1, 2, 3, 0, 0, false},
      {"8-bit RGBA straight", layout(3, 2, 8, 4, true, F::AlphaNonpremultiplied), 4, 0, 1, 2, 0, 3, false},
      {"8-bit RGB", layout(3, 2, 8, 3, false), 3, 0, 1, 2, 0, 0, false},
      {"16-bit planar RGB", layout(3, 2, 16, 3, false, 0, true), 2, 0, 1, 2, 0, 0, true},
      {"8-bit planar ARGB", layout(3, 2, 8, 4, true, F::AlphaFirst, true), 1, 1, 2, 3, 0, 0, true},
      {"grey", layout(3, 2, 8, 1, false), 1, 0, 0, 0, 0, 0, false},
      {"16-bit grey, alpha first", layout(3, 2, 16, 2, true, F::AlphaFirst), 4, 2, 2, 2, 2, 0, false},
      {"8-bit grey, alpha last", layout(3, 2, 8, 2, true), 2, 0, 0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rep = BitmapImageRep::create(c.l, c.l.samplesPerPixel >= 3 ? ColorSpace::sRGB() : ColorSpace::genericGray());
    ASSERT_TRUE(rep);
    PixelManipulationOffsets o;
    ASSERT_TRUE(initializePixelManipulationOffsets(*rep, &o, 1 / 2.2));
    EXPECT_TRUE(o.valid);
    EXPECT_EQ(o.rep, rep.get());
    EXPECT_EQ(o.bytesPerPixel, c.bytesPerPixel);
    // Turns plane numbers into byte offsets: in planar ARGB red is plane 1, so its offset is one
    // whole plane. Interleaved rows use a unit of 1 and stay as written.
    const uint64_t unit = c.planarOffsets ? uint64_t(rep->bytesPerPlane()) : 1;
    EXPECT_EQ(o.redOffset, c.red * unit);
    EXPECT_EQ(o.greenOffset, c.green * unit);
    EXPECT_EQ(o.blueOffset, c.blue * unit);
    EXPECT_EQ(o.grayOffset, c.grey * unit);
    EXPECT_EQ(o.alphaOffset, c.alpha * unit);
    // The flag needs an alpha channel as well as the absence of the straight-alpha format bit, so
    // an opaque RGB layout must report false.
    EXPECT_EQ(o.alphaPremultiplied, rep->hasAlpha() && !(c.l.bitmapFormat & F::AlphaNonpremultiplied));
    EXPECT_EQ(o.bitmapData, rep->bitmapData());
    EXPECT_EQ(o.repColorSpaceModel, c.l.samplesPerPixel >= 3 ? 1 : 0);
  }
}

TEST(PixelManipulationOffsets, GammaIsClampedAndNonRGBOrGreyIsRefusedWithEveryFieldSet) {
  auto rep = BitmapImageRep::create(layout(3, 2, 8, 3, false), nullptr);
  const std::pair<double, double> gammas[] = {{0.2, 1 / 3.0}, {1.5, 1.0}, {1 / 2.2, 1 / 2.2},
                                              {std::nan(""), 1 / 3.0}, {-1, 1 / 3.0}};
  // Gamma is kept within 1/3 to 1: 0.2 rises to 1/3, 1.5 drops to 1, and 1/2.2 passes unchanged.
  // NaN must land on the lower bound instead of spreading into later powers.
  for (auto [given, kept] : gammas) EXPECT_DOUBLE_EQ(pixelManipulationOffsetsWithImageGamma(*rep, given).gamma, kept);

  auto lab = BitmapImageRep::create(layout(3, 2, 8, 3, false), test_profiles::lab());
  ASSERT_TRUE(lab);
  PixelManipulationOffsets o;
  o.redOffset = 77;  // stale values must not survive
  // A Lab bitmap has three samples like RGB, so the refusal has to come from its colour space
  // model and not from the sample count.
  EXPECT_FALSE(initializePixelManipulationOffsets(*lab, &o, 0.5));
  EXPECT_FALSE(o.valid);
  EXPECT_EQ(o.repColorSpaceModel, 2);
  EXPECT_EQ(o.redOffset, 0u);
  // Size and pixel step are filled in even on refusal; only the channel offsets fall back to zero.
  // A caller must therefore test valid, not look for a nonzero size.
  EXPECT_EQ(o.pixelsWide, 3);
  EXPECT_EQ(o.bytesPerPixel, 3);
}

TEST(PixelManipulationOffsets, FormatsMatchRegardlessOfColourSpace) {
  auto a = BitmapImageRep::create(layout(3, 2, 8, 4, true), ColorSpace::sRGB());
  auto b = BitmapImageRep::create(layout(3, 2, 8, 4, true), test_profiles::lab());
  auto c = BitmapImageRep::create(layout(3, 2, 8, 4, true, F::AlphaNonpremultiplied), ColorSpace::sRGB());
  const auto oa = pixelManipulationOffsetsWithImageGamma(*a, 1);
  const auto ob = pixelManipulationOffsetsWithImageGamma(*b, 0.5);
  const auto oc = pixelManipulationOffsetsWithImageGamma(*c, 1);
  // The two descriptions differ in colour space and in gamma (1 against 0.5) and still match,
  // because only the sample layout counts. The next check changes nothing but the alpha form,
  // which is enough to break the match.
  EXPECT_TRUE(LWPixelFormatsMatch(&oa, &ob));
  EXPECT_FALSE(LWPixelFormatsMatch(&oa, &oc));
}

TEST(PixelAccess, WriteThenReadRoundTripsInEveryLayout) {
  const BitmapImageRep::Layout layouts[] = {
      layout(3, 2, 8, 3, false),
      layout(3, 2, 16, 3, false),
      layout(3, 2, 8, 4, true),
      layout(3, 2, 16, 4, true, F::AlphaNonpremultiplied),
      layout(3, 2, 8, 4, true, F::AlphaFirst | F::AlphaNonpremultiplied),
      layout(3, 2, 16, 4, true, F::AlphaFirst, true),
      layout(3, 2, 8, 3, false, 0, true, 8),
      layout(3, 2, 16, 3, false, 0, false, 24),
  };
  const ColorRecord colours[] = {rgba(0.5, 0.25, 1.0, 1.0), rgba(0.0, 0.8, 0.3, 0.6), rgba(0.1, 0.2, 0.3, 0.2)};
  for (const auto& l : layouts) {
    SCOPED_TRACE(::testing::Message() << l.bitsPerSample << "-bit, " << l.samplesPerPixel << " samples, format "
                                      << l.bitmapFormat << (l.isPlanar ? ", planar" : ""));
    auto rep = BitmapImageRep::create(l, nullptr);
    ASSERT_TRUE(rep);
    PixelManipulationOffsets o;
    ASSERT_TRUE(initializePixelManipulationOffsets(*rep, &o, 0.5));
    // One step of the stored integer scale. Rounding to nearest errs by at most half a step, about
    // 0.00196 for 8 bits, which is the tolerance used below.
    const double quantum = l.bitsPerSample == 8 ? 1 / 255.0 : 1 / 65535.0;
    // All three pixels of the row are written before any is read, so a write that spills into its
    // neighbour shows up as a wrong colour.
    for (int i = 0; i < 3; ++i) {
      // The writer gets a copy, so the table stays intact as the expected values.
      ColorRecord c = colours[i];
      LWWritePixelComponents(&c, i, 1, &o);
    }
    for (int i = 0; i < 3; ++i) {
      ColorRecord back;
      LWReadPixelComponents(&back, i, 1, &o);
      // This tolerance holds in premultiplied layouts too, so components must pass through raw.
      // Multiplying 0.8 by alpha 0.6 would store 122 for 122.4 and read back 122/153 = 0.797,
      // which is off by more than half a step.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], colours[i][k], quantum / 2 + 1e-12);
      // A layout without alpha drops the written value and reads as opaque.
      EXPECT_NEAR(back[3], l.hasAlpha ? colours[i][3] : 1.0, quantum / 2 + 1e-12);
    }
    // Linear write then linear read gives the colour back to quantisation, whatever the alpha layout.
    ColorRecord linear = rgba(0.3, 0.6, 0.9, 0.8);
    ColorRecord written = linear;
    LWWritePixelLinear(&written, 0, 0, &o);
    ColorRecord back;
    LWReadPixelLinear(&back, 0, 0, &o);
    // The limit is looser than half a step because decoding with gamma 0.5 squares the stored
    // value, and dividing by alpha in premultiplied layouts enlarges the rounding error further.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], linear[k], l.bitsPerSample == 8 ? 0.02 : 1e-4);
    // Pixels not written stay zero.
    uint8_t px[4];
    LWReadPixelRGBA8(px, 2, 0, &o);
    // The OR is zero only if all three colour bytes are. Alpha is left out because layouts without
    // it read as 255.
    EXPECT_EQ(px[0] | px[1] | px[2], 0);
  }
}

TEST(PixelAccess, PremultipliedLinearReadUnpremultipliesThenDecodes) {
  auto rep = BitmapImageRep::create(layout(3, 2, 8, 4, true), nullptr);
  // Red 64 over alpha 128 is 0.5, and gamma 0.5 decodes it as 0.5 squared = 0.25. Decoding first
  // and dividing afterwards would give about 0.125, so the order matters. Alpha itself is not
  // decoded.
  const uint8_t px[4] = {64, 0, 0, 128};
  std::memcpy(rep->bitmapData(), px, 4);
  PixelManipulationOffsets o;
  ASSERT_TRUE(initializePixelManipulationOffsets(*rep, &o, 0.5));
  ColorRecord c;
  LWReadPixelLinear(&c, 0, 0, &o);
  EXPECT_DOUBLE_EQ(c[0], 0.25);
  EXPECT_DOUBLE_EQ(c[3], 128 / 255.0);
}

TEST(PixelAccess, SixteenAndEightBitSamplesConvertByTheirHighByte) {
  auto deep = BitmapImageRep::create(layout(3, 2, 16, 3, false), nullptr);
  // Going down to 8 bits keeps the high byte without rounding: 0xABCD gives 0xAB and 0x0001 gives
  // 0. The samples are copied in host byte order, which is how the reader takes them.
  const uint16_t samples[3] = {0xABCD, 0x0001, 0xFFFF};
  std::memcpy(deep->bitmapData(), samples, sizeof samples);
  auto od = pixelManipulationOffsetsWithImageGamma(*deep, 1);
  uint8_t p8[4];
  uint16_t p16[4];
  LWReadPixelRGBA8(p8, 0, 0, &od);
  LWReadPixelRGBA16(p16, 0, 0, &od);
  EXPECT_EQ(p8[0], 0xAB);
  EXPECT_EQ(p8[1], 0x00);
  EXPECT_EQ(p8[3], 255);
  EXPECT_EQ(p16[0], 0xABCD);
  EXPECT_EQ(p16[3], 65535);

  auto shallow = BitmapImageRep::create(layout(3, 2, 8, 4, true), nullptr);
  shallow->bitmapData()[0] = 0xFF;
  shallow->bitmapData()[3] = 0x80;
  auto os = pixelManipulationOffsetsWithImageGamma(*shallow, 1);
  LWReadPixelRGBA16(p16, 0, 0, &os);
  // Going up shifts the byte left by eight and leaves the low byte zero, so full-scale 0xFF
  // becomes 0xFF00, not 0xFFFF. Only an absent alpha is filled in as 65535.
  EXPECT_EQ(p16[0], 0xFF00);
  EXPECT_EQ(p16[3], 0x8000);
}

TEST(PixelAccess, WritersRoundHalfUpAndClampBeforeQuantising) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { double in; uint8_t out8; uint16_t out16; };
  // Halves go up: 0.5 x 255 = 127.5 is stored as 128, and 0.5 x 65535 = 32767.5 as 32768. The last
  // case checks plain rounding, 254.49 to 254 and 65403.9 to 65404. NaN must become 0.
  const Case cases[] = {
      {0.5, 128, 32768}, {1.0, 255, 65535}, {1.0000001, 255, 65535},  // just over 1 must not wrap to a dark speck
      {1e300, 255, 65535}, {-0.2, 0, 0}, {nan, 0, 0}, {0.998, 254, 65404},
  };
  auto shallow = BitmapImageRep::create(layout(3, 2, 8, 4, true, F::AlphaNonpremultiplied), nullptr);
  auto deep = BitmapImageRep::create(layout(3, 2, 16, 4, true, F::AlphaNonpremultiplied), nullptr);
  auto os = pixelManipulationOffsetsWithImageGamma(*shallow, 1);
  auto od = pixelManipulationOffsetsWithImageGamma(*deep, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ColorRecord v = rgba(c.in, c.in, c.in, c.in);
    LWWritePixelComponents(&v, 1, 1, &os);
    LWWritePixelComponents(&v, 1, 1, &od);
    uint8_t p8[4];
    uint16_t p16[4];
    // Each bitmap is read at its own depth, so no conversion comes between the stored code and the
    // comparison.
    LWReadPixelRGBA8(p8, 1, 1, &os);
    LWReadPixelRGBA16(p16, 1, 1, &od);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p8[k], c.out8);
      EXPECT_EQ(p16[k], c.out16);
    }
  }
}

TEST(PixelAccess, CopyPixelMovesSamplesBetweenLayoutsAndDepths) {
  auto argb = BitmapImageRep::create(layout(3, 2, 8, 4, true, F::AlphaFirst), nullptr);
  auto rgba8 = BitmapImageRep::create(layout(3, 2, 8, 4, true), nullptr);
  auto rgb16 = BitmapImageRep::create(layout(3, 2, 16, 3, false, 0, true), nullptr);
  const uint8_t px[4] = {200, 10, 20, 30};  // alpha, red, green, blue
  // Four bytes in is pixel (1, 0), since each pixel takes four bytes.
  std::memcpy(argb->bitmapData() + 4, px, 4);
  const auto oa = pixelManipulationOffsetsWithImageGamma(*argb, 1);
  const auto ob = pixelManipulationOffsetsWithImageGamma(*rgba8, 1);
  const auto oc = pixelManipulationOffsetsWithImageGamma(*rgb16, 1);
  LWCopyPixel(1, 0, &oa, &ob);
  LWCopyPixel(1, 0, &oa, &oc);
  uint8_t out[4];
  LWReadPixelRGBA8(out, 1, 0, &ob);
  EXPECT_EQ(out[0], 10); EXPECT_EQ(out[1], 20); EXPECT_EQ(out[2], 30); EXPECT_EQ(out[3], 200);
  uint16_t deep[4];
  LWReadPixelRGBA16(deep, 1, 0, &oc);
  // Samples are moved, not converted as colours: red 10 becomes 2560 by the shift alone, with no
  // division by the source alpha of 200. That alpha is lost, as the target has no channel for it,
  // and reads as full.
  EXPECT_EQ(deep[0], 10 << 8); EXPECT_EQ(deep[2], 30 << 8); EXPECT_EQ(deep[3], 65535);
}

TEST(EverythingColor, OutsideAndUndescribableGiveAZeroedRecord) {
  auto rep = BitmapImageRep::create(layout(3, 2, 16, 4, true), nullptr);
  // Nonzero samples everywhere mean that the zeros expected below cannot come from reading a real
  // pixel.
  std::memset(rep->bitmapData(), 0x7F, rep->totalBytes());
  auto lab = BitmapImageRep::create(layout(3, 2, 8, 3, false), test_profiles::lab());
  // The first two cases are one past the right and bottom edges of a 3 x 2 bitmap, the third is
  // negative, and the fourth is inside but in a refused colour space.
  const EverythingColor cases[] = {colorsForPixelAtX(*rep, 3, 0, 1), colorsForPixelAtX(*rep, 0, 2, 1),
                                   colorsForPixelAtX(*rep, -1, 0, 1), colorsForPixelAtX(*lab, 0, 0, 1)};
  for (const EverythingColor& e : cases) {
    EXPECT_EQ(e.rgba8[0] | e.rgba8[3], 0);
    EXPECT_EQ(e.rgba16[0], 0);
    EXPECT_EQ(e.rgba[3], 0.0);
    EXPECT_EQ(e.linearRGBA[0], 0.0);
    EXPECT_EQ(e.lchuv[0], 0.0);
  }
  // The sample depth describes the bitmap, not the pixel, so it survives in an otherwise zeroed
  // record.
  EXPECT_EQ(cases[0].bitsPerSample, 16);
}

TEST(EverythingColor, GreyPixelHasDeviceFormsAndNoCIEForms) {
  auto grey = BitmapImageRep::create(layout(3, 2, 8, 1, false), ColorSpace::genericGray());
  grey->bitmapData()[0] = 51;
  const EverythingColor e = colorsForPixelAtX(*grey, 0, 0, 1);
  EXPECT_EQ(e.rgba8[0], 51);
  EXPECT_EQ(e.rgba8[2], 51);
  // The brightness is 51/255 = 0.2.
  EXPECT_DOUBLE_EQ(e.hsb[2], 0.2);
  EXPECT_EQ(e.xyz[1], 0.0);
  EXPECT_EQ(e.lab[0], 0.0);
}

TEST(EverythingColor, SRGBRedReadsOutAsPublishedCIEValues) {
  // Any gamma: 1.0 stays 1.0 in linear light.
  for (double gamma : {1 / 2.2, 1.0}) {
    auto rep = BitmapImageRep::create(layout(3, 2, 8, 3, false), ColorSpace::sRGB());
    rep->bitmapData()[3] = 255;  // pixel (1, 0)
    const EverythingColor e = colorsForPixelAtX(*rep, 1, 0, gamma);
    EXPECT_EQ(e.bitsPerSample, 8);
    EXPECT_EQ(e.rgba8[0], 255);
    // The 16-bit form is the shifted byte, so it stays below 65535 although the colour is full
    // red.
    EXPECT_EQ(e.rgba16[0], 0xFF00);
    EXPECT_DOUBLE_EQ(e.hsb[0], 1.0) << "pure red is hue 1.0";
    EXPECT_NEAR(e.lab[0], 53.24, 0.05);
    EXPECT_NEAR(e.lab[1], 80.09, 0.1);
    EXPECT_NEAR(e.lab[2], 67.20, 0.1);
    EXPECT_NEAR(e.lchuv[0], 53.24, 0.05);
    EXPECT_NEAR(e.lchuv[1], 179.04, 0.15);
    // The hue is held in radians and converted only for this comparison in degrees.
    EXPECT_NEAR(LWRadiansToDegrees(e.lchuv[2]), 12.17, 0.05);
    EXPECT_NEAR(e.lchab[1], std::hypot(e.lab[1], e.lab[2]), 1e-9);
    // Saturation is chroma over lightness, here about 179.04 / 53.24 = 3.36.
    EXPECT_NEAR(e.lshuv[1], e.lchuv[1] / e.lchuv[0], 1e-9);
  }
}
