// Selection weights, normalisation and the per-colour adjustment of the four colour models,
// checked against the values the ranges and modifiers define.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HueShiftParameters.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWHueShiftSelection.h"

namespace {

// Passes single colours to the shift functions and compares the returned weight, and the colour
// left in the record, with values worked out by hand from the bounds. The usual path is to start
// from allSelected, change the fields under test while they are still in turns and 0..1,
// normalise, and then shift. The model number has to match the function called: 0 and 1 go with
// the LCh shift, 2 with HCL, 3 with HSB and 4 with HSL. The shift functions' last argument decides
// whether the colour is rewritten or only weighed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Everything selected, no modifier, identity curve; bounds in turns and 0..1 as the caller gives them.
HueShiftParameters allSelected(uint64_t model) {
  HueShiftParameters p;
  p.colorSpaceModel = model;
  // Each falloff equals its bound, so there is no ramp and a colour inside weighs exactly 1. Tests
  // built on this set can therefore compare weights with EXPECT_EQ.
  p.hueLowerFalloff = 0.0, p.hueLower = 0.0, p.hueUpper = 1.0, p.hueUpperFalloff = 1.0;
  p.satLowerFalloff = 0.0, p.satLower = 0.0, p.satUpper = 1.0, p.satUpperFalloff = 1.0;
  p.briLowerFalloff = 0.0, p.briLower = 0.0, p.briUpper = 1.0, p.briUpperFalloff = 1.0;
  return p;
}

// Works on a copy, so the caller's set stays in turns and 0..1. A loop can change one field and
// normalise afresh instead of converting converted values again.
HueShiftParameters normalized(HueShiftParameters p) {
  LWNormalizeHueShiftParameters(&p);
  return p;
}

// The colour is passed by value and apply is false, so only the weight comes out.
double hsbWeight(ColorRecord c, const HueShiftParameters& p) { return LWShiftHSBColor(&c, &p, false); }

}  // namespace

TEST(HueShiftNormalize, HueRangeAcrossZeroBecomesIncreasingRun) {
  HueShiftParameters p = allSelected(3);
  p.hueLowerFalloff = 34.0 / 36, p.hueLower = 35.0 / 36, p.hueUpper = 1.0 / 36, p.hueUpperFalloff = 2.0 / 36;
  LWNormalizeHueShiftParameters(&p);
  EXPECT_DOUBLE_EQ(p.hueLowerFalloff, 34.0 / 36);
  EXPECT_DOUBLE_EQ(p.hueLower, 35.0 / 36);
  // The upper bound 1/36 lies below the lower bound 35/36, so it gains one turn: 1/36 + 1 = 37/36.
  // The four bounds then rise, and a hue of 1/72 is tested as 73/72, between 70/72 and 74/72.
  EXPECT_DOUBLE_EQ(p.hueUpper, 37.0 / 36);
  EXPECT_DOUBLE_EQ(p.hueUpperFalloff, 38.0 / 36);
  // A colour at 5 degrees is moved by one turn into the range.
  EXPECT_EQ(hsbWeight(ColorRecord{{1.0 / 72, 0.5, 0.5, 1.0}}, p), 1.0);
}

TEST(HueShiftNormalize, SaturationAndBrightnessBoundsPutInOrder) {
  HueShiftParameters p = allSelected(3);
  p.satLowerFalloff = 0.5, p.satLower = 0.6, p.satUpper = 0.4, p.satUpperFalloff = 0.5;
  p.briLowerFalloff = 0.7, p.briLower = 0.2, p.briUpper = 0.6, p.briUpperFalloff = 0.9;
  LWNormalizeHueShiftParameters(&p);
  // Each bound is raised to at least the one before it: after 0.5 and 0.6, the 0.4 and the last
  // 0.5 both become 0.6.
  EXPECT_EQ((std::array{p.satLowerFalloff, p.satLower, p.satUpper, p.satUpperFalloff}),
            (std::array{0.5, 0.6, 0.6, 0.6}));
  // A high lower falloff wins over the bounds after it: 0.7 lifts 0.2 and 0.6 to 0.7, while 0.9 is
  // already above and stays.
  EXPECT_EQ((std::array{p.briLowerFalloff, p.briLower, p.briUpper, p.briUpperFalloff}),
            (std::array{0.7, 0.7, 0.7, 0.9}));
}

