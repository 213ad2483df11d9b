// The pane's gestures with a fake view controller: one undo group per eyedropper gesture, the
// pick and pointer tables, zoom by click and drag, hand scrolling, brush strokes and drag-out.
#include "EditorFakes.h"
#include "LWEditorTools.h"
#include "LWImageMimeData.h"

#include <QDrag>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Synthetic mouse events and key states drive the image view, and the outcome is read from the
// fakes, the mask bytes, the zoom factor and the scroll bars. The host supplies the tool and the
// mask canvas and counts undo groups and re-runs, while the delegate records picks by name. A
// gesture is a press, some moves and a release, with the key state set on the view beforehand. The
// tables that choose a pick or a pointer are checked on their own, without a pane. The last tests
// link two panes and look at the drawn brush outline.
struct GesturePane : Pane {
  FakeHost host;
  FakeDelegate delegate;
  explicit GesturePane(QSize size = QSize(300, 200)) : Pane(size) {
    view->setTintamar(&host);
    view->setImageEditorDelegate(&delegate);
    // In the default 300 x 200 pane this image fits at zoom 0.5, so widget point (10, 10) is image
    // pixel (20, 20). Tests that do not set a zoom count on that.
    view->setImageReps({solidImage(600, 400, 100, 100, 100)});
  }
  // The pane goes before the fakes it talks to.
  ~GesturePane() { delete view; }
  void press(QPoint p) { QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, p); }
  void move(QPoint p) {
    // The left button is named as held, which makes this a drag. The hover tests build the same
    // event with no button held.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
  }
  void release(QPoint p) { QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, p); }
};

}  // namespace

TEST(EditorTools, PickTable) {
  const LWKeyState none, shift{.shift = true}, option{.option = true}, spaceShift{.space = true, .shift = true};
  EXPECT_EQ(LWPickFor(1, none), LWPickKind::SetSelectionHue);
  EXPECT_EQ(LWPickFor(1, shift), LWPickKind::AddSelectionHue);
  EXPECT_EQ(LWPickFor(1, option), LWPickKind::SubtractSelectionHue);
  // The modifier has to match exactly: with Space held as well, Shift no longer turns the pick
  // into an addition.
  EXPECT_EQ(LWPickFor(1, spaceShift), LWPickKind::SetSelectionHue);  // not Shift only
  EXPECT_EQ(LWPickFor(2, none), LWPickKind::AddSelectionHue);
  EXPECT_EQ(LWPickFor(2, option), LWPickKind::SubtractSelectionHue);
  EXPECT_EQ(LWPickFor(3, none), LWPickKind::SubtractSelectionHue);
  EXPECT_EQ(LWPickFor(3, shift), LWPickKind::AddSelectionHue);
  // Shift turns tools 1 and 3 into adding, but the target hue has no add or subtract form, so tool
  // 4 keeps its pick.
  EXPECT_EQ(LWPickFor(4, shift), LWPickKind::SetTargetHue);
  // Tool numbers without a pick give an empty result, which a caller has to test before using it.
  EXPECT_FALSE(LWPickFor(5, none));
  EXPECT_FALSE(LWPickFor(-1, none));
}

TEST(EditorTools, KeyStateFromQtModifiers) {
  // Space is not a Qt modifier, so it comes in as a separate flag. Control maps to command, Alt to
  // option and Meta to control.
  EXPECT_EQ(LWKeyStateFromModifiers(Qt::ControlModifier, true), (LWKeyState{.space = true, .command = true}));
  EXPECT_EQ(LWKeyStateFromModifiers(Qt::AltModifier | Qt::ShiftModifier, false),
            (LWKeyState{.shift = true, .option = true}));
  EXPECT_EQ(LWKeyStateFromModifiers(Qt::MetaModifier, false), (LWKeyState{.control = true}));
  EXPECT_EQ(LWKeyStateFromModifiers(Qt::KeypadModifier, false), LWKeyState{});
}

