// The image pane's interactive half: the hand and zoom gestures, the eyedroppers with one undo
// group per gesture, brush strokes that re-run the shift at mouse-up, drag-out, hover, pointers.
#include "Cursor+LWExtras.h"
#include "LWBrush.h"
#include "LWCanvas.h"
#include "LWDisplayImage.h"
#include "LWEditorTools.h"
#include "LWGeometry.h"
#include "LWImageEditorView.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

// Turns mouse, key and window events over the pane into zooming, scrolling, hue picks, brush
// strokes and drag-outs. A press records the pointer, scroll position and zoom; moves and the
// release measure against those values, but read the tool and the held keys afresh, so the action
// can change in mid-gesture. Release, drag-out and loss of the mouse grab all end in
// finishGesture, which closes the undo group and clears the shared state. New key state refreshes
// the pointer at once.
void LWImageEditorView::setKeyState(const LWKeyState& keys) {
  keys_ = keys;
  cursorUpdate();
}

void LWImageEditorView::resetKeyState() { setKeyState(LWKeyState{}); }

// Works out the pointer from the tool, the held keys and the button, so it must run again after a
// change to one of them. It also decides whether paintEvent draws the brush outline.
void LWImageEditorView::cursorUpdate() {
  const QPointF local = mapFromGlobal(QCursor::pos());
  const bool wasShown = brushOutlineShown_;
  brushOutlineShown_ = false;
  std::optional<QCursor> cursor;
  switch (LWPointerFor(tool(), keys_, mouseDown_)) {
    case LWPointer::OpenHand: cursor = QCursor(Qt::OpenHandCursor); break;
    case LWPointer::ClosedHand: cursor = QCursor(Qt::ClosedHandCursor); break;
    case LWPointer::ZoomIn: cursor = zoomInCursor(); break;
    case LWPointer::ZoomOut: cursor = zoomOutCursor(); break;
    case LWPointer::Eyedropper: cursor = eyedropperCursor(); break;
    case LWPointer::EyedropperPlus: cursor = eyedropperPlusCursor(); break;
    case LWPointer::EyedropperMinus: cursor = eyedropperMinusCursor(); break;
    case LWPointer::Brush:
      if (LWBrush* brush = host_ ? host_->maskBrush() : nullptr) {
        cursor = brush->brushCursorAtScale(zoom_, devicePixelRatioF());
        // Too large for a pointer: a small cross, with the outline drawn by the pane.
        if (!cursor) {
          cursor = QCursor(Qt::CrossCursor);
          brushOutlineShown_ = underMouse() || rect().contains(local.toPoint());
        }
      } else {
        cursor = QCursor(Qt::ArrowCursor);
      }
      break;
    case LWPointer::Arrow: cursor = QCursor(Qt::ArrowCursor); break;
  }
  // The old flag counts too: an outline that has just been switched off needs a repaint to erase
  // it.
  if (brushOutlineShown_ || wasShown) update();
  // Qt shows a widget's pointer only over the widget, so one set outside changes nothing visible.
  if (cursor) setCursor(*cursor);
}

// The area to repaint for an outline centred at `at`. The 2-pixel margin takes up the fraction
// that floor drops, since the outline is drawn at the unrounded position. With side 21 at (100.6,
// 50.2) the rectangle starts at (88, 38) and measures 25 by 25.
QRect LWImageEditorView::brushOutlineRect(QPointF at) const {
  LWBrush* brush = host_ ? host_->maskBrush() : nullptr;
  if (!brush) return {};
  const int side = brush->brushOutlineSide(zoom_);
  return QRect(int(std::floor(at.x())) - side / 2 - 2, int(std::floor(at.y())) - side / 2 - 2, side + 4, side + 4);
}

void LWImageEditorView::drawBrushOutline(QPainter& painter) {
  LWBrush* brush = host_ ? host_->maskBrush() : nullptr;
  if (!brush) return;
  const QPixmap outline = brush->brushOutline(zoom_, devicePixelRatioF());
  if (outline.isNull()) return;
  const double side = brush->brushOutlineSide(zoom_);
  painter.drawPixmap(QPointF(pointerWidget_.x() - std::floor(side / 2), pointerWidget_.y() - std::floor(side / 2)),
                     outline);
}

void LWImageEditorView::hover(QPointF widget) {
  if (!delegate_ || !imageRep()) return;
  performDelegateSelector(LWPickKind::Hover, geometry().bitmapPointFromWidget(widget));
}

// Tool and keys together choose the kind of pick; when they give none, nothing is sent.
void LWImageEditorView::pick(QPointF widget) {
  if (const auto kind = LWPickFor(tool(), keys_))
    performDelegateSelector(*kind, geometry().bitmapPointFromWidget(widget));
}

