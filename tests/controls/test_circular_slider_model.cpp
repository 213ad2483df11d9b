// The range slider's value model without a display: round trips, clamps, collapses, the bar's
// edge cases, and the upper-side wraps and missing middles that used to go wrong.
#include "LWCircularSliderModel.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double k10 = 1.0 / 36.0;  // ten degrees of a turn
const double kT = 1.0 - 100 * std::ldexp(1.0, -53);

CircularSliderModel ring() { return CircularSliderModel(true); }
CircularSliderModel bar(double lo = 0, double hi = 1) {
  CircularSliderModel m(false);
  m.setMaxValue(hi);
  m.setMinValue(lo);
  return m;
}

void expectNoNegativeOffsets(const CircularSliderModel& m) {
  const CircularSliderOffsets o = m.clampedOffsets(m.offsets());
  EXPECT_GE(o.upperFalloffOffset, 0);
  EXPECT_GE(o.upperOffset, 0);
  EXPECT_GE(o.lowerOffset, 0);
  EXPECT_GE(o.lowerFalloffOffset, 0);
}

}  // namespace

TEST(CircularSliderModel, InitialStateFollowsTheFrame) {
  EXPECT_TRUE(CircularSliderModel::isRingShape(100, 120));
  EXPECT_FALSE(CircularSliderModel::isRingShape(100, 121));
  EXPECT_FALSE(CircularSliderModel::isRingShape(121, 100));

  const CircularSliderModel r = ring();
  EXPECT_TRUE(r.wrapsAround());
  EXPECT_EQ(r.middleValue(), 0.0);
  EXPECT_EQ(r.offsets().upperOffset, k10);
  EXPECT_EQ(r.offsets().lowerFalloffOffset, k10);

  const CircularSliderModel b(false);
  EXPECT_FALSE(b.wrapsAround());
  EXPECT_EQ(b.middleValue(), 0.5);
  EXPECT_EQ(b.lowerValue(), 0.0);
  EXPECT_EQ(b.upperValue(), 1.0);
  EXPECT_EQ(b.defaultValue(), 0.5);
  EXPECT_EQ(r.maxAllowableTotalOffsets(), kT);
}

TEST(CircularSliderModel, RingRoundTripsUnwrappedValues) {
  struct Case {
    const char* what;
    CircularSliderValues in;
  } cases[] = {
      {"twenty degrees about red", {2 * k10, k10, 0, -k10, -2 * k10}},
      {"zero-width band", {0.3, 0.3, 0.3, 0.3, 0.3}},
      {"band about 0.5", {0.7, 0.6, 0.5, 0.4, 0.3}},
  };
  for (const Case& c : cases) {
    CircularSliderModel m = ring();
    m.takeValues(c.in);
    const CircularSliderValues out = m.values();
    EXPECT_NEAR(out.upperFalloff, c.in.upperFalloff, 1e-15) << c.what;
    EXPECT_NEAR(out.upper, c.in.upper, 1e-15) << c.what;
    EXPECT_NEAR(out.middle, c.in.middle, 1e-15) << c.what;
    EXPECT_NEAR(out.lower, c.in.lower, 1e-15) << c.what;
    EXPECT_NEAR(out.lowerFalloff, c.in.lowerFalloff, 1e-15) << c.what;
  }
  CircularSliderModel m = ring();
  m.takeValues({2 * k10, k10, 0, -k10, -2 * k10});
  EXPECT_NEAR(m.lowerValue(), 35.0 / 36.0, 1e-15);  // the single-value getters wrap
  // A lower falloff on its bound is a falloff of 0.
  m.takeValues({2 * k10, k10, 0, -k10, -k10});
  EXPECT_EQ(m.offsets().lowerFalloffOffset, 0.0);
}

TEST(CircularSliderModel, BarClampsToItsEnds) {
  CircularSliderModel m = bar();
  m.takeValues({1.5, 1.2, 0.9, 0.6, -0.2});
  const CircularSliderValues v = m.values();
  EXPECT_LE(v.upperFalloff, 1.0);
  EXPECT_LE(v.upper, 1.0);
  EXPECT_GE(v.lowerFalloff, 0.0);
  expectNoNegativeOffsets(m);
}