TEST(EditorTools, PointerTable) {
  const LWKeyState none, shift{.shift = true}, option{.option = true}, space{.space = true},
      zoomIn{.space = true, .command = true}, zoomOut{.space = true, .option = true, .command = true},
      command{.command = true};
  // Space takes precedence over the tool, and the last argument closes the hand. Adding Command
  // turns the hand into a zoom pointer, even with tool number -1.
  EXPECT_EQ(LWPointerFor(1, space, false), LWPointer::OpenHand);
  EXPECT_EQ(LWPointerFor(5, space, true), LWPointer::ClosedHand);
  EXPECT_EQ(LWPointerFor(3, zoomIn, false), LWPointer::ZoomIn);
  EXPECT_EQ(LWPointerFor(-1, zoomOut, false), LWPointer::ZoomOut);
  EXPECT_EQ(LWPointerFor(1, none, false), LWPointer::Eyedropper);
  EXPECT_EQ(LWPointerFor(1, shift, false), LWPointer::EyedropperPlus);
  EXPECT_EQ(LWPointerFor(1, option, false), LWPointer::EyedropperMinus);
  EXPECT_EQ(LWPointerFor(2, none, false), LWPointer::EyedropperPlus);
  EXPECT_EQ(LWPointerFor(2, option, false), LWPointer::EyedropperMinus);
  EXPECT_EQ(LWPointerFor(3, none, false), LWPointer::EyedropperMinus);
  EXPECT_EQ(LWPointerFor(4, shift, false), LWPointer::Eyedropper);
  EXPECT_EQ(LWPointerFor(5, none, false), LWPointer::Brush);
  EXPECT_EQ(LWPointerFor(5, option, false), LWPointer::Brush);
  // Command without Space suspends the brush pointer, while Option leaves it in place.
  EXPECT_EQ(LWPointerFor(5, command, false), LWPointer::Arrow);
  EXPECT_EQ(LWPointerFor(-1, none, false), LWPointer::Arrow);
  EXPECT_EQ(LWPointerFor(9, none, false), LWPointer::Arrow);
}

TEST(EditorGestures, OneUndoGroupPerEyedropperGesture) {
  GesturePane pane;
  pane.host.tool = LWToolAddSelectionHue;
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(pane.host.begins, 1);
  EXPECT_EQ(pane.host.ends, 1);
  EXPECT_EQ(pane.delegate.count("add"), 1u);

  pane.press(QPoint(10, 10));
  for (int i = 1; i <= 20; ++i) pane.move(QPoint(10 + i, 10));
  pane.release(QPoint(30, 10));
  EXPECT_EQ(pane.host.begins, 2);
  EXPECT_EQ(pane.host.ends, 2);
  // The total includes the earlier click: 1 + 20 moves = 21. The press adds nothing by itself, as
  // the next case shows by leaving the count at 21.
  EXPECT_EQ(pane.delegate.count("add"), 21u);

  // Released outside the pane: still closed once, and no pick there.
  pane.press(QPoint(10, 10));
  pane.release(QPoint(-50, -50));
  EXPECT_EQ(pane.host.ends, 3);
  EXPECT_EQ(pane.delegate.count("add"), 21u);

  // The tool changes during the press: the group opened is the one closed.
  pane.press(QPoint(10, 10));
  pane.host.tool = LWToolMaskBrush;
  pane.release(QPoint(10, 10));
  EXPECT_EQ(pane.host.begins, 4);
  EXPECT_EQ(pane.host.ends, 4);
  // The reverse case: no group was opened at the press, so the release must not close one,
  // although a picking tool is active by then.
  pane.host.tool = LWToolNone;
  pane.press(QPoint(10, 10));
  pane.host.tool = LWToolSetTargetHue;
  pane.release(QPoint(10, 10));
  EXPECT_EQ(pane.host.begins, 4);
  EXPECT_EQ(pane.host.ends, 4);
  // A depth above 1 would mean that a group was opened inside another.
  EXPECT_EQ(pane.host.maxDepth, 1);
}

