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

// Keeps Qt's own flag in step with acceptsDrop_: Qt's decides whether drag events arrive, ours is
// tested again in acceptsDrag.
void LWFileDropView::setAcceptsDrop(bool accepts) {
  if (accepts == acceptsDrop_) return;
  acceptsDrop_ = accepts;
  setAcceptDrops(accepts);
  update();
}

// Like the setters below, this just stores the value and asks for a repaint. The cached shapes
// need no explicit reset, as drawEmptyState compares the current values with those they were built
// from.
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
// The background is filled afresh on each paint and is not part of the cache key, so changing it
// does not rebuild shapes or shadows.
void LWFileDropView::setBackgroundColor(std::optional<QColor> color) {
  backgroundColor_ = color;
  update();
}

// No repaint, since the list affects what is accepted and not what is drawn. It is consulted only
// while no delegate is set.
void LWFileDropView::setAcceptableDragUTIs(const QStringList& utis) { acceptableDragUTIs_ = utis; }

void LWFileDropView::setDragInProgress(bool inProgress) {
  if (inProgress == dragInProgress_) return;
  dragInProgress_ = inProgress;
  update();
}

// A delegate decides alone; the type list is then ignored. `dragging` tells it a drag from a
// paste.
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

// Goes straight to the type check, so neither acceptsDrop_ nor the drag count limits a paste.
bool LWFileDropView::canPaste() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && canTakeDataFromPasteboard(*data, false);
}

bool LWFileDropView::acceptsDrag(const QMimeData* data, Qt::DropActions actions) {
  if (!acceptsDrop_ || !data || actions == Qt::IgnoreAction) return false;
  // Each URL counts as an item, while data without URLs counts as one whatever formats it offers.
  // Three dragged files therefore need acceptableDragCount_ to be at least 3.
  const uint64_t items = data->hasUrls() ? uint64_t(data->urls().size()) : 1;
  if (items > acceptableDragCount_) return false;
  return canTakeDataFromPasteboard(*data, true);
}

// The full check runs here and its answer is kept in dragInProgress_, which the move and drop
// handlers rely on. A refused drag leaves the flag unset.
void LWFileDropView::dragEnterEvent(QDragEnterEvent* event) {
  if (!acceptsDrag(event->mimeData(), event->possibleActions())) {
    event->ignore();
    return;
  }
  setDragInProgress(true);
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

// Moves come often, so they reuse the answer given on entry instead of asking the delegate again.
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
  // Raw bytes are copied format by format first; URLs and the image are then set through their own
  // setters, so the image travels as an object and not just as bytes.
  auto copy = std::make_shared<QMimeData>();
  for (const QString& format : data.formats()) copy->setData(format, data.data(format));
  if (data.hasUrls()) copy->setUrls(data.urls());
  if (data.hasImage()) copy->setImageData(data.imageData());
  return copy;
}

}  // namespace

// The data is checked again at the drop, so a delegate can be asked once on entry and once here,
// before it is finally told to take the data.
void LWFileDropView::dropEvent(QDropEvent* event) {
  // Read before the next line clears it; afterwards the flag could no longer tell whether the drag
  // had been accepted.
  const bool wasAccepted = dragInProgress_;
  setDragInProgress(false);
  // Answer what will happen: a drop nobody can take is refused, not reported as done.
  if (!wasAccepted || !event->mimeData() || !dropDelegate_ ||
      !acceptsDrag(event->mimeData(), event->possibleActions())) {
    // Without a delegate this call just beeps and logs the warning, so the user hears that the
    // drop was refused.
    if (wasAccepted && !dropDelegate_) takeDataFromPasteboard(*event->mimeData(), true);
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // Taking may open a document or show an alert: never inside the drag-and-drop loop.
  std::shared_ptr<QMimeData> copy = copyOfMimeData(*event->mimeData());
  QPointer<LWFileDropView> self(this);
  // With `this` as context, Qt drops the call if the view is destroyed first. The lambda shares
  // ownership of the copy, which keeps the data alive until then.
  QTimer::singleShot(0, this, [self, copy] {
    if (self) self->takeDataFromPasteboard(*copy, true);
  });
}

void LWFileDropView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawEmptyState(painter);
}

