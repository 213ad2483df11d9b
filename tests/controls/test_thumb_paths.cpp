// Thumb outlines against the corner, point and tab positions that define them, and the
// outlines no slider uses kept closed and inside their rectangles.
#include "BezierPath+LWControls.h"
#include "LWPathArcs.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

namespace {

void expectBox(const QPainterPath& p, const QRectF& box) {
  const QRectF b = p.boundingRect();
  EXPECT_NEAR(b.left(), box.left(), 1e-9);
  EXPECT_NEAR(b.right(), box.right(), 1e-9);
  EXPECT_NEAR(b.top(), box.top(), 1e-9);
  EXPECT_NEAR(b.bottom(), box.bottom(), 1e-9);
}

// One step of an outline: a straight line to `at`, or a radius-2 corner at `at` turning towards `toward`.
struct Step {
  QPointF at;
  std::optional<QPointF> toward;
};

QPainterPath outlineThrough(QPointF start, std::initializer_list<Step> steps) {
  QPainterPath p;
  p.moveTo(start);
  for (const Step& s : steps) {
    if (s.toward)
      LWAppendArcFromPoint(p, s.at, *s.toward, 2.0);
    else
      p.lineTo(s.at);
  }
  p.closeSubpath();
  return p;
}

void expectSameElements(const QPainterPath& p, const QPainterPath& expected) {
  ASSERT_EQ(p.elementCount(), expected.elementCount());
  for (int i = 0; i < p.elementCount(); ++i) {
    const QPainterPath::Element a = p.elementAt(i), b = expected.elementAt(i);
    EXPECT_EQ(a.type, b.type) << i;
    EXPECT_EQ(a.x, b.x) << i;
    EXPECT_EQ(a.y, b.y) << i;
  }
}

}  // namespace

