// The image pane: one image at a zoom inside a scroll area, the exclusion mask over it while the
// mask brush is chosen, picks and hovering reported to a delegate, Copy and drag-out, and the
// tool gestures (hand, zoom, eyedroppers, brush strokes).
#pragma once

#include "BitmapImageRep.h"
#include "LWDisplayImage.h"
#include "LWFileDropView.h"
#include "LWImageEditorGeometry.h"
#include "LWImageEditorInterfaces.h"
#include "LWMaskOverlay.h"

#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class LWImageMimeData;
class QClipboard;
class QDrag;
class QKeyEvent;
class QMimeData;
class QScrollArea;

// Which delegate method a pick goes to.
enum class LWPickKind { SetSelectionHue, AddSelectionHue, SubtractSelectionHue, SetTargetHue, Hover, DebugPixel };

class LWImageEditorView : public LWFileDropView {
  Q_OBJECT

 public:
  using ImageReps = std::vector<std::shared_ptr<BitmapImageRep>>;

  explicit LWImageEditorView(QWidget* parent = nullptr);
  ~LWImageEditorView() override;

  // Entry 0: the image shown; entry 1, when present: the exclusion mask drawn over it (8-bit grey,
  // the image's pixel size). A new size fits the image; the same size keeps zoom and scroll.
  void setImageReps(ImageReps reps);
  const ImageReps& imageReps() const { return reps_; }
  std::shared_ptr<BitmapImageRep> imageRep() const;
  // Entry 0's size in points; zero without an image.
  QSizeF imageSize() const;
  double imageDPI() const;
  // Pixels per point of entry 0 (1 without an image).
  double pixelToSizeFactor() const;
  // Screen points per image pixel.
  double currentZoomFactor() const { return zoom_; }

  // Zooming; `anchor` is in image points (y up) and keeps its place on the screen.
  void zoomToFactor(double factor, QPointF anchor);
  void zoomIn();
  void zoomOut();
  void zoomInAnchoredPoint(QPointF anchor);
  void zoomOutAnchoredPoint(QPointF anchor);
  void zoomToFit();
  bool zoomedToFit() const { return zoomedToFit_; }
  // The centre of the visible part of the image, in image points.
  QPointF visibleCenterPoint() const;
  // Ctrl+- , Ctrl+0 (fit), Ctrl+1 (one pixel per point), Ctrl+= or Ctrl++; answers whether handled.
  bool performKeyEquivalent(const QKeyEvent& event);

  // The visible part of the viewport in widget coordinates (may start left of or above the
  // widget when the image is centred in a larger viewport).
  QRectF visibleWidgetRect() const;
  QPointF viewPointFromWidget(QPointF widget) const { return geometry().viewPointFromWidget(widget); }
  QPointF widgetPointFromView(QPointF view) const { return geometry().widgetPointFromView(view); }
  LWImageGeometry geometry() const;

  // Bitmap column and row under an image point, or (-1, -1).
  QPointF bitmapPointFromLocalPoint(QPointF view) const;
  // Sends a pick inside the image to the delegate; points outside send nothing.
  void performDelegateSelector(LWPickKind kind, QPointF bitmapPoint);

  // Copy and drag-out.
  bool canPutDataOnPasteboard() const { return imageRep() != nullptr; }
  // A new snapshot of entry 0 with its formats made on request, while this pane and its
  // document live (a drag); nullptr without an image.
  QMimeData* createMimeData() const;
  // Copy: the data is made at once, so it outlives the pane and the document.
  void putDataOnPasteboard(QClipboard* clipboard) const;

  // Collaborators; none is owned.
  void setImageEditorDelegate(LWImageEditorDelegate* delegate) { delegate_ = delegate; }
  LWImageEditorDelegate* imageEditorDelegate() const { return delegate_; }
  void setTintamar(LWImageEditorHost* host);
  LWImageEditorHost* tintamar() const { return host_; }
  // The document for Copy and drag-out; without one set, the window's document when it is one.
  void setEditorDocument(LWImageEditorDocument* document) { document_ = document; }
  LWImageEditorDocument* editorDocument() const;

  // Key state from the window's key monitor; updates the pointer at once.
  void setKeyState(const LWKeyState& keys);
  const LWKeyState& keyState() const { return keys_; }
  // The window was deactivated: no key is known to be held any more.
  void resetKeyState();

  // The view controller's tool changed, or the images changed in place.
  void toolButtonPressed();
  void imageNeedsDisplay();
  // Mask pixels changed (bitmap rectangle, row 0 the top): only that part is drawn again.
  void maskChanged(const QRect& bitmapRect);

  // Used by the synchronised scroll view to follow a partner: the zoom and its fitted flag.
  void setZoomState(double factor, bool fitted);

  // How a drag-out is run; tests replace it. The default runs QDrag::exec.
  std::function<Qt::DropAction(QDrag&)> dragRunner;

  // What the display and overlay caches hold, for tests.
  QSize cachedScaledSize() const { return display_.scaledSize(); }
  QSize cachedOverlaySize() const { return overlay_.scaledSize(); }

 signals:
  // After each change of zoom (the widget's size) and the scroll position it brought.
  void geometryChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QScrollArea* scrollArea() const;
  void applyZoom(double factor, QPointF anchorView, bool keepAnchor);
  bool pointInVisibleRect(QPointF widget) const;
  void drawImage(QPainter& painter, const QRect& dirty);
  void drawMask(QPainter& painter, const QRect& dirty);
  int64_t tool() const;
  void cursorUpdate();
  void hover(QPointF widget);
  void pick(QPointF widget);
  void dragImageOut(QPointF widget, QPointF global);
  void brushStroke(QPointF widget, bool first);
  void finishGesture();
  void drawBrushOutline(QPainter& painter);
  QRect brushOutlineRect(QPointF at) const;

  ImageReps reps_;
  double zoom_ = 1;
  bool zoomedToFit_ = false;
  LWImageEditorDelegate* delegate_ = nullptr;
  LWImageEditorHost* host_ = nullptr;
  LWImageEditorDocument* document_ = nullptr;
  LWKeyState keys_;
  LWDisplayImageCache display_;
  LWMaskOverlayCache overlay_;
  bool maskMismatchLogged_ = false;

  // The gesture from mouse-down to mouse-up.
  QPointF mouseDownPoint_;        // image points
  QPointF mouseDownWindowPoint_;  // global logical pixels
  QPointF mouseDownOrigin_;       // scroll-bar values at mouse-down
  double mouseDownZoomFactor_ = 1;
  bool mouseDown_ = false;
  bool maskBrushing_ = false;
  bool undoGroupOpen_ = false;
  bool stamped_ = false;
  bool brushOutlineShown_ = false;
  QPointF pointerWidget_;
  // What Copy and drag-out handed out; what outlives this pane keeps its data but lets the
  // document go.
  mutable QList<QPointer<LWImageMimeData>> offered_;
};