TEST(EditorGestures, ZoomByClickAndDrag) {
  GesturePane pane;
  pane.view->zoomToFactor(1, QPointF(300, 200));
  // The clicks below carry NoModifier, so the zoom comes from this key state and not from the
  // mouse event.
  pane.view->setKeyState({.space = true, .command = true});
  // A click zooms one level in, keeping the clicked point under the pointer.
  const QPoint at = pane.view->visibleWidgetRect().topLeft().toPoint() + QPoint(100, 120);
  // Zooming resizes and scrolls the view, so a widget position stops naming the same spot. The
  // image point and its place in the scroll area are kept instead, and compared within 1 because
  // scroll bars hold whole numbers.
  const QPointF spot = pane.view->viewPointFromWidget(QPointF(at));
  const QPointF onScreen = pane.view->mapTo(&pane.area, QPointF(at));
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 1.5);
  const QPointF after = pane.view->mapTo(&pane.area, pane.view->widgetPointFromView(spot));
  EXPECT_NEAR(after.x(), onScreen.x(), 1);
  EXPECT_NEAR(after.y(), onScreen.y(), 1);
  pane.view->setKeyState({.space = true, .option = true, .command = true});
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier,
                    pane.view->visibleWidgetRect().topLeft().toPoint() + QPoint(100, 120));
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 1);

  // A drag 75 points to the right doubles; 600 clamps at 64.
  pane.view->setKeyState({.space = true, .command = true});
  // The start is taken from the part visible now, since the two clicks have moved it.
  const QPoint start = pane.view->visibleWidgetRect().topLeft().toPoint() + QPoint(20, 20);
  pane.press(start);
  pane.move(start + QPoint(75, 0));
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 2);
  pane.release(start + QPoint(75, 0));
}

TEST(EditorGestures, ZoomDragClamps) {
  GesturePane pane(QSize(300, 300));
  pane.view->setImageReps({solidImage(20, 20, 1, 1, 1)});
  pane.view->zoomToFactor(1, QPointF(0, 0));
  pane.view->setKeyState({.space = true, .command = true});
  pane.press(QPoint(5, 5));
  // The local position moves by 1 but the global one by 600. Measured locally the zoom would
  // barely change, as 2^(1/75) is about 1.01. Measured globally it would be 2^8 = 256, which is
  // cut to 64.
  QMouseEvent far(QEvent::MouseMove, QPointF(6, 5), pane.view->mapToGlobal(QPointF(5, 5)) + QPointF(600, 0),
                  Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane.view, &far);
  EXPECT_DOUBLE_EQ(pane.view->currentZoomFactor(), 64);
  pane.release(QPoint(6, 5));
}

TEST(EditorGestures, SpaceDragScrollsTheHand) {
  GesturePane pane;
  // At zoom 2 the image is 1200 x 800 and centred, so both scroll bars have room to move either
  // way.
  pane.view->zoomToFactor(2, QPointF(300, 200));
  const int h = pane.area.horizontalScrollBar()->value(), v = pane.area.verticalScrollBar()->value();
  pane.view->setKeyState({.space = true});
  const QPoint at = pane.view->visibleWidgetRect().topLeft().toPoint() + QPoint(100, 100);
  pane.press(at);
  // The local position stays put and the global one moves by (30, 20). Scrolling shifts the view
  // under the pointer, so local coordinates cannot measure the drag. The bars go down by the same
  // amounts, which makes the image follow the hand.
  QMouseEvent drag(QEvent::MouseMove, QPointF(at), pane.view->mapToGlobal(QPointF(at)) + QPointF(30, 20),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane.view, &drag);
  EXPECT_EQ(pane.area.horizontalScrollBar()->value(), h - 30);
  EXPECT_EQ(pane.area.verticalScrollBar()->value(), v - 20);
  pane.release(at);
  EXPECT_EQ(pane.host.begins, 0);
}

