// Tests of the path constructors: vertices of polygons, triangles and arrows, rounded shapes,
// and the jagged pill and oval with their tooth layout.
#include "BezierPath+LWExtras.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<QPointF> vertices(const QPainterPath& path) {
  std::vector<QPointF> v;
  for (int i = 0; i < path.elementCount(); ++i) v.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
  return v;
}

// The corners of a closed polygon, without the closing line back to the start.
std::vector<QPointF> corners(const QPainterPath& path) {
  std::vector<QPointF> v = vertices(path);
  if (v.size() > 1 && v.front() == v.back()) v.pop_back();
  return v;
}

void expectPoints(const std::vector<QPointF>& actual, const std::vector<QPointF>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-6) << "point " << i;
    EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-6) << "point " << i;
  }
}

bool allFinite(const QPainterPath& path) {
  for (const QPointF& p : vertices(path))
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  return true;
}

}  // namespace

TEST(BezierPathPolygons, RegularPolygonsStartWhereTheyShould) {
  expectPoints(corners(bezierPathWithSides(4, 1.0)), {{0, 1}, {1, 0}, {0, -1}, {-1, 0}});
  expectPoints(corners(bezierPathWithPolygonAt({5, 7}, 2, 4)), {{7, 7}, {5, 9}, {3, 7}, {5, 5}});
  // Scaled to the rectangle's size but centred on the origin, whatever the rectangle's origin.
  const QRectF box = bezierPathWithSides(4, QRectF(100, 100, 20, 10)).boundingRect();
  EXPECT_NEAR(box.width(), 20, 1e-9);
  EXPECT_NEAR(box.height(), 10, 1e-9);
  EXPECT_NEAR(box.center().x(), 0, 1e-9);
}

TEST(BezierPathPolygons, DegenerateSideCountsGiveEmptyPaths) {
  for (uint64_t n : {0u, 1u, 2u}) {
    EXPECT_TRUE(bezierPathWithSides(n, 5.0).isEmpty()) << n;
    EXPECT_TRUE(bezierPathWithSides(n, QRectF(0, 0, 4, 4)).isEmpty()) << n;
  }
  for (int32_t n : {-3, 0, 1, 2}) EXPECT_TRUE(bezierPathWithPolygonAt({0, 0}, 5, n).isEmpty()) << n;
  EXPECT_TRUE(bezierPathWithSides(3, std::nan("")).isEmpty());
}

TEST(BezierPathTriangles, DirectionsAndEdges) {
  const QRectF r(0, 0, 10, 20);
  expectPoints(corners(bezierPathWithTriangleInRect(r, LWPointing::Right)), {{0, 0}, {0, 20}, {10, 10}});
  expectPoints(corners(bezierPathWithTriangleInRect(r, LWPointing::Left)), {{10, 20}, {10, 0}, {0, 10}});
  expectPoints(corners(bezierPathWithTriangleInRect(r, LWPointing::Down)), {{0, 20}, {10, 20}, {5, 0}});
  expectPoints(corners(bezierPathWithTriangleInRect(r, LWPointing(7))), {{10, 0}, {0, 0}, {5, 20}});
  // Open: three points, no closing line.
  expectPoints(vertices(bezierPathWithTriangleInRect(r, LWRectEdge::MaxX)), {{10, 0}, {10, 20}, {0, 10}});
  expectPoints(vertices(bezierPathWithTriangleInRect(r, LWRectEdge(9))), {{0, 0}, {10, 0}, {5, 20}});
}