TEST(HueShiftNormalize, LChModelsTakeRadiansAndLightness) {
  for (uint64_t model : {0u, 1u}) {
    HueShiftParameters p = allSelected(model);
    p.targetHue = 0.25;
    p.briUpper = 0.5;
    LWNormalizeHueShiftParameters(&p);
    // In the LCh models a hue is in radians, so a quarter turn becomes pi / 2, and lightness runs
    // to 100, so 0.5 becomes 50.
    EXPECT_DOUBLE_EQ(p.targetHue, kLWPi / 2);
    EXPECT_DOUBLE_EQ(p.hueUpper, kLWTwoPi);
    EXPECT_DOUBLE_EQ(p.briUpper, 50.0);
    EXPECT_DOUBLE_EQ(p.briUpperFalloff, 100.0);
  }
}

// The weight cases: hue bounds 0.2 / 0.3 .. 0.5 / 0.6 turns, saturation 0.2 / 0.4 .. 0.8 / 0.8,
// brightness 0.1 / 0.1 .. 0.9 / 1.0 (HSB).
TEST(HueShiftWeight, BoundsFalloffsAndRamps) {
  HueShiftParameters p = allSelected(3);
  p.hueLowerFalloff = 0.2, p.hueLower = 0.3, p.hueUpper = 0.5, p.hueUpperFalloff = 0.6;
  // The upper falloff equals its bound, which leaves a ramp of no width. The bound itself must
  // still count as inside, and anything past it weighs 0.
  p.satLowerFalloff = 0.2, p.satLower = 0.4, p.satUpper = 0.8, p.satUpperFalloff = 0.8;
  p.briLowerFalloff = 0.1, p.briLower = 0.1, p.briUpper = 0.9, p.briUpperFalloff = 1.0;
  p = normalized(p);
  struct Case {
    const char* what;
    ColorRecord c;
    double weight;
  };
  // A ramp's weight is the distance from the falloff divided by the ramp's width: hue 0.25 gives
  // (0.25 - 0.2) / (0.3 - 0.2) = 0.5, and saturation 0.3 gives (0.3 - 0.2) / (0.4 - 0.2) = 0.5.
  // Together they give 0.25. Hues 1.4 and -1.6 both come to 0.4 after whole turns are taken off or
  // added.
  const Case cases[] = {
      {"inside", {{0.4, 0.6, 0.5, 1.0}}, 1.0},
      {"alpha 0", {{0.4, 0.6, 0.5, 0.0}}, 0.0},
      {"on the lower hue bound", {{0.3, 0.6, 0.5, 1.0}}, 1.0},
      {"on the upper hue bound", {{0.5, 0.6, 0.5, 1.0}}, 1.0},
      {"on the lower hue falloff", {{0.2, 0.6, 0.5, 1.0}}, 0.0},
      {"on the upper hue falloff", {{0.6, 0.6, 0.5, 1.0}}, 0.0},
      {"middle of the lower hue ramp", {{0.25, 0.6, 0.5, 1.0}}, 0.5},
      {"middle of the upper hue ramp", {{0.55, 0.6, 0.5, 1.0}}, 0.5},
      {"hue one turn up", {{1.4, 0.6, 0.5, 1.0}}, 1.0},
      {"hue two turns down", {{-1.6, 0.6, 0.5, 1.0}}, 1.0},
      {"middle of the saturation ramp", {{0.4, 0.3, 0.5, 1.0}}, 0.5},
      {"saturation on a falloff equal to its bound", {{0.4, 0.8, 0.5, 1.0}}, 1.0},
      {"saturation past a falloff equal to its bound", {{0.4, 0.81, 0.5, 1.0}}, 0.0},
      {"brightness on a falloff equal to its bound", {{0.4, 0.6, 0.1, 1.0}}, 1.0},
      {"brightness below a falloff equal to its bound", {{0.4, 0.6, 0.099, 1.0}}, 0.0},
      {"two ramps multiply", {{0.25, 0.3, 0.5, 1.0}}, 0.25},
      {"NaN hue", {{kNaN, 0.6, 0.5, 1.0}}, 0.0},
  };
  for (const Case& k : cases) EXPECT_NEAR(hsbWeight(k.c, p), k.weight, 1e-12) << k.what;
}

