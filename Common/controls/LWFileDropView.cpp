// A pane that takes dropped files or images and, while it has nothing else to show, draws the
// empty-state picture: a dashed rounded border, a shaded arrow and a short message.
#include "LWFileDropView.h"

#include "BezierPath+LWExtras.h"
#include "LWDragTypes.h"
#include "LWFileDropLayout.h"
#include "LWFlippedGeometry.h"
#include "LWNamedGreys.h"
#include "LWShadow.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QtDebug>
#include <memory>

LWFileDropView::LWFileDropView(QWidget* parent)
    : QWidget(parent), message_(tr("Drop a file here")), primaryColor_(LWNamedGreys::darkGrayColor()) {
  setAcceptDrops(true);
}

LWFileDropView::~LWFileDropView() = default;

void LWFileDropView::setAcceptsDrop(bool accepts) {
  if (accepts == acceptsDrop_) return;
  acceptsDrop_ = accepts;
  setAcceptDrops(accepts);
  update();
}

void LWFileDropView::setShowArrow(bool show) {
  showArrow_ = show;
  update();
}
void LWFileDropView::setFlipArrow(bool flip) {
  flipArrow_ = flip;
  update();
}
void LWFileDropView::setShowBorder(bool show) {
  showBorder_ = show;
  update();
}
void LWFileDropView::setDrawMessageShadow(bool draw) {
  drawMessageShadow_ = draw;
  update();
}
void LWFileDropView::setMessage(const QString& message) {
  message_ = message;
  update();
}
void LWFileDropView::setPrimaryColor(const QColor& color) {
  primaryColor_ = color;
  update();
}
void LWFileDropView::setBackgroundColor(std::optional<QColor> color) {
  backgroundColor_ = color;
  update();
}

void LWFileDropView::setAcceptableDragUTIs(const QStringList& utis) { acceptableDragUTIs_ = utis; }

void LWFileDropView::setDragInProgress(bool inProgress) {
  if (inProgress == dragInProgress_) return;
  dragInProgress_ = inProgress;
  update();
}

bool LWFileDropView::canTakeDataFromPasteboard(const QMimeData& data, bool dragging) {
  if (dropDelegate_) return dropDelegate_->dropViewCanTakeData(this, data, dragging);
  return mimeDataConformsToTypes(data, acceptableDragUTIs_);
}

bool LWFileDropView::takeDataFromPasteboard(const QMimeData& data, bool dragging) {
  if (dropDelegate_) return dropDelegate_->dropViewTakeData(this, data, dragging);
  QApplication::beep();
  qWarning("No delegate method implemented to accept the specified drag types");
  return false;
}

bool LWFileDropView::canPaste() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && canTakeDataFromPasteboard(*data, false);
}

bool LWFileDropView::acceptsDrag(const QMimeData* data, Qt::DropActions actions) {
  if (!acceptsDrop_ || !data || actions == Qt::IgnoreAction) return false;
  const uint64_t items = data->hasUrls() ? uint64_t(data->urls().size()) : 1;
  if (items > acceptableDragCount_) return false;
  return canTakeDataFromPasteboard(*data, true);
}

