// The mask brush and canvas: the brush bitmap's falloff, stamp placement and counts, compositing
// and orientation, the keys, and the pointer's size.
#include "BitmapImageRep+Utilities.h"
#include "LWBrush.h"
#include "LWCanvas.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

uint8_t alphaAt(LWBrush& brush, int x, int y) {
  const BrushBitmap& b = brush.brushBitmap();
  return b.data[uint64_t(y) * b.rowBytes + uint64_t(x) * 2 + 1];
}

uint8_t maskAt(const LWCanvas& canvas, int x, int row) {
  const auto& m = *canvas.bitmapImageRep();
  return m.bitmapData()[row * m.bytesPerRow() + x];
}

}  // namespace

TEST(Brush, DefaultBitmapFallsOffLinearly) {
  LWBrush brush;
  ASSERT_EQ(brush.intDiameter(), 20);
  EXPECT_EQ(alphaAt(brush, 17, 9), 126);
  EXPECT_EQ(alphaAt(brush, 19, 9), 24);
  EXPECT_EQ(alphaAt(brush, 0, 0), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      if (std::hypot(x + 0.5 - 10, y + 0.5 - 10) <= 5) {
        EXPECT_EQ(alphaAt(brush, x, y), 255) << x << "," << y;
      }
    }
  EXPECT_EQ(brush.brushBitmap().data[0], 0);  // black paint
}

TEST(Brush, DiameterAndSoftnessLimits) {
  LWBrush brush;
  brush.setDiameter(0.3);
  EXPECT_EQ(brush.diameter(), 1);
  brush.setDiameter(20.5);
  EXPECT_EQ(brush.intDiameter(), 21);
  EXPECT_DOUBLE_EQ(brush.centerOffset(), 10.5);
  EXPECT_EQ(brush.brushBitmap().width, 21u);
  brush.setDiameter(1e9);
  EXPECT_EQ(brush.diameter(), LWBrush::kMaxDiameter);
  brush.setSoftness(3);
  EXPECT_EQ(brush.softness(), 1);
  brush.setSoftness(0);
  brush.setDiameter(10);
  // A hard disc: opaque up to and including R from the centre.
  EXPECT_EQ(alphaAt(brush, 5, 0), 255);   // centre distance sqrt(0.25 + 20.25) < 5
  EXPECT_EQ(alphaAt(brush, 0, 0), 0);
}

TEST(Brush, Keys) {
  LWBrush brush;
  auto key = [&](int k, Qt::KeyboardModifiers m, const char* text, bool repeat = false) {
    QKeyEvent e(QEvent::KeyPress, k, m, QString::fromLatin1(text), repeat);
    return brush.handleKeyDown(e);
  };
  EXPECT_TRUE(key(Qt::Key_BracketRight, Qt::NoModifier, "]"));
  EXPECT_EQ(brush.diameter(), 21);
  EXPECT_TRUE(key(Qt::Key_BraceRight, Qt::ShiftModifier, "}"));
  EXPECT_EQ(brush.diameter(), 31);
  EXPECT_TRUE(key(Qt::Key_BracketLeft, Qt::NoModifier, "[", true));  // repeats count
  EXPECT_EQ(brush.diameter(), 30);
  EXPECT_TRUE(key(Qt::Key_BracketRight, Qt::AltModifier, "]"));
  EXPECT_NEAR(brush.softness(), 0.45, 1e-12);
  EXPECT_TRUE(key(Qt::Key_BracketLeft, Qt::AltModifier, "["));
  EXPECT_NEAR(brush.softness(), 0.5, 1e-12);
  EXPECT_FALSE(key(Qt::Key_BracketRight, Qt::ControlModifier, "]"));
  EXPECT_FALSE(key(Qt::Key_BracketRight, Qt::MetaModifier, "]"));
  EXPECT_EQ(brush.diameter(), 30);
  for (int i = 0; i < 5; ++i) key(Qt::Key_BraceLeft, Qt::ShiftModifier, "{");
  EXPECT_EQ(brush.diameter(), 1);

  EXPECT_TRUE(key(Qt::Key_X, Qt::NoModifier, "x"));
  EXPECT_EQ(brush.grey(), 1);
  EXPECT_FALSE(key(Qt::Key_X, Qt::ShiftModifier, "X"));
  EXPECT_FALSE(key(Qt::Key_X, Qt::NoModifier, "x", true));
  EXPECT_EQ(brush.grey(), 1);
  EXPECT_TRUE(key(Qt::Key_X, Qt::NoModifier, "x"));
  EXPECT_EQ(brush.grey(), 0);
  EXPECT_FALSE(key(Qt::Key_A, Qt::NoModifier, "a"));
}