TEST(CircularSliderModel, ReadingClampsTheFalloffOnTheOtherSideOfTheDrag) {
  CircularSliderModel m = ring();
  m.setOffsets({0.3, 0.3, 0.2, 0.3, 0.3});
  CircularSliderOffsets o = m.clampedOffsets(m.offsets());
  EXPECT_NEAR(o.lowerFalloffOffset, kT - 0.9, 1e-15);
  EXPECT_EQ(o.upperFalloffOffset, 0.3);
  EXPECT_EQ(o.upperOffset, 0.3);
  EXPECT_EQ(o.lowerOffset, 0.3);
  m.setTrackedPart(kSliderPartUpper);
  o = m.clampedOffsets(m.offsets());
  EXPECT_NEAR(o.upperFalloffOffset, kT - 0.9, 1e-15);
  EXPECT_EQ(o.lowerFalloffOffset, 0.3);
  // Offsets stored below zero never read back negative.
  m.setOffsets({-0.1, -0.2, 0.5, -0.3, -0.4});
  expectNoNegativeOffsets(m);
}

TEST(CircularSliderModel, CollapsingTakesTheExcessFromTheMovedEnd) {
  // Lowering the maximum: upper falloff first, then the upper bound; the lower edge stays.
  CircularSliderModel m = ring();
  m.setOffsets({0.2, 0.2, 0.3, 0.2, 0.2});
  m.setMaxValue(0.45);
  CircularSliderOffsets o = m.offsets();
  EXPECT_EQ(o.upperFalloffOffset, 0.0);
  EXPECT_NEAR(o.lowerFalloffOffset, 0.2, 1e-12);
  EXPECT_NEAR(o.upperOffset + o.lowerOffset, 0.25, 1e-12);
  EXPECT_NEAR(o.middleValue - o.lowerOffset, 0.1, 1e-12);
  EXPECT_LE(o.upperFalloffOffset + o.upperOffset + o.lowerOffset + o.lowerFalloffOffset, m.maxAllowableTotalOffsets());

  // Raising the minimum: lower falloff first, then the lower bound; the upper edge stays.
  m = ring();
  m.setOffsets({0.2, 0.2, 0.7, 0.2, 0.2});
  m.setMinValue(0.55);
  o = m.offsets();
  EXPECT_EQ(o.lowerFalloffOffset, 0.0);
  EXPECT_NEAR(o.upperFalloffOffset, 0.2, 1e-12);
  EXPECT_NEAR(o.upperOffset + o.lowerOffset, 0.25, 1e-12);
  EXPECT_NEAR(o.middleValue + o.upperOffset, 0.9, 1e-12);

  // Method 0 scales all four alike.
  m = ring();
  const CircularSliderOffsets scaled = m.collapsedOffsetsFromOffsets({0.5, 0.5, 0.5, 0.5, 0.5}, 0);
  EXPECT_NEAR(scaled.upperFalloffOffset, kT / 4, 1e-15);
  EXPECT_NEAR(scaled.upperOffset, kT / 4, 1e-15);
}

TEST(CircularSliderModel, BarEdgeCases) {
  // A minimum above the maximum collapses everything onto the maximum.
  CircularSliderModel m = bar();
  m.setMinValue(2.0);
  EXPECT_EQ(m.minValue(), 1.0);
  const CircularSliderOffsets o = m.offsets();
  EXPECT_EQ(o.upperOffset + o.lowerOffset + o.upperFalloffOffset + o.lowerFalloffOffset, 0.0);
  EXPECT_EQ(m.middleValue(), 1.0);

  // The band is moved, never squeezed: it stops at the maximum.
  m = bar();
  m.takeValues({0.3, 0.3, 0.2, 0.1, 0.1});
  m.takeMiddleValue(0.95);
  EXPECT_NEAR(m.upperValue(), 1.0, 1e-15);
  EXPECT_NEAR(m.middleValue(), 0.9, 1e-15);
  // A band wider than the bar keeps its lower end at the minimum.
  for (double v : {0.9, 0.1}) {
    m.setOffsets({0, 0.8, 0.5, 0.8, 0});
    m.takeMiddleValue(v);
    EXPECT_NEAR(m.lowerValue(), 0.0, 1e-15) << v;
    EXPECT_NEAR(m.upperValue(), 1.0, 1e-15) << v;
  }

  // Upper below lower: a zero-width band at the lower bound.
  m = bar();
  m.takeValues({0.6, 0.6, 0.5, 0.4, 0.4});
  m.takeUpperValue(0.1);
  EXPECT_NEAR(m.upperValue(), 0.4, 1e-15);
  EXPECT_NEAR(m.lowerValue(), 0.4, 1e-15);
  // With the bounds hidden the setter only zeroes the bound offsets.
  m.setShowsUpperLowerThumbs(false);
  m.takeUpperValue(0.9);
  EXPECT_EQ(m.offsets().upperOffset, 0.0);
  EXPECT_NEAR(m.middleValue(), 0.4, 1e-15);
}