void LWFileDropView::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptsDrag(event->mimeData(), event->possibleActions())) {
    event->ignore();
    return;
  }
  setDragInProgress(true);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void LWFileDropView::dragMoveEvent(QDragMoveEvent* event) {
  if (!dragInProgress_) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void LWFileDropView::dragLeaveEvent(QDragLeaveEvent* event) {
  setDragInProgress(false);
  event->accept();
}

namespace {

// The source's data lives only as long as the drop event; the take runs later on a copy.
std::shared_ptr<QMimeData> copyOfMimeData(const QMimeData& data) {
  auto copy = std::make_shared<QMimeData>();
  for (const QString& format : data.formats()) copy->setData(format, data.data(format));
  if (data.hasUrls()) copy->setUrls(data.urls());
  if (data.hasImage()) copy->setImageData(data.imageData());
  return copy;
}

}  // namespace

void LWFileDropView::dropEvent(QDropEvent* event) {
  const bool wasAccepted = dragInProgress_;
  setDragInProgress(false);
  // Answer what will happen: a drop nobody can take is refused, not reported as done.
  if (!wasAccepted || !event->mimeData() || !dropDelegate_ ||
      !acceptsDrag(event->mimeData(), event->possibleActions())) {
    if (wasAccepted && !dropDelegate_) takeDataFromPasteboard(*event->mimeData(), true);
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // Taking may open a document or show an alert: never inside the drag-and-drop loop.
  std::shared_ptr<QMimeData> copy = copyOfMimeData(*event->mimeData());
  QPointer<LWFileDropView> self(this);
  QTimer::singleShot(0, this, [self, copy] {
    if (self) self->takeDataFromPasteboard(*copy, true);
  });
}

void LWFileDropView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawEmptyState(painter);
}

void LWFileDropView::drawEmptyState(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const qreal height = this->height();
  const QRectF bounds(0, 0, width(), height);  // y up, flipped at each drawing call below

  QFont font = QApplication::font(this);
  font.setBold(true);
  const int textFlags = Qt::AlignHCenter | Qt::TextWordWrap;
  QSizeF textSize;
  const QRectF innerUp = bounds.adjusted(32, 32, -32, -32);
  if (!message_.isEmpty() && innerUp.width() > 0 && innerUp.height() > 0)
    textSize = QFontMetricsF(font).boundingRect(QRectF(0, 0, innerUp.width(), innerUp.height()), textFlags, message_)
                   .size();
  const LWFileDropLayout layout = fileDropLayout(bounds, textSize, showArrow_);

  // Shadows fall down the screen by one point.
  LWShadow dropShadow{QPointF(0, 1), 5, QColor::fromRgbF(0, 0, 0, 0.5f)};

  if (backgroundColor_) {
    QPainterPath back;
    back.addRoundedRect(bounds, 9, 9);
    painter.fillPath(back, *backgroundColor_);
  }

  if (showBorder_ && layout.drawBorder) {
    QPainterPath border;
    border.addRoundedRect(LWFlippedRect(layout.border, height), 9, 9);
    QPen pen(primaryColor_, 4, Qt::CustomDashLine, Qt::SquareCap);
    // Dash lengths are in pen widths: {4u, 12u} at width 4, phase -2 points.
    pen.setDashPattern({layout.dashUnit, 3 * layout.dashUnit});
    pen.setDashOffset(-0.5);
    LWDrawWithShadow(painter, dropShadow, bounds.adjusted(-8, -8, 8, 8), [&](QPainter& p) {
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawPath(border);
    });
  }

  if (showArrow_ && layout.drawArrow) {
    const double w = layout.arrow.width();
    const QPainterPath arrowUp =
        bezierPathWithArrowInRect(layout.arrow, w / 2, w / 2, flipArrow_ ? LWPointing::Up : LWPointing::Down);
    const QPainterPath arrow = LWFlippedPath(arrowUp, height);
    const QRectF a = arrow.boundingRect();
    QLinearGradient gradient(a.topLeft(), a.bottomLeft());
    gradient.setColorAt(0, LWNamedGreys::lightGrayColor());
    gradient.setColorAt(1, dragInProgress_ ? QColor::fromRgbF(1, 0, 0) : LWNamedGreys::grayColor());
    LWFillPathWithShadow(painter, arrow, QBrush(gradient), dropShadow);
    // The highlight: a one-point white edge along the arrow's inner top.
    QPainterPath lowered = arrow.translated(0, 1);
    QPainterPath edge = arrow.subtracted(lowered);
    painter.save();
    painter.setClipPath(arrow);
    painter.fillPath(edge, QColor::fromRgbF(1, 1, 1, 0.75f));
    painter.restore();
  }

  if (!message_.isEmpty() && !textSize.isEmpty()) {
    const QRectF text = LWFlippedRect(layout.text, height);
    auto drawText = [&](QPainter& p) {
      p.setFont(font);
      p.setPen(primaryColor_);
      p.drawText(text, textFlags, message_);
    };
    if (drawMessageShadow_)
      LWDrawWithShadow(painter, dropShadow, text.adjusted(-8, -8, 8, 8), drawText);
    else
      drawText(painter);
  }
  painter.restore();
}
