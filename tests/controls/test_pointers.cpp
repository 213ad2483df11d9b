// The program's own pointers come from its resources, with their hot spots.
// The shadow drawn beneath a pointer is checked too, at pixel ratio two.
#include "Cursor+LWExtras.h"

#include <gtest/gtest.h>

TEST(Pointers, EveryPointerHasArtworkAndItsHotSpot) {
  struct Case {
    const char* name;
    std::optional<QCursor> (*make)();
    QPoint hotSpot;
  } cases[] = {
      {"zoomIn", zoomInCursor, {6, 6}},          {"zoomOut", zoomOutCursor, {6, 6}},
      {"pickSpot", pickSpotCursor, {8, 8}},      {"pickSpotAdd", pickSpotCursorAdd, {8, 8}},
      {"eyedropper", eyedropperCursor, {0, 15}}, {"eyedropperMinus", eyedropperMinusCursor, {0, 15}},
      {"eyedropperPlus", eyedropperPlusCursor, {0, 15}},
  };
  for (const Case& c : cases) {
    const std::optional<QCursor> cursor = c.make();
    ASSERT_TRUE(cursor.has_value()) << c.name;
    EXPECT_EQ(cursor->hotSpot(), c.hotSpot) << c.name;
    const QPixmap pixmap = cursor->pixmap();
    EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(32, 32)) << c.name;
    // The hot spot lies on drawn pixels, not on a transparent margin.
    const QImage image = pixmap.toImage();
    const QPoint spot = c.hotSpot * pixmap.devicePixelRatio();
    int nearby = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = 0; dx <= 2; ++dx)
        if (image.rect().contains(spot + QPoint(dx, dy)) && qAlpha(image.pixel(spot + QPoint(dx, dy))) > 0) ++nearby;
    EXPECT_GT(nearby, 0) << c.name;
  }
}

#include "LWShadow.h"

#include <QPainter>

TEST(Shadow, FallsBesideTheShapeAtRatioTwo) {
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    LWFillPathWithShadow(p, [] {
      QPainterPath path;
      path.addRect(10, 10, 10, 10);
      return path;
    }(), QBrush(Qt::red), LWShadow{QPointF(0, 3), 0, QColor(0, 0, 0, 255)});
  }
  // In device pixels: the square covers 20..40, its shadow 26..46 below it, nothing far away.
  EXPECT_EQ(image.pixel(30, 30), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(30, 44), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(70, 70), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(30, 90), qRgb(255, 255, 255));
}
