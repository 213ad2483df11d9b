// Layout geometry with its own containment and rounding rules, and QuickDraw rectangles.
// Rectangles are y-up {x, y, width, height}; the rounding cases include negative values.
#include "LWGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// EXPECT_DOUBLE_EQ allows a few units in the last place, so results of scaling need not be
// bit-exact.
void expectRect(const QRectF& r, double x, double y, double w, double h) {
  EXPECT_DOUBLE_EQ(r.x(), x);
  EXPECT_DOUBLE_EQ(r.y(), y);
  EXPECT_DOUBLE_EQ(r.width(), w);
  EXPECT_DOUBLE_EQ(r.height(), h);
}

const QRectF kBox(0, 0, 100, 100);

TEST(Geometry, FitRectInRect) {
  // The smaller of the two ratios wins: min(100/200, 100/100) = 0.5 gives 100 by 50, centred at y
  // = (100 - 50) / 2 = 25.
  expectRect(LWFitRectInRect({0, 0, 200, 100}, kBox), 0, 25, 100, 50);
  expectRect(LWFitRectInRect({0, 0, 100, 200}, kBox), 25, 0, 50, 100);
  // A rectangle without area on either side has no usable ratio and gives the zero rectangle.
  expectRect(LWFitRectInRect({0, 0, 0, 10}, kBox), 0, 0, 0, 0);
  expectRect(LWFitRectInRect({0, 0, 10, 10}, {0, 0, 50, 0}), 0, 0, 0, 0);
  // Small rectangles are enlarged too, here by 2, and the origin of the first one plays no part.
  expectRect(LWFitRectInRect({3, 4, 20, 20}, {5, 6, 40, 40}), 5, 6, 40, 40);
}

TEST(Geometry, CenteringAndInsets) {
  // The exact origin is (100 - 11) / 2 = 44.5; the flag rounds it to 45.
  expectRect(LWCenterRectInRect({0, 0, 11, 11}, kBox, true), 45, 45, 11, 11);
  expectRect(LWCenterRectInRect({0, 0, 11, 11}, kBox, false), 44.5, 44.5, 11, 11);
  // Three quarters of the free height of 90 lies below the rectangle, which puts it above the
  // middle as y points up.
  EXPECT_DOUBLE_EQ(LWOpticallyCenterRectInRect({0, 0, 10, 10}, kBox, false).y(), 67.5);
  // The fraction is the total taken from an axis, half at each end: 0.5 of 100 moves x by 25 and
  // leaves a width of 50.
  expectRect(LWInsetRectByFraction({10, 10, 100, 50}, 0.5, 0.2), 35, 15, 50, 40);
  expectRect(LWRectFromPoints({30, 5}, {10, 25}), 10, 5, 20, 20);
  EXPECT_EQ(LWRectCenter({10, 10, 20, 40}), QPointF(20, 30));
  EXPECT_DOUBLE_EQ(LWPointDistance({1, 1}, {4, 5}), 5.0);
  EXPECT_EQ(LWPointDelta({1, 1}, {4, 5}), QPointF(3, 4));
}

TEST(Geometry, ConstrainRectInRect) {
  struct Case {
    QRectF inner;
    bool integral;
    QRectF expected;
  } const cases[] = {
      {{-5, 10, 20, 20}, false, {0, 10, 20, 20}},
      {{90, 10, 20, 20}, false, {80, 10, 20, 20}},
      {{10, 10, 20, 20}, false, {10, 10, 20, 20}},      // already inside
      {{0, 0, 200, 200}, false, {0, 0, 0, 0}},          // larger both ways
      {{10, 20, 200, 50}, false, {-100, 20, 200, 50}},  // wider only: aligned to the far edge
      {{90.4, -3, 20.4, 20}, true, {80, 0, 20, 20}},
      {{10, 95, 20, 20}, false, {10, 80, 20, 20}},
  };
  for (const Case& c : cases) {
    const QRectF r = LWConstrainRectInRect(c.inner, kBox, c.integral);
    expectRect(r, c.expected.x(), c.expected.y(), c.expected.width(), c.expected.height());
  }
  // Containment needs a non-empty inner rectangle, unlike QRectF::contains.
  EXPECT_FALSE(LWContainsRect(kBox, {10, 10, 0, 10}));
  EXPECT_TRUE(LWContainsRect(kBox, kBox));
}

// Both roundings go by floor, so they step evenly across zero: floor(-0.2) + 0.5 = -0.5 and
// floor(-2.5 + 0.5) = -2.
TEST(Geometry, PixelAlignment) {
  EXPECT_EQ(LWPixelCenter(3.7), 3.5);
  EXPECT_EQ(LWPixelCenter(-0.2), -0.5);
  EXPECT_EQ(LWRoundToPixel(2.5), 3.0);
  EXPECT_EQ(LWRoundToPixel(-2.5), -2.0);
  EXPECT_EQ(LWRoundPoint({1.49, -1.51}), QPointF(1, -2));
  EXPECT_EQ(LWPointToPixelCenter({1.9, 0}), QPointF(1.5, 0.5));
}

// Edges are rounded one by one rather than as origin plus size. When flipped, top is y and bottom
// is y + height; otherwise they change places. A NaN edge becomes 0.
TEST(Geometry, QuickDrawRectangles) {
  struct Case {
    QRectF rect;
    bool flipped;
    int top, left, bottom, right;
  } const cases[] = {
      {{10, 20, 30, 40}, true, 20, 10, 60, 40},
      {{10, 20, 30, 40}, false, 60, 10, 20, 40},
      {{-2.5, -1.6, 1, 1}, true, -2, -2, -1, -1},  // halves round up, also below zero
      {{-2.4, 0, 0, 0}, true, 0, -2, 0, -2},
      {{40000, -40000, 1, 1}, true, -32768, 32767, -32768, 32767},  // clamped, not wrapped
      {{NAN, 0, 1, 1}, true, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const QDRect q = LWQDRectFromRect(c.rect, c.flipped);
    EXPECT_EQ(q.top, c.top);
    EXPECT_EQ(q.left, c.left);
    EXPECT_EQ(q.bottom, c.bottom);
    EXPECT_EQ(q.right, c.right);
  }
  // The arguments run left, top, right, bottom, while the fields are declared top first.
  const QDRect q = LWMakeQDRect(10, 20, 40, 60);
  EXPECT_EQ(q.top, 20);
  EXPECT_EQ(q.left, 10);
  EXPECT_EQ(q.bottom, 60);
  EXPECT_EQ(q.right, 40);
  // In this direction false takes y from top, 20, and true takes it from bottom, 60.
  expectRect(LWRectFromQDRect(q, false), 10, 20, 30, 40);
  expectRect(LWRectFromQDRect(q, true), 10, 60, 30, 40);
}

}  // namespace
