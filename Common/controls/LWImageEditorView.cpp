// The image pane: one image at a zoom inside a scroll area, the exclusion mask over it while the
// mask brush is chosen, picks and hovering reported to a delegate, Copy and drag-out.
#include "LWImageEditorView.h"

#include "Color+LWExtras.h"
#include "LWImageMimeData.h"
#include "LWNamedGreys.h"
#include "View+LWExtras.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtDebug>
#include <cmath>

LWImageEditorView::LWImageEditorView(QWidget* parent) : LWFileDropView(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LWImageEditorView::~LWImageEditorView() {
  // The document may already be gone: data still held elsewhere stops asking it.
  for (const QPointer<LWImageMimeData>& data : offered_)
    if (data) data->detachFromDocument(false);
}

std::shared_ptr<BitmapImageRep> LWImageEditorView::imageRep() const {
  return reps_.empty() ? nullptr : reps_.front();
}

QSizeF LWImageEditorView::imageSize() const {
  const auto rep = imageRep();
  return rep ? QSizeF(rep->width(), rep->height()) : QSizeF(0, 0);
}

double LWImageEditorView::imageDPI() const {
  const auto rep = imageRep();
  return rep && rep->width() > 0 ? 72.0 * double(rep->pixelsWide()) / rep->width() : 0.0;
}

double LWImageEditorView::pixelToSizeFactor() const {
  const auto rep = imageRep();
  return rep && rep->width() > 0 ? double(rep->pixelsWide()) / rep->width() : 1.0;
}

LWImageGeometry LWImageEditorView::geometry() const {
  LWImageGeometry g;
  if (const auto rep = imageRep()) {
    g.pointSize = QSizeF(rep->width(), rep->height());
    g.pixelSize = QSizeF(double(rep->pixelsWide()), double(rep->pixelsHigh()));
  }
  g.zoom = zoom_;
  return g;
}

QScrollArea* LWImageEditorView::scrollArea() const { return superviewOfClass<QScrollArea>(this); }

void LWImageEditorView::setImageReps(ImageReps reps) {
  const auto old = imageRep();
  const auto now = reps.empty() ? nullptr : reps.front();
  // Same geometry means the same pixel size and the same point size.
  const bool sameSize = old && now && old->pixelsWide() == now->pixelsWide() &&
                        old->pixelsHigh() == now->pixelsHigh() && old->width() == now->width() &&
                        old->height() == now->height();
  reps_ = std::move(reps);
  display_.setImage(now);
  // With an image the pane covers what it paints; the empty state is drawn over the viewport.
  setAttribute(Qt::WA_OpaquePaintEvent, now != nullptr);
  if (reps_.size() < 2 || !reps_[1]) overlay_.clear();
  QScrollArea* area = scrollArea();
  if (!now || !geometry().isValid()) {
    reps_.clear();
    display_.setImage(nullptr);
    overlay_.clear();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (area) area->setWidgetResizable(true);
    zoomedToFit_ = false;
    update();
    return;
  }
  if (area && area->widgetResizable()) area->setWidgetResizable(false);
  if (!sameSize) {
    zoom_ = 0;  // so that the fit is always applied
    zoomToFit();
  } else {
    // The same image may carry a new mask; another one of the same size keeps zoom and scroll.
    update();
  }
}

QRectF LWImageEditorView::visibleWidgetRect() const {
  if (QScrollArea* area = scrollArea()) {
    QWidget* viewport = area->viewport();
    return QRectF(mapFrom(viewport, QPoint(0, 0)), QSizeF(viewport->size()));
  }
  return QRectF(rect());
}

bool LWImageEditorView::pointInVisibleRect(QPointF p) const {
  return visibleWidgetRect().intersected(QRectF(rect())).contains(p);
}

QPointF LWImageEditorView::visibleCenterPoint() const {
  if (!scrollArea()) return {0, 0};
  const QRectF visible = visibleWidgetRect().intersected(QRectF(rect()));
  return viewPointFromWidget(visible.center());
}

void LWImageEditorView::applyZoom(double factor, QPointF anchorView, bool keepAnchor) {
  const LWImageGeometry before = geometry();
  const QRectF visible = visibleWidgetRect();
  const QPointF anchorOnScreen = before.widgetPointFromView(anchorView) - visible.topLeft();
  zoom_ = factor;
  const LWImageGeometry after = geometry();
  QScrollArea* area = scrollArea();
  {
    const QSignalBlocker block(this);
    resize(after.widgetSize());
    if (area && keepAnchor) {
      const QPointF origin = after.widgetPointFromView(anchorView) - anchorOnScreen;
      area->horizontalScrollBar()->setValue(int(std::lround(origin.x())));
      area->verticalScrollBar()->setValue(int(std::lround(origin.y())));
    }
  }
  update();
  emit geometryChanged();
}

void LWImageEditorView::zoomToFactor(double factor, QPointF anchor) {
  if (!imageRep() || !(factor > 0) || !std::isfinite(factor) || factor == zoom_) return;
  // Cleared first: a partner following this zoom copies the flag with it.
  zoomedToFit_ = false;
  applyZoom(factor, anchor, true);
}

void LWImageEditorView::zoomIn() { zoomInAnchoredPoint(visibleCenterPoint()); }
void LWImageEditorView::zoomOut() { zoomOutAnchoredPoint(visibleCenterPoint()); }

void LWImageEditorView::zoomInAnchoredPoint(QPointF anchor) {
  if (imageRep()) zoomToFactor(nextZoomFactorForZoomFactor(zoom_, 1), anchor);
}

void LWImageEditorView::zoomOutAnchoredPoint(QPointF anchor) {
  if (imageRep()) zoomToFactor(nextZoomFactorForZoomFactor(zoom_, -1), anchor);
}

void LWImageEditorView::zoomToFit() {
  if (!imageRep()) return;
  QScrollArea* area = scrollArea();
  const QSizeF available = area ? QSizeF(area->maximumViewportSize()) : QSizeF(size());
  const double f = fitZoomFactor(imageSize(), geometry().pixelSize, available);
  zoomedToFit_ = true;
  if (f != zoom_) applyZoom(f, QPointF(0, 0), true);
}

void LWImageEditorView::setZoomState(double factor, bool fitted) {
  if (imageRep() && factor > 0 && std::isfinite(factor) && factor != zoom_) applyZoom(factor, QPointF(0, 0), false);
  zoomedToFit_ = fitted;
}

bool LWImageEditorView::performKeyEquivalent(const QKeyEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier) || event.text().size() > 1) return false;
  switch (event.key()) {
    case Qt::Key_Minus: zoomOut(); return true;
    case Qt::Key_0: zoomToFit(); return true;
    case Qt::Key_1: zoomToFactor(1.0, visibleCenterPoint()); return true;
    case Qt::Key_Equal:
    case Qt::Key_Plus: zoomIn(); return true;
    default: return false;
  }
}