TEST(HueShiftWeight, LChChromaCutAndAlpha) {
  const HueShiftParameters p = normalized(allSelected(0));
  struct Case {
    ColorRecord c;
    bool selected;
  };
  // The records hold lightness, chroma, hue and alpha. The chroma cut lies between 0.009 and
  // 0.011, and alpha 0 deselects whatever the chroma. The hue of -2 radians is below the range
  // 0..2 pi, and one turn brings it to about 4.28.
  const Case cases[] = {
      {{{50.0, 0.009, 1.0, 1.0}}, false},
      {{{50.0, 0.011, 1.0, 1.0}}, true},
      {{{50.0, 30.0, 1.0, 0.0}}, false},
      {{{50.0, 30.0, -2.0, 1.0}}, true},
  };
  for (const Case& k : cases) {
    ColorRecord c = k.c;
    EXPECT_EQ(LWShiftLChColor(&c, &p, false) > 0.0, k.selected) << k.c.c[1];
  }
  // HCL, HSB and HSL have no chroma cut.
  HCLColorRecord grey{0.5, 0.0, 0.5, 1.0, 0.0};
  const HueShiftParameters hcl = normalized(allSelected(2));
  EXPECT_EQ(LWShiftHCLColor(&grey, &hcl, false), 1.0);
  ColorRecord hsl{{0.5, 0.0, 0.5, 1.0}};
  const HueShiftParameters hslp = normalized(allSelected(4));
  EXPECT_EQ(LWShiftHSLColor(&hsl, &hslp, false), 1.0);
}

