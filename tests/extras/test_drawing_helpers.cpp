// Tests of the shared drawing helpers: the y-up flip, arcs between tangents, the angled
// gradient's end points and the soft shadow.
#include "LWAngledGradient.h"
#include "LWFlippedGeometry.h"
#include "LWPathArcs.h"
#include "LWShadow.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

TEST(FlippedGeometry, FlipsOnceAndBack) {
  EXPECT_EQ(LWFlippedPoint({3, 2}, 10), QPointF(3, 8));
  EXPECT_EQ(LWFlippedRect(QRectF(1, 2, 4, 3), 10), QRectF(1, 5, 4, 3));
  EXPECT_EQ(LWFlippedRect(LWFlippedRect(QRectF(1, 2, 4, 3), 10), 10), QRectF(1, 2, 4, 3));

  // A unit square at the y-up origin lands in the bottom-left pixel.
  QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    LWFlippedPainter flip(p, img.height());
    p.fillRect(QRectF(0, 0, 1, 1), Qt::red);
  }
  EXPECT_EQ(img.pixelColor(0, 3), QColor(Qt::red));
  EXPECT_EQ(img.pixelColor(0, 0).alpha(), 0);
}

TEST(PathArcs, ArcFromPointIsTangentToBothLines) {
  QPainterPath path(QPointF(0, 0));
  LWAppendArcFromPoint(path, {10, 0}, {10, 10}, 2);
  EXPECT_NEAR(path.currentPosition().x(), 10, 1e-9);
  EXPECT_NEAR(path.currentPosition().y(), 2, 1e-9);
  // Every point of the arc lies on the circle of radius 2 about (8, 2).
  for (qreal t = 0.5; t < 1.0; t += 0.1) {
    const QPointF p = path.pointAtPercent(t);
    if (p.x() < 8) continue;
    EXPECT_NEAR(std::hypot(p.x() - 8, p.y() - 2), 2, 0.01) << t;
  }
  // A right turn bends the other way.
  QPainterPath right(QPointF(0, 0));
  LWAppendArcFromPoint(right, {10, 0}, {10, -10}, 2);
  EXPECT_NEAR(right.currentPosition().y(), -2, 1e-9);
  // Collinear points or a zero radius give a line to the corner.
  QPainterPath line(QPointF(0, 0));
  LWAppendArcFromPoint(line, {5, 0}, {10, 0}, 2);
  LWAppendArcFromPoint(line, {5, 5}, {0, 5}, 0);
  EXPECT_EQ(line.currentPosition(), QPointF(5, 5));
}

TEST(PathArcs, ArcsRunCounterClockwiseWithYUp) {
  QPainterPath path;
  LWAppendArc(path, {0, 0}, 1, 0, 90);
  EXPECT_NEAR(path.elementAt(0).x, 1, 1e-12);
  EXPECT_NEAR(path.currentPosition().x(), 0, 1e-12);
  EXPECT_NEAR(path.currentPosition().y(), 1, 1e-12);
  EXPECT_NEAR(path.pointAtPercent(0.5).y(), std::sqrt(0.5), 1e-3);
}

TEST(PathArcs, HugeAnglesAreTakenModulo360) {
  // Neither the angles in radians nor their difference may overflow: -1.7e308 and 1.7e308 degrees
  // are -152 and 152 degrees, an arc of 304 degrees counter-clockwise.
  QPainterPath wide;
  LWAppendArc(wide, {0, 0}, 10, -1.7e308, 1.7e308);
  QPainterPath plain;
  LWAppendArc(plain, {0, 0}, 10, std::fmod(-1.7e308, 360.0), std::fmod(1.7e308, 360.0));
  ASSERT_EQ(wide.elementCount(), plain.elementCount());
  EXPECT_GT(wide.elementCount(), 1);
  for (int i = 0; i < wide.elementCount(); ++i) {
    EXPECT_NEAR(wide.elementAt(i).x, plain.elementAt(i).x, 1e-9) << i;
    EXPECT_NEAR(wide.elementAt(i).y, plain.elementAt(i).y, 1e-9) << i;
  }
}

TEST(AngledGradient, SpansTheRectangleAlongTheAngle) {
  struct Case {
    qreal angle;
    QPointF start, end;
  };
  const QRectF r(0, 0, 100, 50);
  for (const Case& c : {Case{0, {0, 25}, {100, 25}}, Case{90, {50, 0}, {50, 50}}, Case{-90, {50, 50}, {50, 0}},
                        Case{180, {100, 25}, {0, 25}}}) {
    const QLinearGradient g = LWAngledGradient(r, c.angle, {{0, Qt::black}, {1, Qt::white}});
    EXPECT_NEAR(g.start().x(), c.start.x(), 1e-9) << c.angle;
    EXPECT_NEAR(g.start().y(), c.start.y(), 1e-9) << c.angle;
    EXPECT_NEAR(g.finalStop().x(), c.end.x(), 1e-9) << c.angle;
    EXPECT_NEAR(g.finalStop().y(), c.end.y(), 1e-9) << c.angle;
  }
  // At 45° on a square the end points are the corners.
  const QLinearGradient diagonal = LWAngledGradient(QRectF(0, 0, 100, 100), 45, {});
  EXPECT_NEAR(diagonal.start().x(), 0, 1e-9);
  EXPECT_NEAR(diagonal.finalStop().y(), 100, 1e-9);
}