// What the empty state depends on, and everything drawn from it: the shapes, and their shadows
// rendered at the painter's device pixels (placed by its base transform).
struct LWFileDropView::EmptyState {
  // Anything that changes the cached shapes or shadows must be a field here, or a paint would
  // reuse stale ones. The transforms, device size and pixel ratio belong to it because the shadows
  // are rendered for one particular device; a paint onto another device rebuilds them.
  struct Key {
    QSize size;
    QString message;
    QFont font;
    QColor primary;
    bool showArrow, flipArrow, showBorder, drawMessageShadow, dragInProgress;
    QPainter::RenderHints hints;
    QTransform combined, world;
    QSize deviceSize;
    qreal deviceRatio;
    bool operator==(const Key&) const = default;
  };
  Key key;
  QSizeF textSize;
  LWFileDropLayout layout;
  bool border = false, arrow = false, text = false;
  QPainterPath borderPath, arrowPath, arrowEdge;
  QRectF borderBounds, arrowBounds, textRect, textBounds;
  QPen borderPen;
  QLinearGradient gradient;
  LWShadowLayer borderShadow, arrowShadow, textShadow;
};

// The next paint finds no state and builds it again.
void LWFileDropView::releaseEmptyState() { emptyState_.reset(); }

namespace {
// Shared by the measuring and both drawings of the message, so that the text wraps in the same
// places and fits the rectangle measured for it.
constexpr int kTextFlags = Qt::AlignHCenter | Qt::TextWordWrap;
}  // namespace