TEST(ThumbPaths, EveryOutlineThroughItsCornersPointForPoint) {
  // In (1, 2, 12, 18) every half, third and sixth of the sides is a whole number, so each outline
  // must match the one through its corners exactly, element for element.
  const QRectF r(1, 2, 12, 18);
  const auto corner = [](QPointF at, QPointF toward) { return Step{at, toward}; };
  const auto line = [](QPointF at) { return Step{at, std::nullopt}; };
  const struct Case {
    const char* name;
    std::function<QPainterPath(const QRectF&)> make;
    QPainterPath expected;
  } cases[] = {
      {"pointed", bezierPathForSliderThumbInRect,
       outlineThrough({7, 2}, {corner({13, 11}, {13, 20}), corner({13, 20}, {1, 20}), corner({1, 20}, {1, 11}),
                               corner({1, 11}, {7, 2})})},
      {"45 degrees", bezierPathForSliderThumb_45_InRect,
       outlineThrough({7, 2}, {corner({13, 8}, {13, 20}), corner({13, 20}, {1, 20}), corner({1, 20}, {1, 8}),
                               corner({1, 8}, {7, 2})})},
      {"half", bezierPathForSliderHalfThumbInRect,
       outlineThrough({1, 2}, {line({1, 20}), corner({13, 20}, {13, 11}), corner({13, 11}, {1, 2})})},
      {"half with tab", bezierPathForSliderHalfThumbWithTabInRect,
       outlineThrough({1, 2}, {line({1, 20}), corner({13, 20}, {13, 11}), corner({13, 11}, {7, 11}), line({7, 11})})},
      {"half with taller tab", bezierPathForSliderHalfThumbWithTallerTabInRect,
       outlineThrough({1, 2}, {line({1, 20}), corner({13, 20}, {13, 8}), corner({13, 8}, {5, 8}), line({5, 8})})},
      {"1", bezierPathForSliderThumb_1_InRect,
       outlineThrough({1, 2}, {line({1, 17}), corner({17, 17}, {17, 8}), corner({17, 8}, {5, 8}), line({5, 8})})},
      {"2", bezierPathForSliderThumb_2_InRect,
       outlineThrough({1, 2}, {line({1, 20}), corner({13, 20}, {13, 14}), corner({13, 14}, {9, 14}), line({9, 14})})},
      {"3", bezierPathForSliderThumb_3_InRect,
       outlineThrough({1, 2}, {line({1, 14}), corner({13, 14}, {13, 8}), corner({13, 8}, {5, 8}), line({5, 8})})},
      {"4", bezierPathForSliderThumb_4_InRect,
       outlineThrough({1, 2}, {line({1, 11}), corner({13, 11}, {13, 5}), corner({13, 5}, {3, 5}), line({3, 5})})},
      {"5", bezierPathForSliderThumb_5_InRect,
       outlineThrough({1, 2}, {line({1, 14}), corner({13, 14}, {13, 5}), corner({13, 5}, {3, 5}), line({3, 5})})},
      {"6", bezierPathForSliderThumb_6_InRect,
       outlineThrough({1, 2}, {line({1, 20}), corner({13, 11}, {13, 5}), corner({13, 5}, {3, 5}), line({3, 5})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameElements(c.make(r), c.expected);
  }
  // Both sliders' value indicator.
  const QPainterPath indicator = outlineThrough({0, 8}, {line({-4, 0}), line({4, 0})});
  expectSameElements(bezierPathForSliderValueIndicator(), indicator);
}

TEST(ThumbPaths, PointsCornersAndTabs) {
  // The middle thumb: point at (0, 0), top edge at 12, radius-2 corners at (+-5.5, 12).
  const QPainterPath middle = bezierPathForSliderThumbInRect(QRectF(-5.5, 0, 11, 12));
  expectBox(middle, QRectF(-5.5, 0, 11, 12));
  EXPECT_TRUE(middle.contains(QPointF(0, 0.5)));
  EXPECT_FALSE(middle.contains(QPointF(2, 0.5)));      // beside the point
  EXPECT_TRUE(middle.contains(QPointF(5.0, 11.0)));    // inside the rounding
  EXPECT_FALSE(middle.contains(QPointF(5.4, 11.9)));   // cut off by the corner's arc
  EXPECT_FALSE(middle.contains(QPointF(-5.4, 11.9)));
  EXPECT_TRUE(middle.contains(QPointF(-5.3, 8)));      // straight side from half height up

  // The 45-degree thumb's side corners lie half its width above its point.
  for (const auto& [rect, corner] : {std::pair{QRectF(-4.125, 0, 8.25, 12), 4.125}, std::pair{QRectF(0, 10, 8, 12), 14.0}}) {
    const QPainterPath p = bezierPathForSliderThumb_45_InRect(rect);
    expectBox(p, rect);
    EXPECT_TRUE(p.contains(QPointF(rect.left() + 0.1, corner + 0.6))) << corner;
    EXPECT_FALSE(p.contains(QPointF(rect.left() + 0.1, corner - 0.6))) << corner;
  }

  // The tabbed half thumb: the tab spans x 5.5 to 11, y 6 to 12; the slant runs from (5.5, 6) to (0, 0).
  const QPainterPath tab = bezierPathForSliderHalfThumbWithTabInRect(QRectF(0, 0, 11, 12));
  expectBox(tab, QRectF(0, 0, 11, 12));
  EXPECT_TRUE(tab.contains(QPointF(1, 3)));
  EXPECT_FALSE(tab.contains(QPointF(4, 2)));
  EXPECT_FALSE(tab.contains(QPointF(8, 3)));
  EXPECT_TRUE(tab.contains(QPointF(9, 8)));

  // The falloff thumb: a full-height edge, a top slanting down to half height at the right.
  const QPainterPath six = bezierPathForSliderThumb_6_InRect(QRectF(0, 0, 11, 12));
  EXPECT_TRUE(six.contains(QPointF(0.5, 11.5)));
  EXPECT_FALSE(six.contains(QPointF(10.5, 11)));
  EXPECT_TRUE(six.contains(QPointF(9, 4)));
  EXPECT_FALSE(six.contains(QPointF(9, 1)));  // below the foot

  // Every other outline is one closed shape inside (or, for thumb 1, a third beyond) its rectangle.
  const std::function<QPainterPath(const QRectF&)> others[] = {
      bezierPathForSliderHalfThumbInRect, bezierPathForSliderHalfThumbWithTallerTabInRect,
      bezierPathForSliderThumb_2_InRect, bezierPathForSliderThumb_3_InRect, bezierPathForSliderThumb_4_InRect,
      bezierPathForSliderThumb_5_InRect};
  for (const auto& make : others) {
    const QPainterPath p = make(QRectF(0, 0, 12, 12));
    EXPECT_FALSE(p.isEmpty());
    EXPECT_TRUE(QRectF(0, 0, 12, 12).adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p.boundingRect()));
  }
  EXPECT_NEAR(bezierPathForSliderThumb_1_InRect(QRectF(0, 0, 12, 12)).boundingRect().right(), 16, 1e-9);
  // Degenerate rectangles give finite outlines.
  const QRectF flat = bezierPathForSliderThumbInRect(QRectF(0, 0, 0, 0)).boundingRect();
  EXPECT_TRUE(std::isfinite(flat.width()));
}
