// The pop-over's placement and its outline with the arrow.
// The panel sits above its button when there is room, else below, and is kept inside the window.
#include "PopoverOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

PopoverOverlay::PopoverOverlay(QWidget* content, QWidget* host) : QWidget(host), content_(content) {
  content->setParent(this);
  content->show();
  setAttribute(Qt::WA_NoSystemBackground);
}

PopoverOverlay::~PopoverOverlay() = default;

QWidget* PopoverOverlay::takeContent() {
  QWidget* c = content_.data();
  if (c) {
    c->hide();
    c->setParent(nullptr);
  }
  content_ = nullptr;
  hide();
  return c;
}

void PopoverOverlay::showAt(QPoint anchor, QSize contentSize) {
  QWidget* host = parentWidget();
  const QSize outer(contentSize.width() + 2 * kMargin, contentSize.height() + 2 * kMargin + kArrowHeight);
  arrowDown_ = anchor.y() - outer.height() >= 0 || anchor.y() + outer.height() > host->height();
  const int x = std::clamp(anchor.x() - outer.width() / 2, 0, std::max(0, host->width() - outer.width()));
  const int y = arrowDown_ ? std::max(0, anchor.y() - outer.height()) : anchor.y();
  setGeometry(QRect(QPoint(x, y), outer));
  anchor_ = anchor - QPoint(x, y);
  if (content_)
    content_->setGeometry(QRect(QPoint(kMargin, kMargin + (arrowDown_ ? 0 : kArrowHeight)), contentSize));
  show();
  raise();
}

void PopoverOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = arrowDown_ ? QRectF(0.5, 0.5, width() - 1, height() - kArrowHeight - 1)
                                 : QRectF(0.5, kArrowHeight + 0.5, width() - 1, height() - kArrowHeight - 1);
  QPainterPath path;
  path.addRoundedRect(body, kCornerRadius, kCornerRadius);
  const double ax = std::clamp(double(anchor_.x()), kCornerRadius + kArrowBase / 2.0,
                               width() - kCornerRadius - kArrowBase / 2.0);
  QPainterPath arrow;
  if (arrowDown_) {
    arrow.moveTo(ax - kArrowBase / 2.0, body.bottom() - 1);
    arrow.lineTo(ax, height() - 0.5);
    arrow.lineTo(ax + kArrowBase / 2.0, body.bottom() - 1);
  } else {
    arrow.moveTo(ax - kArrowBase / 2.0, body.top() + 1);
    arrow.lineTo(ax, 0.5);
    arrow.lineTo(ax + kArrowBase / 2.0, body.top() + 1);
  }
  arrow.closeSubpath();
  path = path.united(arrow);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  p.setBrush(palette().color(QPalette::Window));
  p.drawPath(path);
}