TEST(EditorGestures, BrushStrokesReRunTheShift) {
  GesturePane pane;
  pane.host.tool = LWToolMaskBrush;
  pane.host.canvas = LWCanvas::create(600, 400);
  const auto& mask = *pane.host.canvas->bitmapImageRep();
  pane.press(QPoint(50, 50));
  for (int i = 1; i <= 10; ++i) pane.move(QPoint(50 + 3 * i, 50));
  pane.release(QPoint(80, 50));
  // Ten moves still give a single re-run for the whole stroke.
  EXPECT_EQ(pane.host.processed, 1);
  // Zoom 0.5: widget (50, 50) is mask pixel (100, 100).
  EXPECT_LT(mask.bitmapData()[100 * mask.bytesPerRow() + 100], 255);
  // Mask column 150 is widget x = 75, which falls between the moves at 74 and 77, so the stroke
  // has to be continuous there.
  EXPECT_LT(mask.bitmapData()[100 * mask.bytesPerRow() + 150], 255);

  // Released outside the pane: the result must still show the stroke.
  pane.press(QPoint(50, 150));
  pane.move(QPoint(60, 150));
  pane.release(QPoint(-40, 150));
  EXPECT_EQ(pane.host.processed, 2);

  // Option-click: no stroke, but a re-run.
  pane.view->setKeyState({.option = true});
  // Widget (150, 150) is mask pixel (300, 300) at zoom 0.5, well away from both strokes.
  const uint8_t before = mask.bitmapData()[300 * mask.bytesPerRow() + 300];
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
  EXPECT_EQ(mask.bitmapData()[300 * mask.bytesPerRow() + 300], before);
  EXPECT_EQ(pane.host.processed, 3);

  // A mask of another size is not painted.
  pane.view->setKeyState({});
  pane.host.canvas = LWCanvas::create(60, 40);
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // The canvas has been replaced, so its bitmap is fetched again; the earlier reference belongs to
  // the old one. A new mask is 255 throughout, and the loop covers whole rows, padding included.
  const auto& small = *pane.host.canvas->bitmapImageRep();
  for (int64_t i = 0; i < small.bytesPerRow() * small.pixelsHigh(); ++i) ASSERT_EQ(small.bitmapData()[i], 255);
}

TEST(EditorGestures, DragOutAfterThreeImagePoints) {
  FakeDocument document;
  GesturePane pane;
  pane.view->setEditorDocument(&document);
  pane.view->setAllowsDrag(true);
  // Image points count upwards, so (0, 400) is the top left corner. With that corner in view at
  // zoom 1, widget and bitmap positions agree.
  pane.view->zoomToFactor(1, QPointF(0, 400));
  int drags = 0;
  QPoint hotSpot;
  QStringList formats;
  // The hook gets the prepared drag and returns at once, where QDrag::exec would wait for a drop.
  // The values are copied out here because the drag is only lent for the call.
  pane.view->dragRunner = [&](QDrag& drag) {
    ++drags;
    hotSpot = drag.hotSpot();
    formats = drag.mimeData()->formats();
    EXPECT_LE(drag.pixmap().width(), 128);
    return Qt::CopyAction;
  };
  pane.press(QPoint(30, 30));
  pane.move(QPoint(33, 30));  // 3 image points: not yet
  EXPECT_EQ(drags, 0);
  // The distance must exceed 3 image points: 33 - 30 = 3 is not enough, 34 - 30 = 4 is.
  pane.move(QPoint(34, 30));
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(formats.value(0), LWNativeImageMimeType());
  EXPECT_TRUE(formats.contains("image/png"));
  // 600 x 400 fits 128 x 85: pixel (34, 30) of 600 x 400.
  EXPECT_EQ(hotSpot, QPoint(int(34.0 / 600 * 128), int(30.0 / 400 * 85)));
  // The drag ended the gesture: the next press starts afresh, the release does nothing more.
  pane.release(QPoint(34, 30));
  pane.view->setAllowsDrag(false);
  pane.press(QPoint(30, 30));
  pane.move(QPoint(60, 30));
  pane.release(QPoint(60, 30));
  EXPECT_EQ(drags, 1);
}

TEST(EditorGestures, HoverAndLeave) {
  GesturePane pane;
  QTest::mouseMove(pane.view, QPoint(10, 10));
  QMouseEvent hover(QEvent::MouseMove, QPointF(10, 10), pane.view->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane.view, &hover);
  // At least one, since QTest::mouseMove may cause a hover of its own before the event sent by
  // hand.
  ASSERT_GE(pane.delegate.count("hover"), 1u);
  EXPECT_EQ(pane.delegate.picks.back().second, QPointF(20, 20));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(pane.view, &leave);
  EXPECT_EQ(pane.delegate.hoverOuts, 1);
}

TEST(EditorGestures, KeysResetWhenTheWindowIsDeactivated) {
  GesturePane pane;
  pane.view->setKeyState({.space = true});
  // Once another window is active, key releases no longer reach this one. Without the reset, Space
  // would seem held when the user comes back.
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(pane.view, &deactivate);
  EXPECT_EQ(pane.view->keyState(), LWKeyState{});
}

