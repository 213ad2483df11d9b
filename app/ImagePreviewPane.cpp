// The plain image pane's drawing and events.
#include "ImagePreviewPane.h"

#include "Artwork.h"
#include "Image+BitmapImageRep.h"

#include <QColorSpace>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

// Shows the first of the given image representations fitted into the widget, and turns mouse and
// drop events into signals and callbacks. setImageReps() prepares the drawable image_, and
// imageRect() derives its frame from the current widget size. Painting and the mapping to bitmap
// points share that frame, so a click lands on the pixel seen there. Drops work only through the
// two callbacks the owner sets; without them nothing is accepted.
ImagePreviewPane::ImagePreviewPane(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events come only while a button is held down.
  setMouseTracking(true);
  setMinimumSize(32, 32);
}

void ImagePreviewPane::setImageReps(ImageReps reps) {
  reps_ = std::move(reps);
  image_ = reps_.empty() || !reps_.front() ? QImage() : imageFromBitmapImageRep(*reps_.front());
  // An image without a valid colour space is drawn with its values as they are.
  if (!image_.isNull() && image_.colorSpace().isValid() && image_.colorSpace() != QColorSpace(QColorSpace::SRgb))
    image_.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
  update();
}

QRectF ImagePreviewPane::imageRect() const {
  if (image_.isNull()) return QRectF();
  // Leaves a margin of at least 8 on each side and enlarges small images too: 200 × 100 in a 416 ×
  // 416 pane is drawn 400 × 200 at (8, 108).
  const QSizeF s = QSizeF(image_.size()).scaled(QSizeF(size()) - QSizeF(16, 16), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

std::optional<QPointF> ImagePreviewPane::bitmapPointAt(QPointF p) const {
  const QRectF r = imageRect();
  if (r.isEmpty() || !r.contains(p)) return std::nullopt;
  // In that example the widget point (208, 208) gives the bitmap point (100, 50).
  return QPointF((p.x() - r.left()) / r.width() * image_.width(), (p.y() - r.top()) / r.height() * image_.height());
}

void ImagePreviewPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), linenBrush(devicePixelRatioF()));
  if (image_.isNull()) {
    p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText).darker(150));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, message_);
    return;
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(imageRect(), image_);
}

void ImagePreviewPane::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (auto bp = bitmapPointAt(e->position())) emit clicked(*bp, e->modifiers());
}

void ImagePreviewPane::mouseMoveEvent(QMouseEvent* e) { emit hovered(bitmapPointAt(e->position())); }
void ImagePreviewPane::leaveEvent(QEvent*) { emit hovered(std::nullopt); }

void ImagePreviewPane::dragEnterEvent(QDragEnterEvent* e) {
  if (canTakeDrop && e->mimeData() && canTakeDrop(*e->mimeData())) e->acceptProposedAction();
}

void ImagePreviewPane::dropEvent(QDropEvent* e) {
  if (!takeDrop || !e->mimeData()) return;
  // The question a drop may ask must not run inside the drag protocol: copy the data, go on later.
  auto copy = std::make_shared<QMimeData>();
  for (const QString& f : e->mimeData()->formats()) copy->setData(f, e->mimeData()->data(f));
  if (e->mimeData()->hasImage()) copy->setImageData(e->mimeData()->imageData());
  if (e->mimeData()->hasUrls()) copy->setUrls(e->mimeData()->urls());
  e->acceptProposedAction();
  auto take = takeDrop;
  // The callback is copied, so replacing takeDrop meanwhile does no harm; with this as context,
  // the call is dropped if the pane is destroyed first.
  QTimer::singleShot(0, this, [take, copy] { take(copy); });
}