QPointF LWImageEditorView::bitmapPointFromLocalPoint(QPointF view) const {
  if (!imageRep()) return {-1, -1};
  return geometry().bitmapPointFromLocalPoint(view);
}

void LWImageEditorView::performDelegateSelector(LWPickKind kind, QPointF point) {
  if (!delegate_ || !imageRep() || !(point.x() >= 0 && point.y() >= 0)) return;
  const LWImagePick pick{point, imageRep()};
  switch (kind) {
    case LWPickKind::SetSelectionHue: delegate_->setSelectionHue(&pick); break;
    case LWPickKind::AddSelectionHue: delegate_->addSelectionHue(&pick); break;
    case LWPickKind::SubtractSelectionHue: delegate_->subtractSelectionHue(&pick); break;
    case LWPickKind::SetTargetHue: delegate_->setTargetHue(&pick); break;
    case LWPickKind::Hover: delegate_->hoverOverImage(&pick); break;
    case LWPickKind::DebugPixel: delegate_->debugPixel(&pick); break;
  }
}

LWImageEditorDocument* LWImageEditorView::editorDocument() const {
  if (document_) return document_;
  return dynamic_cast<LWImageEditorDocument*>(document(this));
}

QMimeData* LWImageEditorView::createMimeData() const {
  const auto rep = imageRep();
  if (!rep) return nullptr;
  auto* data = new LWImageMimeData(rep, editorDocument());
  offered_.removeAll(nullptr);
  offered_.append(data);
  return data;
}

void LWImageEditorView::putDataOnPasteboard(QClipboard* clipboard) const {
  auto* data = static_cast<LWImageMimeData*>(createMimeData());
  if (!data) return;
  // The clipboard keeps its data after the window and its document close: made now.
  data->detachFromDocument(true);
  clipboard->setMimeData(data);
}

void LWImageEditorView::setTintamar(LWImageEditorHost* host) {
  host_ = host;
  update();
}

int64_t LWImageEditorView::tool() const { return host_ ? host_->currentSelectionTool() : LWToolNone; }

void LWImageEditorView::toolButtonPressed() {
  cursorUpdate();
  update();
}

void LWImageEditorView::imageNeedsDisplay() {
  overlay_.clear();
  update();
}

void LWImageEditorView::maskChanged(const QRect& bitmapRect) {
  overlay_.maskChanged(bitmapRect);
  update(geometry().widgetRectFromBitmap(bitmapRect).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void LWImageEditorView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!imageRep()) {
    drawEmptyState(painter);
    return;
  }
  releaseEmptyState();
  const QRect dirty = event->rect() & rect();
  if (dirty.isEmpty()) return;
  // The pane paints all it covers (nothing of the viewport shows through): what the image does
  // not cover whole (a part of a point at its right and bottom edges) gets the viewport's background.
  const QRectF image = geometry().widgetRectFromBitmap(QRectF(QPointF(0, 0), geometry().pixelSize));
  const QRect covered(QPoint(0, 0), QSize(int(std::floor(image.width())), int(std::floor(image.height()))));
  if (!covered.contains(dirty)) {
    const QWidget* behind = parentWidget() ? parentWidget() : this;
    const QBrush background = behind->palette().brush(behind->backgroundRole());
    for (const QRect& r : QRegion(dirty).subtracted(QRegion(covered))) painter.fillRect(r, background);
  }
  drawImage(painter, dirty);
  drawMask(painter, dirty);
  if (brushOutlineShown_) drawBrushOutline(painter);
}