TEST(EditorGestures, DebugChordWithoutATool) {
  GesturePane pane;
  pane.view->setKeyState({.control = true, .option = true, .command = true});
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(pane.delegate.count("debug"), 1u);
  // The keys stay as they were, so the tool alone makes the difference: with one chosen, the chord
  // adds no second debug pick.
  pane.host.tool = LWToolSetSelectionHue;
  QTest::mouseClick(pane.view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(pane.delegate.count("debug"), 1u);
}

TEST(TandemScrollView, PanesFollowEachOther) {
  GesturePane a, b;
  b.view->setImageReps({solidImage(600, 400, 1, 2, 3)});
  // The panes follow each other in both directions, so a change passed on must settle and not
  // bounce back and forth. Their pixels differ but their sizes match, and size is what links them.
  a.area.startSynchronizingWithScrollView(&b.area);
  b.area.startSynchronizingWithScrollView(&a.area);
  a.view->zoomToFactor(3, QPointF(300, 200));
  EXPECT_DOUBLE_EQ(b.view->currentZoomFactor(), 3);
  // A pane still marked as fitted would choose its own zoom at the next resize and drift from its
  // partner.
  EXPECT_FALSE(b.view->zoomedToFit());
  EXPECT_EQ(b.view->size(), a.view->size());
  EXPECT_EQ(b.area.horizontalScrollBar()->value(), a.area.horizontalScrollBar()->value());
  EXPECT_EQ(b.area.verticalScrollBar()->value(), a.area.verticalScrollBar()->value());
  b.area.horizontalScrollBar()->setValue(100);
  EXPECT_EQ(a.area.horizontalScrollBar()->value(), 100);
  // The user's zoom survives a resize of either pane.
  b.area.resize(320, 220);
  EXPECT_DOUBLE_EQ(a.view->currentZoomFactor(), 3);
  EXPECT_DOUBLE_EQ(b.view->currentZoomFactor(), 3);

  // Images of different sizes stay independent.
  b.view->setImageReps({solidImage(60, 40, 1, 2, 3)});
  // Read after the new image is set, since setting it may change the zoom.
  const double zb = b.view->currentZoomFactor();
  a.view->zoomToFactor(2, QPointF(300, 200));
  EXPECT_DOUBLE_EQ(b.view->currentZoomFactor(), zb);
}

TEST(EditorGestures, ALargeBrushOutlineIsDrawnByThePane) {
  GesturePane pane(QSize(200, 200));
  pane.host.tool = LWToolMaskBrush;
  pane.host.canvas = LWCanvas::create(600, 400);
  pane.view->setImageReps({solidImage(600, 400, 100, 100, 100)});
  const QPoint at = pane.view->visibleWidgetRect().topLeft().toPoint() + QPoint(100, 100);
  // At 0.33 the 20-pixel brush fits a pointer; at 8 it would be 162 points: too large for X11.
  QTest::mouseMove(pane.view, at);
  pane.view->setKeyState({});
  EXPECT_NE(pane.view->cursor().shape(), Qt::CrossCursor);
  pane.view->zoomToFactor(8, pane.view->viewPointFromWidget(QPointF(at)));
  // The view has grown and scrolled, so the same place in the pane has new widget coordinates. The
  // cursor and the hover event both go there.
  const QPoint still = pane.view->visibleWidgetRect().topLeft().toPoint() + QPoint(100, 100);
  QCursor::setPos(pane.view->mapToGlobal(still));
  QMouseEvent hover(QEvent::MouseMove, QPointF(still), pane.view->mapToGlobal(QPointF(still)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(pane.view, &hover);
  pane.view->setKeyState({});
  EXPECT_EQ(pane.view->cursor().shape(), Qt::CrossCursor);
  // The outline's ring passes 80 points left of the pointer; the core is shaded in the paint
  // colour; beyond the ring the image shows as it is.
  const QImage shot = pane.view->grab(QRect(still - QPoint(100, 100), QSize(200, 200))).toImage();
  bool ring = false;
  // The grab is centred on the pointer, so the ring 80 points to its left falls near x = 20. A few
  // columns either side are searched for a clear departure from the image's 100.
  for (int x = 15; x <= 25; ++x) ring |= std::abs(qRed(shot.pixel(x, 100)) - 100) > 40;
  EXPECT_TRUE(ring);
  EXPECT_NEAR(qRed(shot.pixel(100, 100)), 50, 2);
  EXPECT_EQ(shot.pixel(5, 100), qRgb(100, 100, 100));
}