// Needs host_ to be set. Both callers come here only while tool() answers the mask brush, which it
// cannot do without a host.
void LWImageEditorView::brushStroke(QPointF widget, bool first) {
  LWBrush* brush = host_->maskBrush();
  LWCanvas* canvas = host_->exMaskCanvas();
  if (!brush || !canvas || !imageRep()) return;
  // The mask must lie on the image's grid, or the stroke would land elsewhere than it shows.
  if (canvas->pixelsWide() != imageRep()->pixelsWide() || canvas->pixelsHigh() != imageRep()->pixelsHigh()) return;
  // The pixel counts agree by now, but the point sizes may not. Matching them lets a point of the
  // image serve unchanged as a point of the canvas.
  if (canvas->size() != imageSize()) canvas->setSize(imageSize());
  const QPointF p = viewPointFromWidget(widget);
  const auto refresh = [this, canvas](const QRectF& r) { maskChanged(canvas->bitmapRectFromCanvas(r)); };
  if (first)
    brush->mouseDown(p, keys_.shift, *canvas, refresh);
  else
    brush->mouseDragged(p, *canvas, refresh);
  // Set only once the checks above have passed, so a release outside the pane can tell whether the
  // brush was reached.
  stamped_ = true;
}

void LWImageEditorView::mousePressEvent(QMouseEvent* event) {
  // Other buttons, and a second press during a gesture, are left to the parent widget.
  if (event->button() != Qt::LeftButton || mouseDown_) {
    event->ignore();
    return;
  }
  setFocus(Qt::MouseFocusReason);
  mouseDown_ = true;
  // Global, because the pane itself moves under the pointer while it scrolls or zooms, which would
  // distort distances taken in its own coordinates.
  mouseDownWindowPoint_ = event->globalPosition();
  mouseDownPoint_ = viewPointFromWidget(event->position());
  if (QScrollArea* area = scrollArea())
    mouseDownOrigin_ = QPointF(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
  mouseDownZoomFactor_ = zoom_;
  stamped_ = false;
  const int64_t t = tool();
  if (t == LWToolMaskBrush && LWBrushKeys(keys_) && imageRep()) {
    maskBrushing_ = true;
    brushStroke(event->position(), true);
  }
  // Remembered, so the group opened here is the one closed at mouse-up whatever the tool is then.
  if (t >= LWToolSetSelectionHue && t <= LWToolSetTargetHue && host_) {
    host_->beginUndoGrouping();
    undoGroupOpen_ = true;
  }
  cursorUpdate();
  event->accept();
}

void LWImageEditorView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF widget = event->position();
  if (brushOutlineShown_) {
    // Only where the outline was and where it goes.
    update(brushOutlineRect(pointerWidget_));
    update(brushOutlineRect(widget));
  }
  // Changed only after the old outline's area has been marked for repaint; drawBrushOutline reads
  // the new value.
  pointerWidget_ = widget;
  if (!mouseDown_) {
    hover(widget);
    return;
  }
  cursorUpdate();
  // Outside the visible part the gesture pauses but stays open, and goes on when the pointer
  // returns.
  if (!pointInVisibleRect(widget)) return;
  const QPointF w = event->globalPosition();
  QScrollArea* area = scrollArea();
  if (LWZoomInKeys(keys_, true)) {
    // Computed from the zoom at mouse-down and the whole horizontal distance since, so steps do
    // not accumulate. The pressed image point stays in place.
    zoomToFactor(dragZoomFactor(mouseDownZoomFactor_, w.x() - mouseDownWindowPoint_.x()), mouseDownPoint_);
    return;
  }
  if (LWSpaceOnly(keys_)) {
    if (area) {
      const QPointF d = w - mouseDownWindowPoint_;
      // The image follows the hand, so the scroll value moves the other way: pressed at 200 and
      // dragged 30 to the right, it becomes 170.
      area->horizontalScrollBar()->setValue(int(std::lround(mouseDownOrigin_.x() - d.x())));
      area->verticalScrollBar()->setValue(int(std::lround(mouseDownOrigin_.y() - d.y())));
    }
    return;
  }
  const int64_t t = tool();
  if (t == LWToolNone) {
    const QPointF p = viewPointFromWidget(widget);
    // A drag-out starts past 3 image points on either axis. These are not screen pixels, so the
    // distance the hand must travel depends on the zoom.
    if (LWNoKeys(keys_) && allowsDrag() && imageRep() &&
        (std::abs(p.x() - mouseDownPoint_.x()) > 3 || std::abs(p.y() - mouseDownPoint_.y()) > 3))
      dragImageOut(widget, w);
  } else if (t >= LWToolSetSelectionHue && t <= LWToolSetTargetHue) {
    pick(widget);
  } else if (t == LWToolMaskBrush) {
    if (maskBrushing_ && LWBrushKeys(keys_)) brushStroke(widget, false);
  }
}