TEST(Shadow, FallsAtTheOffsetAndSoftensWithTheBlur) {
  QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainterPath square;
  square.addRect(10, 10, 20, 20);
  {
    QPainter p(&img);
    LWFillPathWithShadow(p, square, Qt::red, LWShadow{QPointF(15, 15), 0, QColor(0, 0, 255)});
  }
  EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::red));   // the shape on top
  EXPECT_EQ(img.pixelColor(40, 40), QColor(0, 0, 255));  // the shadow beside it
  EXPECT_EQ(img.pixelColor(50, 50).alpha(), 0);

  // A step edge becomes a ramp about the edge; far from it nothing changes.
  QImage mask(41, 41, QImage::Format_Alpha8);
  mask.fill(0);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x <= 20; ++x) mask.scanLine(y)[x] = 255;
  const QImage soft = LWBlurredAlpha(mask, 6);
  const uchar* row = soft.constScanLine(20);
  EXPECT_GT(row[20], 64);
  EXPECT_LT(row[20], 192);
  EXPECT_GT(row[22], 0);
  EXPECT_EQ(row[40], 0);
  EXPECT_EQ(row[10], 255);
}

TEST(Shadow, FallsInTheSamePlaceAtEveryPixelRatio) {
  // Ratio 2: the shadow lies at the same points as at ratio 1 (not twice as far and twice as big),
  // in the device's own pixels, and a rendered layer draws again where it was made.
  for (qreal dpr : {1.0, 2.0}) {
    QImage img(QSize(60, 60) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainterPath square;
    square.addRect(10, 10, 20, 20);
    const LWShadow shadow{QPointF(15, 15), 0, QColor(0, 0, 255)};
    LWShadowLayer layer;
    {
      QPainter p(&img);
      layer = LWRenderShadow(p, shadow, square.boundingRect(), [&](QPainter& q) { q.fillPath(square, Qt::red); });
      LWFillPathWithShadow(p, square, Qt::red, shadow);
    }
    const auto at = [&](double x, double y) { return img.pixelColor(QPoint(int(x * dpr), int(y * dpr))); };
    EXPECT_EQ(at(20, 20), QColor(Qt::red)) << dpr;
    EXPECT_EQ(at(40, 40), QColor(0, 0, 255)) << dpr;
    EXPECT_EQ(at(44.5, 44.5), QColor(0, 0, 255)) << dpr;
    EXPECT_EQ(at(46, 46).alpha(), 0) << dpr;
    EXPECT_EQ(at(55, 55).alpha(), 0) << dpr;
    ASSERT_FALSE(layer.isNull());
    EXPECT_EQ(layer.image.devicePixelRatio(), dpr);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      LWDrawShadowLayer(p, layer);
    }
    EXPECT_EQ(at(40, 40), QColor(0, 0, 255)) << dpr;
    EXPECT_EQ(at(20, 20).alpha(), 0) << dpr;
  }
}

TEST(Shadow, AbsurdBlurRadiiAndOffsetsStayDefined) {
  QImage img(30, 30, QImage::Format_ARGB32_Premultiplied);
  QPainterPath square;
  square.addRect(10, 10, 10, 10);
  for (const auto& [offset, blur] : {std::pair{QPointF(0, 0), 3e9}, std::pair{QPointF(0, 0), 1e300},
                                     std::pair{QPointF(1e300, -1e300), 2.0}, std::pair{QPointF(5e9, 0), 5e9}}) {
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      LWFillPathWithShadow(p, square, Qt::red, LWShadow{offset, blur, QColor(0, 0, 255)});
    }
    EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::red)) << blur;  // the shape is drawn
    EXPECT_EQ(img.pixelColor(2, 2).alpha(), 0) << blur;          // a shadow spread that far is too faint to show
  }
  // A blur far wider than the mask spreads it to nothing, as a wide enough finite blur does.
  QImage mask(8, 8, QImage::Format_Alpha8);
  mask.fill(255);
  for (qreal blur : {1e4, 1e12, 1e300}) {
    const QImage soft = LWBlurredAlpha(mask, blur);
    ASSERT_EQ(soft.size(), mask.size());
    EXPECT_EQ(soft.pixelColor(4, 4).alpha(), 0) << blur;
  }
}