TEST(BezierPathArrow, VerticesInEachDirection) {
  // x 10..50, y 20..100; head 20 long, tail inset 20 (10 each side).
  const QRectF r(10, 20, 40, 80);
  struct Case {
    LWPointing pointing;
    std::vector<QPointF> points;
  };
  const std::vector<Case> cases = {
      {LWPointing::Up, {{30, 100}, {50, 80}, {40, 80}, {40, 20}, {20, 20}, {20, 80}, {10, 80}}},
      {LWPointing::Down, {{30, 20}, {50, 40}, {40, 40}, {40, 100}, {20, 100}, {20, 40}, {10, 40}}},
      {LWPointing(7), {{30, 20}, {50, 40}, {40, 40}, {40, 100}, {20, 100}, {20, 40}, {10, 40}}},
      {LWPointing::Left, {{10, 60}, {30, 100}, {30, 90}, {50, 90}, {50, 30}, {30, 30}, {30, 20}}},
      {LWPointing::Right, {{50, 60}, {30, 100}, {30, 90}, {10, 90}, {10, 30}, {30, 30}, {30, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.pointing));
    expectPoints(corners(bezierPathWithArrowInRect(r, 20, 20, c.pointing)), c.points);
  }
}

TEST(BezierPathArrow, TailInsetAndHeadAreKeptInsideTheRectangle) {
  const QRectF r(0, 0, 40, 80);
  // An inset wider than the rectangle closes the tail on the middle instead of crossing over.
  const std::vector<QPointF> closed = corners(bezierPathWithArrowInRect(r, 20, 100, LWPointing::Up));
  EXPECT_DOUBLE_EQ(closed[2].x(), 20);
  EXPECT_DOUBLE_EQ(closed[4].x(), 20);
  // A negative inset is no inset; an overlong head fills the rectangle.
  EXPECT_EQ(bezierPathWithArrowInRect(r, 500, -8, LWPointing::Up).boundingRect(), r);
  EXPECT_TRUE(bezierPathWithArrowInRect(r, std::nan(""), 4, LWPointing::Up).isEmpty());
  EXPECT_TRUE(bezierPathWithArrowInRect(QRectF(0, 0, 0, 10), 4, 4, LWPointing::Up).isEmpty());
}

TEST(BezierPathRounded, RadiusIsClampedAndDegenerateCasesAreDefined) {
  const QRectF r(0, 0, 100, 40);
  // A radius beyond half the height makes a capsule: it still spans the rectangle exactly.
  const QPainterPath capsule = bezierPathWithRoundedRectangle(r, 500);
  EXPECT_NEAR(capsule.boundingRect().width(), 100, 1e-6);
  EXPECT_NEAR(capsule.boundingRect().height(), 40, 1e-6);
  EXPECT_FALSE(capsule.contains(QPointF(1, 1)));  // the corner is cut away
  EXPECT_TRUE(capsule.contains(QPointF(50, 20)));
  expectPoints(corners(bezierPathWithRoundedRectangle(r, 0)), {{0, 0}, {100, 0}, {100, 40}, {0, 40}});
  EXPECT_TRUE(bezierPathWithRoundedRectangle(QRectF(0, 0, 0, 40), 5).isEmpty());

  const QPainterPath fourArcs = bezierPathWithRoundRectInRect(r, 500);
  EXPECT_NEAR(fourArcs.boundingRect().width(), 100, 1e-6);
  EXPECT_TRUE(allFinite(fourArcs));
  EXPECT_TRUE(allFinite(bezierPathWithRoundRectInRect(r, -3)));

  // No rounded ends: the plain rectangle, from the middle of the top side.
  expectPoints(corners(bezierPathWithCapsule(r, 0)), {{50, 40}, {0, 40}, {0, 0}, {100, 0}, {100, 40}});
  // Both ends rounded on a rectangle narrower than high stays within the rectangle.
  const QPainterPath narrow = bezierPathWithCapsule(QRectF(0, 0, 10, 40), LWCapsuleRoundLeft | LWCapsuleRoundRight);
  EXPECT_TRUE(QRectF(0, 0, 10, 40).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(narrow.boundingRect()));
  EXPECT_TRUE(allFinite(narrow));
}

TEST(BezierPathJagged, PillGrowsTheRectangleAndLimitsTheSpacing) {
  double a = 20, b = 20, spacing = 10;
  const QRectF grown = LWZig::validRectWithRect(QRectF(0, 0, 200, 40), a, b, spacing);
  EXPECT_DOUBLE_EQ(spacing, 5);
  EXPECT_EQ(grown, QRectF(-5, -5, 210, 50));
  EXPECT_DOUBLE_EQ(a, 21);
  EXPECT_DOUBLE_EQ(b, 25);

  const QPainterPath pill = bezierPathWithJaggedPillInRect(QRectF(0, 0, 200, 40), 10);
  EXPECT_TRUE(allFinite(pill));
  // Only the horizontal edges are extended, by less than one tooth step.
  const QRectF box = pill.boundingRect();
  EXPECT_NEAR(box.height(), 50, 1e-6);
  EXPECT_GE(box.width(), 210 - 1e-6);
  EXPECT_LT(box.width(), 216);
  EXPECT_NEAR(box.center().x(), 100, 1e-6);
}

TEST(BezierPathJagged, EdgeTeethCountAndExtension) {
  struct Case {
    double length, step;
    int64_t count;
    double extra;
  };
  for (const Case& c : std::vector<Case>{{100, 10, 10, 0}, {95, 10, 10, 5}, {3, 10, 1, 7}, {0, 10, 0, 0},
                                         {0.3, 0.1, 3, 0}, {-4, 10, 0, 0}, {10, 0, 0, 0}}) {
    const LWZig::EdgeTeeth t = LWZig::edgeTeeth(c.length, c.step);
    EXPECT_EQ(t.count, c.count) << c.length << " / " << c.step;
    EXPECT_NEAR(t.extra, c.extra, 1e-9) << c.length << " / " << c.step;
  }
}

TEST(BezierPathJagged, AbsurdlyLongEdgesFallBackToThePlainShape) {
  // More teeth than an int64_t holds: the count saturates instead of wrapping to one tooth.
  EXPECT_GE(LWZig::edgeTeeth(1e300, 1).count, int64_t(1) << 62);
  // Two edges of 5e18 teeth each: the fallback test must not overflow on the sum.
  const QRectF r(0, 0, 8e18, 8e18);
  EXPECT_EQ(LWZig::bezierPathWithJaggedRoundedRectInRect(r, 1, 1, 1), bezierPathWithRoundRectInRect(r, 1));
}

TEST(BezierPathJagged, TeethPointInwardOnEverySide) {
  // Left of the direction of travel: a right-going line has its tips above, a down-going one to its right.
  QPainterPath h(QPointF(0, 0));
  LWZig::jaggedLineToPoint(h, {10, 0}, 2, 1);
  expectPoints(vertices(h), {{0, 0}, {2.5, 1}, {5, 0}, {7.5, 1}, {10, 0}});
  QPainterPath v(QPointF(0, 10));
  LWZig::jaggedLineToPoint(v, {0, 0}, 1, 1);
  expectPoints(vertices(v), {{0, 10}, {1, 5}, {0, 0}});
  QPainterPath none(QPointF(3, 3));
  LWZig::jaggedLineToPoint(none, {3, 3}, 4, 1);
  EXPECT_EQ(none.elementCount(), 1);

  // With straight edges on all four sides, no tooth may stick out of the shape's outer outline.
  const double step = 3;
  const QPainterPath shape = LWZig::bezierPathWithJaggedRoundedRectInRect(QRectF(0, 0, 100, 60), 12, 12, step);
  ASSERT_FALSE(shape.isEmpty());
  EXPECT_TRUE(allFinite(shape));
  const QRectF box = shape.boundingRect();
  EXPECT_LE(box.width(), 100 + step + 1e-6);
  EXPECT_GE(box.width(), 100 - 1e-6);
  EXPECT_LE(box.height(), 60 + step + 1e-6);
  EXPECT_NEAR(box.center().y(), 30, 1e-6);
  // The tips of the left edge lie to the right of its base line.
  int leftBase = 0, leftTips = 0;
  for (const QPointF& p : vertices(shape)) {
    if (std::abs(p.x() - box.left()) < 1e-6) ++leftBase;
    if (p.y() > 15 && p.y() < 45 && p.x() > box.left() + 1 && p.x() < box.left() + step + 1) ++leftTips;
  }
  EXPECT_GT(leftBase, 2);
  EXPECT_GT(leftTips, 2);
}

TEST(BezierPathJagged, SmallOrDegenerateShapes) {
  QPainterPath oval;
  oval.addEllipse(QRectF(0, 0, 50, 30));
  EXPECT_EQ(bezierPathWithJaggedOvalInRect(QRectF(0, 0, 50, 30), 2.5), oval);
  QPainterPath thin;
  thin.addEllipse(QRectF(0, 0, 3.9, 30));
  EXPECT_EQ(bezierPathWithJaggedOvalInRect(QRectF(0, 0, 3.9, 30), 10), thin);
  // A negative width is the same rectangle seen from its other corner.
  EXPECT_EQ(bezierPathWithJaggedOvalInRect(QRectF(50, 0, -50, 30), 2.5), oval);

  EXPECT_TRUE(bezierPathWithJaggedPillInRect(QRectF(0, 0, 0, 0), 10).isEmpty());
  EXPECT_TRUE(bezierPathWithJaggedPillInRect(QRectF(0, 0, 100, 0), 10).isEmpty());
  EXPECT_TRUE(LWZig::bezierPathWithJaggedRoundedRectInRect(QRectF(0, 0, 100, 40), 0, 10, 5).isEmpty());
  const QPainterPath big = bezierPathWithJaggedOvalInRect(QRectF(0, 0, 300, 200), 6);
  EXPECT_TRUE(allFinite(big));
  EXPECT_GT(big.elementCount(), 100);
}

TEST(BezierPathStroke, InsideStrokeStaysInsideThePath) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainterPath square;
  square.addRect(10, 10, 20, 20);
  {
    QPainter p(&image);
    strokeInside(square, p, QPen(Qt::black, 2));
  }
  EXPECT_EQ(image.pixelColor(9, 20).alpha(), 0);      // outside: untouched
  EXPECT_EQ(image.pixelColor(10, 20).alpha(), 255);   // the line, one pen width wide, inside
  EXPECT_EQ(image.pixelColor(11, 20).alpha(), 255);
  EXPECT_EQ(image.pixelColor(12, 20).alpha(), 0);
  EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
}
