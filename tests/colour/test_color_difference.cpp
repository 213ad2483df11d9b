// Tests of the colour differences against published data: the CIEDE2000 pairs of Sharma, Wu and
// Dalal (2005) and, for CIE94 and CMC, values computed independently with python-colormath 3.0.
#include "LWColorDifference.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

ColorRecord lab(double L, double a, double b) { return ColorRecord{{L, a, b, 1.0}}; }

ColorRecord labToLCh(ColorRecord c) {
  return ColorRecord{{c.c[0], std::hypot(c.c[1], c.c[2]), std::atan2(c.c[2], c.c[1]), c.c[3]}};
}

struct Pair {
  ColorRecord a, b;
  double expected;
};

TEST(ColorDifference, CIEDE2000MatchesSharmaWuDalal) {
  const Pair pairs[] = {
      {lab(50, 2.6772, -79.7751), lab(50, 0, -82.7485), 2.0425},           // pair 1
      {lab(50, 3.1571, -77.2803), lab(50, 0, -82.7485), 2.8615},           // pair 2
      {lab(50, 0, 0), lab(50, -1, 2), 2.3669},                             // pair 7
      {lab(50, 2.49, -0.001), lab(50, -2.49, 0.0009), 7.1792},             // pair 13: mean hue wraps
      {lab(50, 2.49, -0.001), lab(50, -2.49, 0.0011), 7.2195},             // pair 15
      {lab(50, 2.5, 0), lab(73, 25, -18), 27.1492},                        // pair 17
      {lab(60.2574, -34.0099, 36.2677), lab(60.4626, -34.1751, 39.4387), 1.2644},  // pair 25
  };
  for (const Pair& p : pairs) {
    EXPECT_NEAR(LWDeltaE2000(p.a, p.b), p.expected, 5e-5) << p.expected;
    EXPECT_NEAR(LWDeltaE2000(p.b, p.a), p.expected, 5e-5) << "symmetric " << p.expected;
  }
  EXPECT_EQ(LWDeltaE2000(lab(40, 20, -30), lab(40, 20, -30)), 0.0);
}

TEST(ColorDifference, CIE94GraphicArtsAndTextiles) {
  const struct {
    ColorRecord a, b;
    double graphic, textiles;
  } cases[] = {
      {lab(50, 2.6772, -79.7751), lab(50, 0, -82.7485), 1.3950, 1.4230},
      {lab(50, 2.5, 0), lab(73, 25, -18), 34.6892, 28.2503},
      {lab(60.2574, -34.0099, 36.2677), lab(60.4626, -34.1751, 39.4387), 1.3910, 1.3897},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(LWDeltaE94(false, c.a, c.b), c.graphic, 5e-5);
    EXPECT_NEAR(LWDeltaE94(true, c.a, c.b), c.textiles, 5e-5);
  }
  // Textiles weigh a pure lightness difference half as much.
  EXPECT_DOUBLE_EQ(LWDeltaE94(false, lab(50, 0, 0), lab(60, 0, 0)), 10.0);
  EXPECT_DOUBLE_EQ(LWDeltaE94(true, lab(50, 0, 0), lab(60, 0, 0)), 5.0);
}

TEST(ColorDifference, CMCAndItsLChForm) {
  const struct {
    ColorRecord a, b;
    double cmc21, cmc11;
  } cases[] = {
      {lab(50, 2.6772, -79.7751), lab(50, 0, -82.7485), 1.7387, 1.7387},
      {lab(50, 2.5, 0), lab(73, 25, -18), 37.9233, 42.1088},
      {lab(60.2574, -34.0099, 36.2677), lab(60.4626, -34.1751, 39.4387), 1.4205, 1.4282},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(LWDeltaECMC(c.a, c.b, 2, 1), c.cmc21, 5e-5);
    EXPECT_NEAR(LWDeltaECMC(c.a, c.b, 1, 1), c.cmc11, 5e-5);
    EXPECT_NEAR(LWDeltaECMCFromLCh(labToLCh(c.a), labToLCh(c.b), 2, 1), c.cmc21, 5e-5);
  }
  // A grey reference: its hue is taken as 0 and nothing becomes not-a-number.
  const double grey = LWDeltaECMC(lab(50, 0, 0), lab(50, -1, 2), 2, 1);
  EXPECT_TRUE(std::isfinite(grey));
  EXPECT_NEAR(grey, 3.5048, 5e-5);
}

TEST(ColorDifference, SimpleTerms) {
  const ColorRecord a = lab(50, 2.5, 0), b = lab(73, 25, -18);
  EXPECT_NEAR(LWDeltaE76(a, b), std::sqrt(23.0 * 23 + 22.5 * 22.5 + 18.0 * 18), 1e-12);
  EXPECT_DOUBLE_EQ(LWDeltaL(a, b), 23.0);
  EXPECT_NEAR(LWDeltaC(a, b), std::hypot(25.0, 18.0) - 2.5, 1e-12);
  // Lightness plays no part in the chroma distance.
  EXPECT_DOUBLE_EQ(LWChromaDistance(lab(10, 1, 1), lab(90, 4, 5)), 5.0);
  // Same hue, different chroma: the hue difference is 0, never not-a-number.
  for (double k : {2.0, 3.0, 7.0, 1e6}) {
    const double dH = LWDeltaH(lab(50, 0.1, 0.3), lab(50, 0.1 * k, 0.3 * k));
    EXPECT_FALSE(std::isnan(dH));
    EXPECT_NEAR(dH, 0.0, 1e-6 * k);
  }
  EXPECT_NEAR(LWDeltaH(lab(50, 10, 0), lab(50, 0, 10)), std::sqrt(200.0), 1e-12);
}

}  // namespace