TEST(HueShiftWeight, UnusableParametersSelectNothingAndEnd) {
  const ColorRecord colour{{0.4, 0.6, 0.5, 1.0}};
  // Not all of these are bounds: targetHue, imageGamma and targetBriModifier do not describe a
  // range, yet a bad value in one of them must also bring the weight to 0.
  double HueShiftParameters::*fields[] = {&HueShiftParameters::hueLowerFalloff, &HueShiftParameters::hueUpper,
                                          &HueShiftParameters::satLower, &HueShiftParameters::briUpperFalloff,
                                          &HueShiftParameters::targetHue, &HueShiftParameters::imageGamma,
                                          &HueShiftParameters::targetBriModifier};
  for (auto field : fields) {
    for (double bad : {kNaN, kInf, -kInf}) {
      HueShiftParameters p = allSelected(3);
      // The bad value goes in before normalising, so it must still deselect after the bounds have
      // been ordered and moved by turns. With the field intact this colour weighs 1.
      p.*field = bad;
      p = normalized(p);
      EXPECT_EQ(hsbWeight(colour, p), 0.0);
    }
  }
  HueShiftParameters curve = allSelected(3);
  curve.brightnessCurve[4] = kNaN;
  EXPECT_EQ(hsbWeight(colour, normalized(curve)), 0.0);
  // Huge bounds and hues end at once (the hue is moved in closed form).
  for (double huge : {1e300, -1e300, 1e18}) {
    HueShiftParameters p = allSelected(3);
    // These parameters go to the shift without normalising, and with apply true. Stepping by
    // single turns would never finish, since adding 1 to 1e18 leaves a double unchanged. Whether
    // the colour is selected is left open; only a weight in 0..1 and finite components are
    // required.
    p.hueLowerFalloff = -huge, p.hueLower = -huge;
    ColorRecord far{{huge, 0.6, 0.5, 1.0}};
    const double w = LWShiftHSBColor(&far, &p, true);
    EXPECT_TRUE(w >= 0.0 && w <= 1.0);
    for (double v : far.c) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(HueShiftWeight, ApplyFalseLeavesTheColour) {
  HueShiftParameters p = normalized(allSelected(3));
  // HSB hues stay in turns after normalising, so the target can be set directly here. Both values
  // would visibly change the colour if it were written.
  p.targetHue = 0.9, p.targetSatModifier = 0.5;
  ColorRecord c{{0.4, 0.6, 0.5, 1.0}};
  EXPECT_EQ(LWShiftHSBColor(&c, &p, false), 1.0);
  EXPECT_EQ(c.c[0], 0.4);
  EXPECT_EQ(c.c[1], 0.6);
}

// Both modifiers 0 and the identity curve: a fully selected colour keeps its saturation and
// brightness in every model, and all of it when the target is its own hue.
TEST(HueShiftAdjust, IdentityInEveryModel) {
  // The LCh models are left to the next test, because there the chroma also depends on how far the
  // gamut reaches at each hue.
  for (uint64_t model : {2u, 3u, 4u}) {
    for (double hue : {0.1, 0.45, 0.8}) {
      HueShiftParameters p = allSelected(model);
      p.targetHue = hue;
      p = normalized(p);
      if (model == 2) {
        HCLColorRecord c{hue, 0.4, 0.6, 1.0, 0.5};
        EXPECT_EQ(LWShiftHCLColor(&c, &p, true), 1.0);
        EXPECT_NEAR(c.hue, hue, 1e-12);
        EXPECT_NEAR(c.chroma, 0.4, 1e-12);
        EXPECT_NEAR(c.luma, 0.6, 1e-12);
      } else {
        ColorRecord c{{hue, 0.4, 0.6, 0.8}};
        EXPECT_EQ(model == 3 ? LWShiftHSBColor(&c, &p, true) : LWShiftHSLColor(&c, &p, true), 1.0);
        EXPECT_NEAR(c.c[0], hue, 1e-12);
        EXPECT_NEAR(c.c[1], 0.4, 1e-12);
        EXPECT_NEAR(c.c[2], 0.6, 1e-12);
        // Alpha is compared exactly, since the shift must pass it through without any arithmetic.
        EXPECT_EQ(c.c[3], 0.8);
      }
    }
  }
}

TEST(HueShiftAdjust, IdentityInLChKeepsThePlaceInTheGamut) {
  const auto gamut = LWColorGamut::makeDefault();
  ASSERT_TRUE(gamut);
  for (uint64_t model : {0u, 1u}) {
    HueShiftParameters p = allSelected(model);
    p.colorGamut = gamut.get();
    // From a hue near red to one near blue and back.
    for (double fromTurns : {0.03, 0.72}) {
      for (double toTurns : {0.72, 0.03}) {
        p.targetHue = toTurns;
        // p keeps its target in turns for the next round; n holds the same target in radians,
        // which is the unit the gamut calls below need.
        const HueShiftParameters n = normalized(p);
        const double h = LWTurnsToRadians(fromTurns), L = 40.0;
        // Half of the largest chroma at this hue and lightness puts the colour midway between grey
        // and the gamut's edge.
        const double C = 0.5 * gamut->chromaForHue(h, L);
        ColorRecord c{{L, C, h, 1.0}};
        EXPECT_EQ(LWShiftLChColor(&c, &n, true), 1.0);
        const double cmaxNew = gamut->chromaForHue(n.targetHue, L);
        const double cold = gamut->chromaForHue(h, L);
        EXPECT_NEAR(c.c[0], L, 1e-9);
        // Chroma shrinks in proportion when the target hue has less room, and is never stretched
        // when it has more. With limits of 100 and 60, a chroma of 50 becomes 30; going from 60 to
        // 100, a chroma of 30 stays 30.
        EXPECT_NEAR(c.c[1], cmaxNew < cold ? C * cmaxNew / cold : C, 1e-9);
        EXPECT_NEAR(c.c[2], n.targetHue, 1e-12);
      }
    }
  }
}

TEST(HueShiftAdjust, ModifierMinusOneGivesGreyOnTheOldHue) {
  HueShiftParameters p = allSelected(3);
  p.targetHue = 0.9, p.targetSatModifier = -1.0;
  p = normalized(p);
  ColorRecord c{{0.6, 0.7, 0.5, 1.0}};
  EXPECT_EQ(LWShiftHSBColor(&c, &p, true), 1.0);
  EXPECT_EQ(c.c[1], 0.0);
  // A modifier of exactly -1 is a case of its own: the hue stays at 0.6 and does not go to the
  // target 0.9, so a later blend has a meaningful hue to start from.
  EXPECT_EQ(c.c[0], 0.6);
  // -0.999 only scales the saturation by 1 - 0.999 w.
  p.targetSatModifier = -0.999;
  ColorRecord d{{0.6, 0.5, 0.5, 1.0}};
  LWShiftHSBColor(&d, &p, true);
  // At weight 1 the factor is 1 - 0.999 = 0.001, so 0.5 becomes 0.0005. Some colour is left, so
  // the hue does move to the target.
  EXPECT_NEAR(d.c[1], 0.5 * 0.001, 1e-12);
  EXPECT_EQ(d.c[0], 0.9);
}

// A partly selected colour desaturated with blendToFalloffHues blends from its own hue, not red.
TEST(HueShiftAdjust, FullDesaturationBlendsWithoutColourCast) {
  HueShiftParameters p = allSelected(3);
  p.satLowerFalloff = 0.0, p.satLower = 1.0;  // weight = saturation
  p.targetHue = 0.3, p.targetSatModifier = -1.0, p.blendToFalloffHues = true;
  for (bool preserve : {false, true}) {
    p.preserveHue = preserve;
    const HueShiftParameters n = normalized(p);
    ColorRecord c{{0.6, 0.5, 0.5, 1.0}};
    EXPECT_EQ(LWShiftHSBColor(&c, &n, true), 0.5);
    // A hue one turn away is the same colour, so the result is wrapped before it is compared.
    EXPECT_NEAR(LWWrapIntoRange(c.c[0], 0.0, 1.0), 0.6, 0.02) << preserve;
    EXPECT_LT(c.c[1], 0.5);
  }
  // The same in LCh, where the colour's hue is 4 radians.
  HueShiftParameters q = allSelected(0);
  q.briLowerFalloff = 0.0, q.briLower = 1.0;  // weight = L / 100
  q.targetHue = 0.1, q.targetSatModifier = -1.0, q.blendToFalloffHues = true, q.preserveHue = true;
  q = normalized(q);
  ColorRecord lch{{50.0, 40.0, 4.0, 1.0}};
  // Normalising turns the ramp 0..1 into 0..100, so a lightness of 50 weighs 0.5.
  EXPECT_EQ(LWShiftLChColor(&lch, &q, true), 0.5);
  EXPECT_NEAR(lch.c[2], 4.0, 1e-12);
}

TEST(HueShiftAdjust, HalfWeightWithPreserveHueKeepsOneOfTheHues) {
  HueShiftParameters p = allSelected(3);
  p.satLowerFalloff = 0.0, p.satLower = 1.0;
  p.targetHue = 0.7, p.preserveHue = true, p.targetSatModifier = 0.3;
  p = normalized(p);
  for (double s : {0.3, 0.5, 0.7}) {
    ColorRecord c{{0.3, s, 0.5, 1.0}};
    const double w = LWShiftHSBColor(&c, &p, true);
    EXPECT_NEAR(w, s, 1e-12);
    // With preserveHue the result must be exactly the old or the target hue, never a mixture such
    // as 0.5 for a half-selected colour. Which of the two is left open.
    EXPECT_TRUE(c.c[0] == 0.3 || c.c[0] == 0.7) << c.c[0];
  }
}

TEST(HueShiftAdjust, EveryResultIsFiniteAndInRange) {
  struct Case {
    double briModifier, satModifier, gamma, curveValue;
  };
  // The curve values -3 and 7 lie outside 0..1 and the gamma of 1e-6 is extreme, so powers and
  // products can leave the valid range unless they are limited.
  const Case cases[] = {{0.8, 0.0, 0.4545, 0.5}, {-0.8, 0.0, 0.4545, 0.5}, {0.0, 0.0, 1e-6, -3.0},
                        {0.0, 1.0, 0.4545, 7.0}, {1.0, -1.0, 2.0, 0.5}};
  for (const Case& k : cases) {
    for (uint64_t model : {0u, 2u, 3u}) {
      HueShiftParameters p = allSelected(model);
      p.briUpperFalloff = 1.2;  // admits lightness just over 100
      p.targetBriModifier = k.briModifier, p.targetSatModifier = k.satModifier, p.imageGamma = k.gamma;
      p.chromaFactor = kInf;
      for (double& v : p.brightnessCurve) v = k.curveValue;
      p = normalized(p);
      if (model == 0) {
        // This lightness falls on the ramp from 100 to 120, so its weight is just under 1. With an
        // upper falloff of 1.0 it would be unselected and the adjustment would not be reached. The
        // result must still end within 0..100.
        ColorRecord c{{100.0000001, 20.0, 1.0, 1.0}};
        EXPECT_GT(LWShiftLChColor(&c, &p, true), 0.0);
        for (double v : c.c) EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(c.c[0] >= 0.0 && c.c[0] <= 100.0);
      } else if (model == 2) {
        HCLColorRecord c{0.2, 0.3, 1.0, 1.0, 0.4};
        LWShiftHCLColor(&c, &p, true);
        for (double v : {c.hue, c.chroma, c.luma}) EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(c.luma >= 0.0 && c.luma <= 1.0);
      } else {
        ColorRecord c{{0.2, 0.3, 1.0, 1.0}};
        LWShiftHSBColor(&c, &p, true);
        for (double v : c.c) EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(c.c[2] >= 0.0 && c.c[2] <= 1.0);
      }
    }
  }
}

TEST(HueShiftAdjust, InfiniteChromaFactorTakesTheGamutsEdge) {
  const auto gamut = LWColorGamut::makeDefault();
  ASSERT_TRUE(gamut);
  HueShiftParameters p = allSelected(0);
  p.colorGamut = gamut.get();
  // Unlike a NaN in targetHue, a NaN chromaFactor does not deselect the colour: the weight stays 1
  // and the chroma goes to the largest the gamut holds at the target hue and lightness 60.
  p.targetHue = 0.5, p.targetSatModifier = 0.2, p.chromaFactor = kNaN;
  p = normalized(p);
  ColorRecord c{{60.0, 10.0, 1.0, 1.0}};
  EXPECT_EQ(LWShiftLChColor(&c, &p, true), 1.0);
  EXPECT_NEAR(c.c[1], gamut->chromaForHue(kLWPi, 60.0), 1e-9);
}

TEST(HueShiftBlend, EndsExactAndLinearBetween) {
  const ColorRecord a{{0.0, 1.0, 0.5, 1.0}}, b{{1.0, 0.0, 0.25, 0.0}};
  ColorRecord out;
  LWBlendColorRecords(&out, &a, &b, 0.0);
  EXPECT_EQ(out.c[1], 1.0);
  LWBlendColorRecords(&out, &a, &b, 1.0);
  EXPECT_EQ(out.c[2], 0.25);
  // Every component, alpha included, is a (1 - t) + b t. For the third that is 0.5 x 0.75 + 0.25 x
  // 0.25 = 0.4375.
  LWBlendColorRecords(&out, &a, &b, 0.25);
  EXPECT_DOUBLE_EQ(out.c[0], 0.25);
  EXPECT_DOUBLE_EQ(out.c[1], 0.75);
  EXPECT_DOUBLE_EQ(out.c[2], 0.4375);
  EXPECT_DOUBLE_EQ(out.c[3], 0.75);
}

TEST(HueShiftPreview, TargetAtTheBandsLightness) {
  const auto gamut = LWColorGamut::makeDefault();
  ASSERT_TRUE(gamut);
  HueShiftParameters p = allSelected(0);
  p.colorGamut = gamut.get();
  p.targetHue = 0.6, p.bandMeanLightness = 45.0;
  // A quarter turn is about 1.571 radians, so the hue of 1.0 below is selected and the hue of 3.0
  // is not.
  p.hueLowerFalloff = 0.0, p.hueLower = 0.0, p.hueUpper = 0.25, p.hueUpperFalloff = 0.25;
  p = normalized(p);
  ColorRecord selected{{50.0, 30.0, 1.0, 1.0}};
  EXPECT_TRUE(LWTargetPreviewLChColor(&selected, &p));
  // The preview takes bandMeanLightness, already on the 0..100 scale, and not the colour's own
  // lightness of 50.
  EXPECT_EQ(selected.c[0], 45.0);
  EXPECT_NEAR(selected.c[1], gamut->chromaForHue(p.targetHue, 45.0), 1e-12);
  EXPECT_EQ(selected.c[2], gamut->maxChromaForHue(p.targetHue).c[2]);
  EXPECT_EQ(selected.c[3], 1.0);
  ColorRecord other{{50.0, 30.0, 3.0, 1.0}};
  LWTargetPreviewLChColor(&other, &p);
  // An unselected colour is hidden by alpha 0 while its hue is kept.
  EXPECT_EQ(other.c[3], 0.0);
  EXPECT_EQ(other.c[2], 3.0);
}