namespace {

// The device size of the whole image at a zoom below one device pixel per image pixel.
QSize scaledDeviceSize(const LWImageGeometry& g, double dpr) {
  return QSize(int(std::ceil(g.pixelSize.width() * g.zoom * dpr - 1e-9)),
               int(std::ceil(g.pixelSize.height() * g.zoom * dpr - 1e-9)));
}

// Draws the part of a cache (made at device pixels) under the dirty rectangle one to one: with
// the painter in device pixels the draw is a plain copy, not a scaling.
void blitAtDevicePixels(QPainter& painter, const QImage& image, const QRect& dirty, double dpr) {
  const QRect part =
      QRectF(dirty.x() * dpr, dirty.y() * dpr, dirty.width() * dpr, dirty.height() * dpr).toAlignedRect() &
      image.rect();
  if (part.isEmpty()) return;
  painter.save();
  painter.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr) * painter.worldTransform());
  painter.drawImage(part.topLeft(), image, part);
  painter.restore();
}

}  // namespace

void LWImageEditorView::drawImage(QPainter& painter, const QRect& dirty) {
  const auto rep = imageRep();
  const LWImageGeometry g = geometry();
  const double dpr = devicePixelRatioF();
  if (rep->hasAlpha())
    painter.fillRect(dirty, checkerboardColorWithFirstColor(LWNamedGreys::whiteColor(),
                                                            LWNamedGreys::lightGrayColor(), 8));
  if (zoom_ * dpr < 1) {
    const QSize size = scaledDeviceSize(g, dpr);
    const QImage& scaled = display_.scaledSoon(size, this);
    if (scaled.isNull()) return;
    if (scaled.size() == size) {
      blitAtDevicePixels(painter, scaled, dirty, dpr);
      return;
    }
    // The copy at this zoom is still being made: a cached one of another size, stretched, until
    // it is ready (a plain scaling, as costly as a copy).
    const QRectF image = g.widgetRectFromBitmap(QRectF(QPointF(0, 0), g.pixelSize));
    const double kx = scaled.width() / image.width(), ky = scaled.height() / image.height();
    const QRectF part = QRectF(dirty) & image;
    painter.drawImage(part, scaled, QRectF(part.x() * kx, part.y() * ky, part.width() * kx, part.height() * ky));
    return;
  }
  // One device pixel or more per image pixel: draw straight from the image's own pixels.
  display_.dropScaled();
  const QRect source = g.bitmapRectFromWidget(QRectF(dirty));
  if (source.isEmpty()) return;
  const QImage region = display_.displayRegion(source);
  if (region.isNull()) return;
  // The region is either the whole image or a converted copy of just `source`.
  const QRect from = region.size() == display_.source().size() ? source : QRect(QPoint(0, 0), source.size());
  // Whole device pixels per image pixel (1:1 at ratio 2 among them) stay crisp: each image pixel
  // becomes a block of device pixels, which Qt also draws fastest.
  const double perPixel = zoom_ * dpr;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1 && perPixel != std::round(perPixel));
  painter.drawImage(g.widgetRectFromBitmap(QRectF(source)), region, QRectF(from));
}

void LWImageEditorView::drawMask(QPainter& painter, const QRect& dirty) {
  if (reps_.size() < 2 || !reps_[1] || !host_ || host_->currentSelectionTool() != LWToolMaskBrush) return;
  const auto& mask = reps_[1];
  if (!LWMaskMatchesImage(*mask, *reps_[0])) {
    if (!maskMismatchLogged_) qWarning("The exclusion mask does not match the image; it is not drawn");
    maskMismatchLogged_ = true;
    return;
  }
  const int64_t mode = host_->maskToShow();
  const LWMaskOverlayStyle style = mode == 2 || mode == 3 ? LWMaskOverlayStyle::Red : LWMaskOverlayStyle::Darken;
  const LWImageGeometry g = geometry();
  const double dpr = devicePixelRatioF();
  if (zoom_ * dpr < 1) {
    const QSize size = scaledDeviceSize(g, dpr);
    const QImage& overlay = overlay_.scaled(mask, size, style);
    if (overlay.isNull()) return;
    blitAtDevicePixels(painter, overlay, dirty, dpr);
    return;
  }
  overlay_.clear();
  const QRect source = g.bitmapRectFromWidget(QRectF(dirty));
  const QImage overlay = LWMaskOverlayImage(*mask, source, style);
  if (overlay.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ <= 1);
  painter.drawImage(g.widgetRectFromBitmap(QRectF(source)), overlay);
}