// Works in two stages: when the key differs from the cached one, the layout, paths and shadows are
// rebuilt; then the background, border, arrow and message are painted from them in that order. The
// painter's state is restored at the end.
void LWFileDropView::drawEmptyState(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const qreal height = this->height();
  const QRectF bounds(0, 0, width(), height);  // y up, flipped at each drawing call below

  // This is the application's font for this kind of widget, not one set on the view with setFont.
  QFont font = QApplication::font(this);
  font.setBold(true);
  const QPaintDevice* device = painter.device();
  // Built after the render hints are set above, so that it records the hints the shapes are really
  // drawn with.
  EmptyState::Key key{size(),
                      message_,
                      font,
                      primaryColor_,
                      showArrow_,
                      flipArrow_,
                      showBorder_,
                      drawMessageShadow_,
                      dragInProgress_,
                      painter.renderHints(),
                      painter.combinedTransform(),
                      painter.worldTransform(),
                      device ? QSize(device->width(), device->height()) : QSize(),
                      device ? device->devicePixelRatioF() : 1.0};
  // Shadows fall down the screen by one point.
  const LWShadow dropShadow{QPointF(0, 1), 5, QColor::fromRgbF(0, 0, 0, 0.5f)};

  if (!emptyState_ || !(emptyState_->key == key)) {
    // Built aside and moved into emptyState_ once complete, so a half-filled state is never the
    // cached one.
    auto s = std::make_unique<EmptyState>();
    s->key = key;
    const QRectF innerUp = bounds.adjusted(32, 32, -32, -32);
    // With no message or no room, textSize stays invalid: the layout treats it as zero and the
    // message is not drawn. A view of 300 by 200 leaves 236 by 136 for the wrapped text.
    if (!message_.isEmpty() && innerUp.width() > 0 && innerUp.height() > 0)
      s->textSize =
          QFontMetricsF(font).boundingRect(QRectF(0, 0, innerUp.width(), innerUp.height()), kTextFlags, message_).size();
    s->layout = fileDropLayout(bounds, s->textSize, showArrow_);

    s->border = showBorder_ && s->layout.drawBorder;
    if (s->border) {
      s->borderPath.addRoundedRect(LWFlippedRect(s->layout.border, height), 9, 9);
      // For a 300 by 200 view the border is 284 by 184 and its outline about 920.5 long. That
      // gives 58 periods and a unit of about 0.992, so dashes of 3.97 points and gaps of 11.9
      // close the outline without a broken dash. The square caps add 2 points at each end, which
      // makes dash and gap look nearly equal.
      s->borderPen = QPen(primaryColor_, 4, Qt::CustomDashLine, Qt::SquareCap);
      // Dash lengths are in pen widths: {4u, 12u} at width 4, phase -2 points.
      s->borderPen.setDashPattern({s->layout.dashUnit, 3 * s->layout.dashUnit});
      s->borderPen.setDashOffset(-0.5);
      s->borderBounds = bounds.adjusted(-8, -8, 8, 8);
      const QPainterPath& path = s->borderPath;
      const QPen& pen = s->borderPen;
      // Repeats the border drawing done at the end of this method; pen, brush and path must stay
      // the same in both, or the shadow no longer matches the border.
      s->borderShadow = LWRenderShadow(painter, dropShadow, s->borderBounds, [&](QPainter& p) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
      });
    }

    s->arrow = showArrow_ && s->layout.drawArrow;
    if (s->arrow) {
      // The width is two thirds of the arrow's height, so an arrow at its full height of 90 is 60
      // wide and passes 30 for both measures.
      const double w = s->layout.arrow.width();
      const QPainterPath arrowUp =
          bezierPathWithArrowInRect(s->layout.arrow, w / 2, w / 2, flipArrow_ ? LWPointing::Up : LWPointing::Down);
      s->arrowPath = LWFlippedPath(arrowUp, height);
      const QRectF a = s->arrowPath.boundingRect();
      s->arrowBounds = a;
      // Taken from the flipped path, where y grows downwards, so the light grey lies at the top of
      // the screen whichever way the arrow points.
      s->gradient = QLinearGradient(a.topLeft(), a.bottomLeft());
      s->gradient.setColorAt(0, LWNamedGreys::lightGrayColor());
      // The red end marks a drag that would be accepted. It is baked into the cached gradient,
      // which is why dragInProgress is in the key.
      s->gradient.setColorAt(1, dragInProgress_ ? QColor::fromRgbF(1, 0, 0) : LWNamedGreys::grayColor());
      // The highlight: a one-point white edge along the arrow's inner top.
      s->arrowEdge = s->arrowPath.subtracted(s->arrowPath.translated(0, 1));
      const QPainterPath& path = s->arrowPath;
      const QBrush brush(s->gradient);
      s->arrowShadow = LWRenderShadow(painter, dropShadow, a, [&](QPainter& p) { p.fillPath(path, brush); });
    }

    // The size is empty when the message was not measured above, so this also covers a view too
    // small for text.
    s->text = !message_.isEmpty() && !s->textSize.isEmpty();
    if (s->text) {
      s->textRect = LWFlippedRect(s->layout.text, height);
      // The margin of 8 leaves room around the text for the shadow's blur of 5 and its offset of
      // 1.
      s->textBounds = s->textRect.adjusted(-8, -8, 8, 8);
      // The flag is in the key, so switching the shadow on later rebuilds the state and the layer
      // exists when it is drawn below.
      if (drawMessageShadow_) {
        const QRectF& rect = s->textRect;
        s->textShadow = LWRenderShadow(painter, dropShadow, s->textBounds, [&](QPainter& p) {
          p.setFont(font);
          p.setPen(primaryColor_);
          p.drawText(rect, kTextFlags, message_);
        });
      }
    }
    emptyState_ = std::move(s);
    // Counts rebuilds, not paints: a repaint with an equal key leaves it unchanged.
    ++emptyStateRenders_;
  }
  const EmptyState& s = *emptyState_;

  // Filled first, under everything else, over the whole view and with the same corner radius of 9
  // as the border.
  if (backgroundColor_) {
    QPainterPath back;
    back.addRoundedRect(bounds, 9, 9);
    painter.fillPath(back, *backgroundColor_);
  }

  // Each shape over its shadow, as drawing it with its shadow would.
  if (s.border && !s.borderBounds.isEmpty()) {
    LWDrawShadowLayer(painter, s.borderShadow);
    painter.setPen(s.borderPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(s.borderPath);
  }

  if (s.arrow && !s.arrowBounds.isEmpty()) {
    LWDrawShadowLayer(painter, s.arrowShadow);
    painter.fillPath(s.arrowPath, QBrush(s.gradient));
  }
  if (s.arrow) {
    // The clip set here must not outlast the highlight, or it would cut off the message drawn
    // next.
    painter.save();
    painter.setClipPath(s.arrowPath);
    painter.fillPath(s.arrowEdge, QColor::fromRgbF(1, 1, 1, 0.75f));
    painter.restore();
  }

  if (s.text && (!drawMessageShadow_ || !s.textBounds.isEmpty())) {
    if (drawMessageShadow_) LWDrawShadowLayer(painter, s.textShadow);
    painter.setFont(font);
    painter.setPen(primaryColor_);
    // The rectangle comes from the cache but font, colour and string are the current ones; they
    // agree because all three are in the key.
    painter.drawText(s.textRect, kTextFlags, message_);
  }
  painter.restore();
}