TEST(Brush, PointerSizeAndCap) {
  LWBrush brush;
  brush.setDiameter(4);
  EXPECT_EQ(brush.brushOutlineSide(1), 10);
  auto cursor = brush.brushCursorAtScale(1);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->hotSpot(), QPoint(5, 5));
  EXPECT_EQ(cursor->pixmap().size(), QSize(10, 10));
  EXPECT_EQ(brush.brushCursorAtScale(1, 2)->pixmap().size(), QSize(20, 20));
  brush.setDiameter(20);
  EXPECT_FALSE(brush.brushCursorAtScale(64));  // 1282 points: drawn by the pane instead
  EXPECT_FALSE(brush.brushOutline(64, 1).isNull());
}

TEST(Canvas, NewIsWhiteAndSharedByReference) {
  auto canvas = LWCanvas::create(40, 40);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(maskAt(*canvas, 0, 0), 255);
  auto over = LWCanvas::create(canvas->bitmapImageRep());
  EXPECT_EQ(over->bitmapImageRep(), canvas->bitmapImageRep());
  EXPECT_FALSE(LWCanvas::create(nullptr));
  EXPECT_FALSE(LWCanvas::create(deviceRGBA8888RepWithPixelWidth(4, 4, true)));
}

TEST(Canvas, StampCompositesAtTheCentreAndTopRowsAreHigh) {
  auto canvas = LWCanvas::create(40, 40);
  LWBrush brush;
  int refreshes = 0;
  brush.mouseDown(QPointF(20, 20), false, *canvas, [&](const QRectF&) { ++refreshes; });
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(maskAt(*canvas, 20, 20), 0);
  EXPECT_EQ(maskAt(*canvas, 0, 0), 255);
  // A pixel 7.5 from the centre takes the ramp: about 255 - 126.
  EXPECT_NEAR(maskAt(*canvas, 27, 19), 255 - 126, 8);

  // y up: a stamp near the top of the canvas changes the first rows of the bitmap.
  auto top = LWCanvas::create(40, 40);
  brush.setDiameter(4);
  brush.mouseDown(QPointF(5, 35), false, *top, {});
  EXPECT_LT(maskAt(*top, 5, 5), 255);
  EXPECT_EQ(maskAt(*top, 5, 34), 255);

  // At a corner only the pixels inside change (the sanitizers watch the rest).
  auto corner = LWCanvas::create(10, 10);
  brush.setDiameter(30);
  brush.mouseDown(QPointF(1.5, 1.5), false, *corner, {});
  brush.mouseDown(QPointF(9.9, 9.9), false, *corner, {});
  EXPECT_EQ(maskAt(*corner, 0, 9), 0);
}

TEST(Canvas, StampCounts) {
  LWBrush brush;  // 20 px: spacing 2 px
  auto canvas = LWCanvas::create(200, 200);
  struct Move {
    QPointF from, to;
    int stamps;
  };
  // Segments from a fresh canvas (last point at the origin).
  const Move moves[] = {
      {{50, 50}, {50, 50}, 1},  // a click
      {{50, 50}, {50, 50}, 0},  // the same spot again
      {{60, 60}, {62, 60}, 1},  // exactly one spacing: once, at its start
      {{70, 70}, {75, 70}, 3},  // 2.5 spacings: at 0, 1/3, 2/3
      {{75, 70}, {75.5, 70}, 0},  // a slow move starting on the last point
      {{80, 80}, {80.5, 80}, 1},  // a slow move starting away from it
  };
  for (const Move& m : moves) EXPECT_EQ(canvas->stampBrush(brush.brushBitmap(), m.from, m.to, {}), m.stamps);
  auto origin = LWCanvas::create(200, 200);
  EXPECT_EQ(origin->stampBrush(brush.brushBitmap(), QPointF(0.5, 0.5), QPointF(0.5, 0.5), {}), 0);
}

TEST(Canvas, FastFirstDragDoesNotStampTheStartTwice) {
  LWBrush brush;
  auto canvas = LWCanvas::create(200, 200);
  std::vector<QRectF> stamps;
  const auto record = [&](const QRectF& r) { stamps.push_back(r); };
  brush.mouseDown(QPointF(50, 50), false, *canvas, record);
  brush.mouseDragged(QPointF(60, 50), *canvas, record);
  ASSERT_EQ(stamps.size(), 5u);  // the click, then 2, 4, 6 and 8 points along; not 0 again
  EXPECT_EQ(stamps[0].center(), QPointF(50, 50));
  EXPECT_EQ(stamps[1].center(), QPointF(52, 50));
}
