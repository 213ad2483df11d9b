// The path-walk debugging callbacks: the segment lands flipped about the origin, in its colour.
// The segments are stroked on a small image and its pixels read back.
#include "LWPathDebug.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(PathDebug, SegmentsAreStrokedFlippedAboutTheOriginInGreenAndBlue) {
  QImage image(20, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    const QPointF origin(0.5, 19.5);  // pixel centres
    EXPECT_EQ(LWDebugStrokeGreenLine(p, {2, 2}, {15, 2}, origin), 0);
    EXPECT_EQ(LWDebugStrokeBlueLine(p, {2, 10}, &image, {15, 10}, origin), 0);
    EXPECT_EQ(LWDebugCallbackNoOp({0, 0}, {19, 19}, origin), 0);
  }
  EXPECT_EQ(image.pixelColor(8, 17), QColor(0, 255, 0));  // y = 19.5 − 2
  EXPECT_EQ(image.pixelColor(8, 9), QColor(0, 0, 255));   // y = 19.5 − 10
  EXPECT_EQ(image.pixelColor(8, 2), QColor(Qt::white));
}
