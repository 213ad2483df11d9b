// Numbers, angles, periodic helpers, packers and transfer curves, and the
// device colour models HSB, HSL and HCL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LWColorMath.h"

namespace {

// Pins down the scalar colour helpers and the HSB, HSL and HCL models with tables of expected
// values, grids of round trips and deliberately bad input. A contract that runs through many of
// the tests is that not-a-number, infinity and huge values end at once with a defined result. The
// colour tests build records with alpha 1 unless told otherwise and compare three channels through
// one helper, so alpha has to be checked separately where it matters. No state passes from one
// test to another.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ColorRecord rgba(double r, double g, double b, double a = 1.0) { return ColorRecord{{r, g, b, a}}; }

void expectRGB(ColorRecord c, double r, double g, double b, double tol = 1e-12) {
  EXPECT_NEAR(c[0], r, tol);
  EXPECT_NEAR(c[1], g, tol);
  EXPECT_NEAR(c[2], b, tol);
}

TEST(ColorMath, AngleConversionsLiftOnlyNegatives) {
  // Positive angles are only divided when converted to turns, so 720 degrees stays 2.0, while -450
  // / 360 = -1.25 is lifted to 0.75. The wrap functions reduce both signs: 725 becomes 5, and 190
  // becomes -170 in the signed range.
  struct Case { double (*f)(double); double in, out; } cases[] = {
      {LWDegreesToTurns, 360, 1.0},        {LWDegreesToTurns, 720, 2.0},
      {LWDegreesToTurns, -90, 0.75},       {LWDegreesToTurns, -450, 0.75},
      {LWRadiansToTurns, -kLWPi / 2, 0.75}, {LWRadiansToTurns, 3 * kLWPi, 1.5},
      {LWRadiansToTurns, kLWTwoPi, 1.0},   {LWWrapDegrees360, -10, 350},
      {LWWrapDegrees360, 725, 5},          {LWWrapDegrees180, 190, -170},
      {LWWrapRadians, -kLWPi / 2, 1.5 * kLWPi}, {LWWrapRadiansSigned, 1.5 * kLWPi, -kLWPi / 2},
      {LWFractionalPart, -0.25, 0.75},     {LWDegreesToRadians, 180, kLWPi},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.f(c.in), c.out, 1e-12) << c.in;
}

TEST(ColorMath, PeriodicHelpers) {
  // The delta runs from a to b the short way round: 0.9 to 0.1 is +0.2, not -0.8. Exactly half a
  // period could go either way and comes out as +0.5 in both directions; -0.9 to 3.1 is four whole
  // periods, so 0.
  struct Delta { double a, b, p, d; } deltas[] = {
      {0.9, 0.1, 1, 0.2}, {0.1, 0.9, 1, -0.2}, {0.0, 0.5, 1, 0.5}, {0.5, 0.0, 1, 0.5}, {-0.9, 3.1, 1, 0.0},
  };
  for (const Delta& c : deltas) EXPECT_NEAR(LWSignedHueDelta(c.a, c.b, c.p), c.d, 1e-12) << c.a << " " << c.b;
  // The offset runs from the first argument to the second in the direction of the period: 0.1 -
  // 0.2 = -0.1 becomes 0.9 for period 1 and stays -0.1 for period -1. A period of 0 gives 0.
  EXPECT_NEAR(LWOffsetInPeriod(0.2, 0.1, 1), 0.9, 1e-12);
  EXPECT_NEAR(LWOffsetInPeriod(0.2, 0.1, -1), -0.1, 1e-12);
  EXPECT_EQ(LWOffsetInPeriod(0.2, 0.1, 0), 0.0);
  EXPECT_NEAR(LWWrapIntoRange(370, 0, 360), 10, 1e-12);
  // An empty range returns its bound, and reversed bounds work as if swapped.
  EXPECT_EQ(LWWrapIntoRange(5, 3, 3), 3);
  EXPECT_NEAR(LWWrapIntoRange(-10, 360, 0), 350, 1e-12);
  EXPECT_NEAR(LWWrapIntoRange(-360e6 - 10, 0, 360), 350, 1e-6);
}

// These used to step one period at a time: huge or non-finite input must end at once
// with a value in range (0 for non-finite).
TEST(ColorMath, PeriodicHelpersFinishOnHugeAndNonFiniteInput) {
  for (double v : {1e12, -1e12, 1e300, -1e300, kInf, -kInf, kNaN}) {
    const double turns = LWDegreesToTurns(v);
    if (std::isfinite(v) && v > 0) EXPECT_EQ(turns, v / 360) << v;  // positive values are not lifted
    else EXPECT_TRUE(turns >= 0 && turns < 1) << v;
    // Only finiteness can be asked here, because positive radians are not reduced and 1e300 stays
    // huge.
    const double rt = LWRadiansToTurns(v);
    EXPECT_TRUE(std::isfinite(rt)) << v;
    for (double w : {LWWrapDegrees360(v), LWWrapIntoRange(v, 0, 360)}) EXPECT_TRUE(w >= 0 && w < 360) << v;
    const double s = LWWrapRadiansSigned(v);
    EXPECT_TRUE(s >= -kLWPi && s < kLWPi) << v;
    // The range is open at -0.5 and closed at 0.5, which is why half a period comes out positive.
    const double d = LWSignedHueDelta(v, 0.25, 1);
    EXPECT_TRUE(d > -0.5 && d <= 0.5) << v;
    const double o = LWOffsetInPeriod(0.5, v, 1);
    EXPECT_TRUE(o >= 0 && o < 1) << v;
  }
  EXPECT_EQ(LWSignedHueDelta(0.2, 0.7, 0), 0.0);  // a period of 0 used to loop for ever
  EXPECT_EQ(LWSignedHueDelta(-0.2, 0.7, -1), 0.0);
}

TEST(ColorMath, MapRangeAndRounding) {
  EXPECT_EQ(LWMapRange(5, 2, 2, 0, 1), 0);
  EXPECT_EQ(LWMapRange(5, 2, 2, 0, 2), 2);
  EXPECT_EQ(LWMapRange(5, 0, 10, 3, 3), 3);
  // Values outside the source range are extrapolated, not clamped.
  EXPECT_NEAR(LWMapRange(15, 0, 10, 0, 1), 1.5, 1e-12);
  // The half goes up to 3, not to the even neighbour 2. In the next case 7.2 / 5 = 1.44 rounds to
  // 1, which gives 5.
  EXPECT_EQ(LWRoundToMultiple(2.5, 1), 3);
  EXPECT_EQ(LWRoundToMultiple(7.2, 5), 5);
  EXPECT_EQ(LWStepUpULPs(1.0, 1), std::nextafter(1.0, 2.0));
  // Doubles just below 1.0 lie twice as close together as those just above, so the size of a step
  // down is measured from below.
  EXPECT_EQ(LWStepDownULPs(1.0, 2), 1.0 - 2 * (1.0 - std::nextafter(1.0, 0.0)));
}

TEST(ColorMath, ArcTangentsStayClose) {
  EXPECT_GT(LWFastAtan2(0, 0), kLWPi / 2);
  EXPECT_LT(LWFastAtan2(0, 0), kLWPi / 2 + 0.02);
  EXPECT_NEAR(LWFastAtan2(0, -1), kLWPi, 1e-5);
  double worstFast = 0, worstApprox = 0, worstFloat = 0;
  for (int i = 0; i < 3600; ++i) {
    // The samples run from -179.95 to 179.95, which keeps them off the axes and off the jump at
    // 180 degrees, where a tiny error would read as a full turn. The radius of 3 shows that only
    // the ratio of y to x counts.
    const double a = LWDegreesToRadians(i * 0.1 - 179.95);
    const double y = std::sin(a) * 3, x = std::cos(a) * 3;
    worstFast = std::fmax(worstFast, std::fabs(LWFastAtan2(y, x) - a));
    worstApprox = std::fmax(worstApprox, std::fabs(LWApproxAtan2(y, x) - a));
    worstFloat = std::fmax(worstFloat, std::fabs(LWFastAtan2f(float(y), float(x)) - a));
  }
  EXPECT_LT(worstFast, 0.011);
  EXPECT_LT(worstFloat, 0.011);
  EXPECT_LT(worstApprox, 0.006);
  EXPECT_NEAR(LWAngleBetweenPoints(0, 0, 0, 1, 1, 0), kLWPi / 2, 1e-12);  // x axis turned onto y axis
}

TEST(ColorMath, ClampsMapNaNToZero) {
  double v = kNaN;
  // Not-a-number fails every ordered comparison, so a plain pair of bound tests would let it
  // through.
  LWClampInPlace(&v, 0, 1);
  EXPECT_EQ(v, 0);
  v = 3;
  LWClampInPlace(&v, 2, 1);  // hi wins
  EXPECT_EQ(v, 1);
  float f = std::numeric_limits<float>::quiet_NaN();
  LWClampInPlacef(&f, 0, 1);
  EXPECT_EQ(f, 0);
  ColorRecord c = rgba(kNaN, -1, 2, kInf);
  LWClampRGBA(&c);
  expectRGB(c, 0, 0, 1);
  EXPECT_EQ(c[3], 1);
}

TEST(ColorMath, PackersRoundClampAndBin) {
  // This packer rounds to nearest: 0.5 * 255 = 127.5 gives 128, and 0.998 * 255 = 254.49 gives
  // 254.
  const double in[4] = {0.5, 1.0, 0.998, 0.0};
  uint8_t b[4];
  LWRGBAToBytes(in, b);
  EXPECT_EQ(b[0], 128);
  EXPECT_EQ(b[1], 255);
  EXPECT_EQ(b[2], 254);
  EXPECT_EQ(b[3], 0);
  // The float quantizer cuts the range into equal bins instead of rounding: 0.998 * 256 = 255.5
  // lies in the last bin and gives 255, and 0.5, on the edge between two bins, gives the lower
  // one.
  EXPECT_EQ(LWQuantizeUnitFloatToUInt8(0.998f), 255);
  EXPECT_EQ(LWQuantizeUnitFloatToUInt8(0.5f), 127);
  EXPECT_EQ(LWQuantizeUnitFloatToUInt16(1.0f), 65535);
  // Out of range and NaN: clamped or 0, never undefined.
  const double bad[4] = {kNaN, -3, 7, 1e300};
  uint16_t s[4];
  LWRGBAToShorts(bad, s);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
  EXPECT_EQ(s[2], 65535);
  EXPECT_EQ(s[3], 65535);
  LWRGBAToBytes(bad, b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[2], 255);
  EXPECT_EQ(LWQuantizeUnitFloatToUInt8(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(LWQuantizeUnitFloatToUInt16(1e30f), 65535);
  uint8_t r, g, bl;
  // A null pointer marks a channel the caller does not want; it must be skipped, not written
  // through.
  LWRGBAToBytesSeparate(&r, &g, &bl, nullptr, rgba(1, 0.5, kNaN));
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(bl, 0);
  // Red is the lowest byte and alpha the highest. One half becomes 0x7f here, not the 128 of
  // LWRGBAToBytes, so the two packers are not interchangeable.
  EXPECT_EQ(LWPackRGBAToUInt32(rgba(1, 0, 0.5, 1)), 0xff7f00ffu);
  EXPECT_EQ(LWPackRGBAToUInt32(rgba(kNaN, 2, -1, 1)), 0xff00ff00u);
  const ColorRecord u = LWMakeRGBAFromPackedBytes(0x80ff0033u);
  expectRGB(u, 0x33 / 255.0, 0, 1);
  EXPECT_EQ(u[3], 128 / 255.0);
  expectRGB(LWMakeRGBAFromShorts(65535, 0, 32768, 1), 1, 0, 32768 / 65535.0);
}

TEST(ColorMath, UnpackersDivideByTheirScale) {
  // 51 / 255 and 13107 / 65535 are both one fifth, so bytes and shorts can share an expected
  // value; only the entries near one half differ.
  const uint8_t b[4] = {0, 51, 255, 128};
  const uint16_t s[4] = {0, 13107, 65535, 32768};
  double fromBytes[4], fromShorts[4], fromInts[4], fromInts16[4];
  LWUInt8ArrayToDoubles(b, fromBytes);
  LWUInt16ArrayToDoubles(s, fromShorts);
  LWBytesToRGBA(0, 51, 255, 128, fromInts);
  LWShortsToRGBA(0, 13107, 65535, 32768, fromInts16);
  const ColorRecord made = LWMakeRGBAFromBytes(0, 51, 255, 128);
  const double expected[4] = {0, 0.2, 1, 128 / 255.0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(fromBytes[i], expected[i], 1e-15);
    EXPECT_NEAR(fromInts[i], expected[i], 1e-15);
    EXPECT_NEAR(made[i], expected[i], 1e-15);
    EXPECT_NEAR(fromShorts[i], i == 3 ? 32768 / 65535.0 : expected[i], 1e-15);
    EXPECT_NEAR(fromInts16[i], fromShorts[i], 1e-15);
  }
  uint16_t r, g, bl, a;
  // Since 65535 = 255 * 257, a byte value b becomes 257 b: 51 gives 13107.
  LWRGBAToShortsSeparate(&r, &g, &bl, &a, made);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 13107);
  EXPECT_EQ(bl, 65535);
  EXPECT_EQ(a, 32896);  // 128 / 255 of 65535
}

TEST(ColorMath, RangeFitting) {
  // Overshoots the size of rounding errors are pulled onto the bounds.
  double snap[3] = {-1e-6, 0.5, 1 + 1e-7};
  LWSnapRGBToUnitRange(snap);
  EXPECT_EQ(snap[0], 0);
  EXPECT_NEAR(snap[1], 0.5, 1e-12);
  EXPECT_EQ(snap[2], 1);
  // A channel well outside is not clamped: the whole colour turns black, and the two valid
  // channels are lost with it.
  double far[3] = {1.2, 0.5, 0.5};
  LWSnapRGBToUnitRange(far);
  expectRGB(rgba(far[0], far[1], far[2]), 0, 0, 0);
  double huge[3] = {0.5, 1e300, kNaN};
  LWSnapRGBToUnitRange(huge);
  expectRGB(rgba(huge[0], huge[1], huge[2]), 0, 0, 0);
  // The span from -0.5 to 1.5 is 2, so each channel becomes (c + 0.5) / 2. A colour already in
  // range is left as it is.
  double fit[3] = {-0.5, 0.5, 1.5};
  LWFitRGBIntoUnitRange(fit);
  expectRGB(rgba(fit[0], fit[1], fit[2]), 0, 0.5, 1);
  double keep[3] = {0.2, 0.3, 0.4};
  LWFitRGBIntoUnitRange(keep);
  expectRGB(rgba(keep[0], keep[1], keep[2]), 0.2, 0.3, 0.4);
  // Stretching has no such exception: (c - 0.2) / 0.2 spreads even an in-range colour over the
  // full range, taking 0.3 to 0.5.
  double st[3] = {0.2, 0.3, 0.4};
  LWStretchRGBToUnitRange(st);
  expectRGB(rgba(st[0], st[1], st[2]), 0, 0.5, 1, 1e-12);
}

TEST(ColorMath, TransferCurvesInvertEachOther) {
  for (double c : {0.0, 0.003, 0.04, 0.2, 0.5, 0.9, 1.0}) {
    // 0.003 and 0.04 lie on the linear toes of the sRGB and Rec. 709 decoders, the values from 0.2
    // up on their power parts. The array functions work in place, so v holds linear light between
    // the two calls.
    double v[3] = {c, c, c};
    LWSRGBDecodeRGB(v);
    LWSRGBEncodeRGB(v);
    EXPECT_NEAR(v[0], c, 1e-9);
    EXPECT_NEAR(LWRec709EncodeComponent(LWRec709DecodeComponent(c)), c, 1e-6);
    EXPECT_NEAR(LWLuminanceFromLightness(LWLightnessFromLuminance(c, 1.0)), c, 2e-6);
  }
  EXPECT_NEAR(LWLightnessFromLuminance(0.18, 1.0), 0.494961, 1e-6);  // CIE L* of 18% grey, /100
  EXPECT_NEAR(LWLuminance709(1, 1, 1), 1.0, 1e-6);
  EXPECT_NEAR(LWLumaSMPTE240(1, 1, 1), 1.0, 2e-4);  // its weights sum to 1.0001
  double rec709[3] = {0.01, 0.5, 1.0};
  LWRec709EncodeRGB(rec709);
  EXPECT_NEAR(rec709[0], 0.045, 1e-12);  // the linear toe, 4.5 c
  EXPECT_NEAR(rec709[1], 1.099 * std::pow(0.5, 0.45) - 0.099, 1e-12);
  LWRec709DecodeRGB(rec709);
  EXPECT_NEAR(rec709[1], 0.5, 1e-6);
  double g3[3] = {0.25, 0.5, 1};
  // The inputs and their squares have exact binary values, so plain equality can be asked for.
  LWPowGamma3(g3, 2.0);
  EXPECT_EQ(g3[0], 0.0625);
  LWPowInverseGamma3(g3, 2.0);
  EXPECT_EQ(g3[0], 0.25);
  EXPECT_EQ(LWPowGamma(0.5, 2.0), 0.25);
  EXPECT_EQ(LWPowInverseGamma(0.25, 2.0), 0.5);
  EXPECT_NEAR(LWLumaNTSC(1, 1, 1), 1.0, 1e-12);
  ColorRecord c = rgba(0.25, 0.5, 1.0, 0.5);
  LWPremultiplyRGBA(&c);
  expectRGB(c, 0.125, 0.25, 0.5);
  LWUnpremultiplyRGBA(&c);
  expectRGB(c, 0.25, 0.5, 1.0);
  ColorRecord clear = rgba(0.1, 0.2, 0.3, 0.0);
  // With alpha 0 there is nothing to divide by, so the colour channels stay unchanged.
  LWUnpremultiplyRGBA(&clear);
  expectRGB(clear, 0.1, 0.2, 0.3);
  // This relies on the calls above having brought c back to 0.25, 0.5, 1.0.
  LWPowInverseGammaRGB(&c, 2.0);
  expectRGB(c, 0.5, std::sqrt(0.5), 1.0);
}

TEST(DeviceColorModels, HueFromRGB) {
  // Hue is in turns. Pure red comes out as 1.0, whereas a grey, which has no hue, gets 0. Red with
  // half blue sits half a sector before red: 1 - 0.5 / 6 = 11 / 12.
  struct Case { double r, g, b, h, s, v; } cases[] = {
      {1, 0, 0, 1.0, 1, 1},         {0, 1, 0, 1.0 / 3, 1, 1}, {1, 1, 0, 1.0 / 6, 1, 1},
      {1, 0, 0.5, 11.0 / 12, 1, 1}, {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 1, 2.0 / 3, 1, 1},
  };
  for (const Case& c : cases) {
    const ColorRecord hsb = LWRGBToHSB(rgba(c.r, c.g, c.b, 0.25));
    EXPECT_NEAR(hsb[0], c.h, 1e-12) << c.r << c.g << c.b;
    EXPECT_NEAR(hsb[1], c.s, 1e-12);
    EXPECT_NEAR(hsb[2], c.v, 1e-12);
    EXPECT_EQ(hsb[3], 0.25);
    EXPECT_NEAR(LWRGBToHCL(rgba(c.r, c.g, c.b)).hue, c.h, 1e-12);
    EXPECT_NEAR(LWHSBSaturationOfRGB(rgba(c.r, c.g, c.b)), c.s, 1e-12);
  }
  // Lightness is (0.6 + 0.4) / 2 = 0.5 and the HSL saturation 0.2 / (0.6 + 0.4) = 0.2; the HSB
  // saturation of this colour would be 0.2 / 0.6.
  const ColorRecord hsl = LWRGBToHSL(rgba(0.6, 0.4, 0.4));
  EXPECT_NEAR(hsl[1], 0.2, 1e-12);
  EXPECT_NEAR(hsl[2], 0.5, 1e-12);
  EXPECT_NEAR(LWHSLSaturationOfRGB(rgba(0.6, 0.4, 0.4)), 0.2, 1e-12);
}

TEST(DeviceColorModels, HueToRGBKeepsRedRed) {
  // 1.0 and hues a hair below 0 (which reduce to 1.0) are red, not the black of the
  // not-a-number sector.
  for (double h : {1.0, 0.0, -std::ldexp(1.0, -54), -1e-300, 2.0, -3.0}) {
    // Adding 1 to -2^-54 rounds to exactly 1.0 in a double, and six times that is sector 6, one
    // past the last of the sectors 0 to 5.
    expectRGB(LWHSBToRGB(rgba(h, 1, 1)), 1, 0, 0);
    expectRGB(LWHSLToRGB(rgba(h, 1, 0.5)), 1, 0, 0);
  }
  // A hue of -0.25 wraps to 0.75, halfway through sector 4, where green is 0 and blue is full.
  expectRGB(LWHSBToRGB(rgba(-0.25, 1, 1)), LWHSBToRGB(rgba(0.75, 1, 1))[0], 0, 1);
  expectRGB(LWHSBToRGB(rgba(kNaN, 1, 1)), 0, 0, 0);
  expectRGB(LWHSBToRGB(rgba(kInf, 1, 1)), 0, 0, 0);
}

TEST(DeviceColorModels, RoundTrips) {
  for (double r = 0; r <= 1.0; r += 0.125)
    for (double g = 0; g <= 1.0; g += 0.25)
      for (double b = 0; b <= 1.0; b += 0.375) {
        // The steps are exact in binary, so the counters do not drift. Black and the grey at 0.75
        // are on the grid, which covers colours without a hue.
        expectRGB(LWHSBToRGB(LWRGBToHSB(rgba(r, g, b))), r, g, b, 1e-12);
        expectRGB(LWHSLToRGB(LWRGBToHSL(rgba(r, g, b))), r, g, b, 1e-12);
        expectRGB(LWHCLToRGB(LWRGBToHCL(rgba(r, g, b))), r, g, b, 1e-12);
      }
}

TEST(DeviceColorModels, HCLKeepsLumaInsideTheGamut) {
  // Pure yellow has luma 0.212671 + 0.71516 = 0.927831. Red and green are already full, so the
  // missing 0.022169 has to come from blue, about 0.307 of it.
  const ColorRecord bright = LWHCLToRGB(HCLColorRecord{1.0 / 6, 1, 0.95, 1, 0});
  EXPECT_NEAR(bright[0], 1, 1e-12);
  EXPECT_NEAR(bright[1], 1, 1e-12);
  EXPECT_NEAR(bright[2], (0.95 - 0.212671 - 0.71516) / 0.072169, 1e-9);
  // Below yellow's own luma the colour is only scaled down: 0.5 / 0.927831 is about 0.539 in red
  // and green.
  const ColorRecord dim = LWHCLToRGB(HCLColorRecord{1.0 / 6, 1, 0.5, 1, 0});
  const double k = 0.5 / (0.212671 + 0.71516);
  expectRGB(dim, k, k, 0, 1e-12);
  for (double h = 0; h < 1; h += 0.07)
    for (double C = 0; C <= 1; C += 0.2)
      for (double Y = 0.05; Y <= 1; Y += 0.15) {
        const ColorRecord c = LWHCLToRGB(HCLColorRecord{h, C, Y, 1, 0});
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(c[i] >= -1e-12 && c[i] <= 1 + 1e-12) << h << " " << C << " " << Y;
        // Staying in range must not be bought by changing the luma: it has to come back as Y at
        // each chroma.
        EXPECT_NEAR(LWLuminance709(c[0], c[1], c[2]), Y, 1e-9);
      }
}

TEST(DeviceColorModels, Interpolation) {
  const ColorRecord a = rgba(0.2, 0.6, 0.1, 1), b = rgba(0.7, 0.4, 0.9, 0);
  // The path through grey is 0.6 + 0.4 = 1 of saturation long. At t = 0.3, 0.3 is used up and 0.3
  // is left on the first hue; brightness moves in a straight line, 0.1 + 0.3 * 0.8 = 0.34.
  ColorRecord m = LWInterpolateHSB(0, a, b, 0.3);
  EXPECT_NEAR(m[1], 0.3, 1e-12);
  EXPECT_EQ(m[0], 0.2);
  EXPECT_NEAR(m[2], 0.34, 1e-12);
  EXPECT_NEAR(m[3], 0.7, 1e-12);
  // At t = 0.8 the path has passed grey by 0.8 - 0.6 = 0.2, so the hue is now that of the second
  // colour.
  m = LWInterpolateHSL(0, a, b, 0.8);
  EXPECT_NEAR(m[1], 0.2, 1e-12);
  EXPECT_EQ(m[0], 0.7);
  // The short way from 0.9 to 0.1 crosses the end of the circle, and the midpoint is reported as
  // 1.0, not reduced to 0.
  m = LWInterpolateHSB(2, rgba(0.9, 1, 1), rgba(0.1, 1, 1), 0.5);
  EXPECT_NEAR(m[0], 1.0, 1e-12);
  m = LWInterpolateHSB(1, rgba(0.0, 1, 1), rgba(0.5, 1, 1), 0.5);  // complementary: through grey
  EXPECT_NEAR(m[1], 0, 1e-12);
  // With equal saturations the midpoint of the chord bisects the angle, so the hue is near the
  // plain mean.
  m = LWInterpolateHSB(1, rgba(0.1, 1, 1), rgba(0.2, 1, 1), 0.5);
  EXPECT_NEAR(m[0], 0.15, 0.003);
  const HCLColorRecord h = LWInterpolateHCL(2, HCLColorRecord{0.9, 0.5, 0.2, 1, 0}, HCLColorRecord{0.1, 0.7, 0.4, 1, 0}, 0.5);
  EXPECT_NEAR(h.hue, 1.0, 1e-12);
  EXPECT_NEAR(h.chroma, 0.6, 1e-12);
  EXPECT_NEAR(h.luma, 0.3, 1e-12);
}

}  // namespace
