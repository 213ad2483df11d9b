// The image pane's arithmetic: zoom levels, bitmap mapping, fitting, drag zoom and the drop
// view's layout.
#include "LWFileDropLayout.h"
#include "LWImageEditorGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ZoomLevels, NextLevelInBothDirections) {
  struct Case {
    double from;
    int direction;
    double to;
  } cases[] = {
      {1, 1, 1.5},    {1, -1, 2.0 / 3},  {64, 1, 64},       {0.02, -1, 0.02}, {0.64, 1, 1},
      {0.64, -1, 0.5}, {100, 1, 64},     {100, -1, 64},     {0.98, 1, 1.5},   {1.05, -1, 2.0 / 3},
      {0.001, 1, 0.02}, {0.001, -1, 0.02}, {32, 1, 64},     {0.03, -1, 0.02},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(nextZoomFactorForZoomFactor(c.from, c.direction), c.to) << c.from << " " << c.direction;
}

TEST(ImageGeometry, BitmapPointsFromImagePoints) {
  // 100 x 50 pixels at 144 dpi: 50 x 25 points.
  LWImageGeometry g{QSizeF(50, 25), QSizeF(100, 50), 1};
  struct Case {
    QPointF view;
    QPointF bitmap;
  } cases[] = {
      {{0, 0}, {0, 49}},          // the bottom edge is the last row
      {{0, 24.99}, {0, 0}},       // the top is the first row
      {{49.99, 12.5}, {99, 25}},  //
      {{0.4, 24.8}, {0, 0}},      // truncation within a pixel's area
      {{0.5, 24.8}, {1, 0}},      //
      {{50, 10}, {-1, -1}},       // x = w
      {{10, 25}, {-1, -1}},       // y = h
      {{-0.1, 10}, {-1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(g.bitmapPointFromLocalPoint(c.view), c.bitmap) << c.view.x() << "," << c.view.y();
}

TEST(ImageGeometry, WidgetPixelsAndImagePointsMapBothWays) {
  LWImageGeometry g{QSizeF(50, 25), QSizeF(100, 50), 4};
  EXPECT_EQ(g.widgetSize(), QSize(400, 200));
  EXPECT_EQ(g.viewPointFromWidget(QPointF(0, 0)), QPointF(0, 25));
  EXPECT_EQ(g.viewPointFromWidget(QPointF(400, 200)), QPointF(50, 0));
  EXPECT_EQ(g.widgetPointFromView(QPointF(25, 12.5)), QPointF(200, 100));
  EXPECT_EQ(g.bitmapRectFromWidget(QRectF(6, 6, 8, 8)), QRect(1, 1, 3, 3));
  EXPECT_EQ(g.bitmapPointFromWidget(QPointF(0, 0)), QPointF(0, 0));  // the top edge is the first row
  EXPECT_EQ(g.bitmapPointFromWidget(QPointF(399.5, 199.9)), QPointF(99, 49));
  EXPECT_EQ(g.bitmapPointFromWidget(QPointF(400, 10)), QPointF(-1, -1));
  EXPECT_EQ(g.bitmapPointFromWidget(QPointF(-0.1, 10)), QPointF(-1, -1));
  EXPECT_EQ(g.bitmapRectFromWidget(QRectF(-50, -50, 10, 10)), QRect());
}

TEST(ImageGeometry, FitUsesPixelsPerPoint) {
  // 200 x 100 points of 400 x 200 pixels into 100 x 100: 0.5 points per point, 0.25 per pixel.
  EXPECT_DOUBLE_EQ(fitZoomFactor(QSizeF(200, 100), QSizeF(400, 200), QSizeF(100, 100)), 0.25);
  EXPECT_DOUBLE_EQ(fitZoomFactor(QSizeF(10, 10), QSizeF(10, 10), QSizeF(100, 50)), 5);
}

TEST(ImageGeometry, DragZoomDoublesPer75PointsAndClamps) {
  EXPECT_DOUBLE_EQ(dragZoomFactor(1, 75), 2);
  EXPECT_DOUBLE_EQ(dragZoomFactor(1, -75), 0.5);
  EXPECT_DOUBLE_EQ(dragZoomFactor(1, 600), 64);
  EXPECT_DOUBLE_EQ(dragZoomFactor(1, -600), 1.0 / 64);
  EXPECT_DOUBLE_EQ(dragZoomFactor(4, 0), 4);
}

TEST(ImageGeometry, AnchoredOriginKeepsTheAnchor) {
  const QPointF o = anchoredOrigin(QPointF(100, 100), QPointF(50, 60), 1, 2);
  EXPECT_EQ(o, QPointF(75, 80));
  // The anchor sits at the same screen offset from the origin before and after.
  EXPECT_DOUBLE_EQ((100 - 50) * 1.0, (100 - o.x()) * 2.0);
}

TEST(FileDropLayout, DashFillsTheOutlineWithWholePeriods) {
  int n = -1;
  double u = -1;
  dropBorderDash(24, &n, &u);
  EXPECT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(u, 1.5);
  dropBorderDash(25, &n, &u);  // 25 mod 16 = 9 rounds up
  EXPECT_EQ(n, 2);
  dropBorderDash(5, &n, &u);  // too short for one period: no border, no division by zero
  EXPECT_EQ(n, 0);
  EXPECT_EQ(u, 0);
  const QRectF r8(8, 8, 284, 184);
  EXPECT_NEAR(dropBorderOutlineLength(r8), 2 * 284 + 2 * 184 - 72 + 56.548667764616276, 1e-9);
}

TEST(FileDropLayout, ArrowAndTextCentredTogether) {
  const QRectF bounds(0, 0, 400, 300);
  const LWFileDropLayout l = fileDropLayout(bounds, QSizeF(100, 20), true);
  ASSERT_TRUE(l.drawArrow);
  EXPECT_DOUBLE_EQ(l.arrow.height(), 90);
  EXPECT_DOUBLE_EQ(l.arrow.width(), 60);
  EXPECT_DOUBLE_EQ(l.arrow.y(), l.text.y() + 20 + 8);  // above the text (y up)
  const double groupBottom = l.text.y(), groupTop = l.arrow.y() + l.arrow.height();
  EXPECT_NEAR(groupBottom - l.inner.y(), l.inner.y() + l.inner.height() - groupTop, 1e-9);
  EXPECT_DOUBLE_EQ(l.text.x(), 32 + (336 - 100) / 2.0);
}

TEST(FileDropLayout, EmptyMessageAndShortAreas) {
  const LWFileDropLayout empty = fileDropLayout(QRectF(0, 0, 200, 120), QSizeF(0, 0), true);
  ASSERT_TRUE(empty.drawArrow);
  EXPECT_DOUBLE_EQ(empty.arrow.height(), 56);  // min(90, R32.height)
  const LWFileDropLayout tight = fileDropLayout(QRectF(0, 0, 300, 80), QSizeF(100, 20), true);
  EXPECT_FALSE(tight.drawArrow);  // R32 is 16 high, the text 20
  EXPECT_DOUBLE_EQ(tight.text.x(), 100);
  const LWFileDropLayout tiny = fileDropLayout(QRectF(0, 0, 10, 10), QSizeF(), true);
  EXPECT_FALSE(tiny.drawBorder);
}