TEST(CircularSliderModel, SpreadsAndResets) {
  CircularSliderModel m = ring();
  m.takeSpreadInDegrees(20);
  EXPECT_EQ(m.offsets().upperOffset, k10);
  EXPECT_EQ(m.offsets().lowerFalloffOffset, k10);
  EXPECT_EQ(CircularSliderModel::spreadForTag(0), 1.0);
  EXPECT_EQ(CircularSliderModel::spreadForTag(200), 179.0);
  EXPECT_EQ(CircularSliderModel::spreadForTag(45), 45.0);

  CircularSliderModel b = bar(-1, 1);
  b.setDefaultValue(0.0);
  b.takeValues({0.5, 0.4, 0.3, 0.2, 0.1});
  b.takeResetAllThumbs();
  EXPECT_EQ(b.middleValue(), 0.0);
  EXPECT_EQ(b.lowerValue(), -1.0);
  EXPECT_EQ(b.upperValue(), 1.0);
  EXPECT_EQ(b.offsets().upperFalloffOffset, 0.0);
}

TEST(CircularSliderModel, MissingMiddleIsTheMidpointGoingUp) {
  EXPECT_EQ(CircularSliderModel::middleForLowerUpper(0.9, 0.1), 0.0);
  EXPECT_NEAR(CircularSliderModel::middleForLowerUpper(0.2, 0.4), 0.3, 1e-15);
  // A bar range collapsed at its top stays there (it used to wrap to 0 and reopen as [0, 1]).
  EXPECT_EQ(CircularSliderModel::middleForLowerUpper(1.0, 1.0), 1.0);
  CircularSliderModel b = bar();
  b.takeValues({1, 1, CircularSliderModel::middleForLowerUpper(1, 1), 1, 1});
  EXPECT_EQ(b.lowerValue(), 1.0);
  EXPECT_EQ(b.upperValue(), 1.0);
  // A huge or infinite lower bound returns at once.
  const auto start = std::chrono::steady_clock::now();
  const double huge = CircularSliderModel::middleForLowerUpper(1e300, 0.0);
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_EQ(CircularSliderModel::middleForLowerUpper(INFINITY, 0.0), 0.0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(CircularSliderModel, UpperSideSettersMeasureFromTheirOwnBound) {
  // A zero-width band widened upwards by a little becomes a little band, not a whole ring.
  CircularSliderModel m = ring();
  m.takeValues({0.3, 0.3, 0.3, 0.3, 0.3});
  m.takeUpperValue(0.32);
  EXPECT_NEAR(m.upperValue() - m.lowerValue(), 0.02, 1e-12);

  // The same while dragging the upper thumb from where it lies.
  m.takeValues({0.3, 0.3, 0.3, 0.3, 0.3});
  m.setMouseIsDown(true);
  m.setMouseDownValue(m.upperValue());
  m.setTrackedPart(kSliderPartUpper);
  m.takeUpperValue(0.31);
  EXPECT_NEAR(m.offsets().upperOffset + m.offsets().lowerOffset, 0.01, 1e-12);

  // An upper falloff lying on its bound, dragged a little, grows by that little.
  m = ring();
  m.takeValues({0.3, 0.3, 0.25, 0.2, 0.1});
  m.setMouseIsDown(true);
  m.setMouseDownValue(m.upperFalloffValue());
  m.setTrackedPart(kSliderPartUpperFalloff);
  m.takeUpperFalloffValue(0.32);
  EXPECT_NEAR(m.offsets().upperFalloffOffset, 0.02, 1e-12);

  // The lower side, for symmetry.
  m = ring();
  m.takeValues({0.3, 0.3, 0.3, 0.3, 0.3});
  m.takeLowerValue(0.28);
  EXPECT_NEAR(m.upperValue() - m.lowerValue(), 0.02, 1e-12);
}

TEST(CircularSliderModel, NonFiniteInputChangesNothing) {
  CircularSliderModel m = ring();
  m.takeValues({2 * k10, k10, 0.5, -k10, -2 * k10});
  const CircularSliderOffsets before = m.offsets();
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    m.takeMiddleValue(bad);
    m.takeUpperValue(bad);
    m.takeLowerValue(bad);
    m.takeUpperFalloffValue(bad);
    m.takeLowerFalloffValue(bad);
    m.takeValues({bad, 0, 0, 0, 0});
    m.setMinValue(bad);
    m.setMaxValue(bad);
  }
  EXPECT_EQ(m.offsets().middleValue, before.middleValue);
  EXPECT_EQ(m.offsets().upperOffset, before.upperOffset);
  EXPECT_EQ(m.minValue(), 0.0);
  EXPECT_EQ(m.maxValue(), 1.0);
  // Huge values wrap at once.
  m.takeMiddleValue(1e300);
  EXPECT_GE(m.middleValue(), 0.0);
  EXPECT_LT(m.middleValue(), 1.0);
}
