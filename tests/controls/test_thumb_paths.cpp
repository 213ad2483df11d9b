// Thumb outlines against the corner, point and tab positions that define them, and the
// outlines no slider uses kept closed and inside their rectangles.
#include "BezierPath+LWControls.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

void expectBox(const QPainterPath& p, const QRectF& box) {
  const QRectF b = p.boundingRect();
  EXPECT_NEAR(b.left(), box.left(), 1e-9);
  EXPECT_NEAR(b.right(), box.right(), 1e-9);
  EXPECT_NEAR(b.top(), box.top(), 1e-9);
  EXPECT_NEAR(b.bottom(), box.bottom(), 1e-9);
}

}  // namespace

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