void LWImageEditorView::mouseReleaseEvent(QMouseEvent* event) {
  // A release that arrives after a drag-out finds mouseDown_ already cleared and is ignored here.
  if (event->button() != Qt::LeftButton || !mouseDown_) {
    event->ignore();
    return;
  }
  mouseDown_ = false;
  maskBrushing_ = false;
  cursorUpdate();
  const QPointF widget = event->position();
  const QPointF p = viewPointFromWidget(widget);
  const int64_t t = tool();
  LWBrush* brush = host_ ? host_->maskBrush() : nullptr;
  LWCanvas* canvas = host_ ? host_->exMaskCanvas() : nullptr;
  // The brush finishes the mask before the host processes the image. Callers check host_ first.
  auto endStroke = [&] {
    if (brush && canvas) brush->mouseUp(p, *canvas);
    host_->processImage();
  };
  if (!pointInVisibleRect(widget)) {
    // A stroke released outside still changed the mask: the result must show it.
    if (t == LWToolMaskBrush && host_ && stamped_) endStroke();
  } else if (p != mouseDownPoint_) {
    // The pointer moved, so this was no click: zooming, scrolling and picking were done during the
    // moves, and only a stroke has something left to finish.
    if (t == LWToolMaskBrush && host_) endStroke();
  } else if (LWSpaceOnly(keys_)) {
  } else if (LWZoomInKeys(keys_, false)) {
    // Click actions need press and release on the same image point. Space alone is tested before
    // them, so a click with the hand does nothing.
    zoomInAnchoredPoint(p);
  } else if (LWZoomOutKeys(keys_)) {
    zoomOutAnchoredPoint(p);
  } else if (t >= LWToolSetSelectionHue && t <= LWToolSetTargetHue) {
    pick(widget);
  } else if (t == LWToolMaskBrush) {
    if (host_) endStroke();
  } else if (LWDebugKeys(keys_)) {
    performDelegateSelector(LWPickKind::DebugPixel, geometry().bitmapPointFromWidget(widget));
  }
  // Comes last, since the pick above belongs in the undo group and the branches read stamped_ and
  // mouseDownPoint_.
  finishGesture();
  event->accept();
}

// Harmless to repeat: the flag lets each opened undo group be closed once only.
void LWImageEditorView::finishGesture() {
  if (undoGroupOpen_ && host_) host_->endUndoGrouping();
  undoGroupOpen_ = false;
  mouseDown_ = false;
  maskBrushing_ = false;
  stamped_ = false;
  mouseDownPoint_ = mouseDownWindowPoint_ = mouseDownOrigin_ = QPointF(0, 0);
}

void LWImageEditorView::dragImageOut(QPointF widget, QPointF) {
  const auto rep = imageRep();
  QMimeData* data = createMimeData();
  if (!rep || !data) return;
  const QRectF fitted = LWFitRectInRect(QRectF(QPointF(0, 0), imageSize()), QRectF(0, 0, 128, 128));
  // At least 1 each way, so a very long, thin image still gives a thumbnail: a fitted height of
  // 0.3 would round to 0.
  const QSize thumb(std::max(1, int(std::lround(fitted.width()))), std::max(1, int(std::lround(fitted.height()))));
  // From the cached copy when there is one: a whole photograph is not rescaled for a thumbnail.
  const QImage& from = display_.scaledSize().isEmpty() ? display_.source() : display_.scaled(display_.scaledSize());
  const QImage image = from.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QPointF b = geometry().bitmapPointFromWidget(widget);
  // Keeps the grabbed spot under the pointer by scaling its place in the image to the thumbnail:
  // column 1000 of 4000 on a 128-wide thumbnail gives 32.
  const QPoint hotSpot(int(b.x() / double(rep->pixelsWide()) * thumb.width()),
                       int(b.y() / double(rep->pixelsHigh()) * thumb.height()));
  // Events are handled while the drag runs, so the pane may be gone afterwards; this pointer then
  // reads null.
  QPointer<LWImageEditorView> self(this);
  QDrag drag(this);
  drag.setMimeData(data);
  drag.setPixmap(QPixmap::fromImage(image));
  drag.setHotSpot(hotSpot);
  // The drag loop takes the mouse-up: the gesture ends here.
  finishGesture();
  if (dragRunner)
    dragRunner(drag);
  else
    drag.exec(Qt::CopyAction, Qt::CopyAction);
  if (self) self->cursorUpdate();
}

void LWImageEditorView::leaveEvent(QEvent* event) {
  // Null tells the delegate that the pointer is no longer over the image.
  if (delegate_) delegate_->hoverOverImage(nullptr);
  if (brushOutlineShown_) {
    brushOutlineShown_ = false;
    update();
  }
  LWFileDropView::leaveEvent(event);
}

// Keys go first to the brush while it is the tool, then to the zoom shortcuts, then to the base
// class. The pointer is rebuilt after a key the brush handled, because it is made from the brush.
void LWImageEditorView::keyPressEvent(QKeyEvent* event) {
  if (tool() == LWToolMaskBrush && host_) {
    LWBrush* brush = host_->maskBrush();
    if (brush && brush->handleKeyDown(*event)) {
      cursorUpdate();
      event->accept();
      return;
    }
  }
  if (performKeyEquivalent(*event)) {
    event->accept();
    return;
  }
  LWFileDropView::keyPressEvent(event);
}

bool LWImageEditorView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate:
      // Keys released while another window is active never reach this one.
      resetKeyState();
      break;
    case QEvent::UngrabMouse:
      // A gesture whose mouse-up will never come still closes its undo group.
      if (mouseDown_) finishGesture();
      break;
    default: break;
  }
  return LWFileDropView::event(event);
}
