// The pop-over's placement and its outline with the arrow.
// The panel sits above its button when there is room, else below, and is kept inside the window.
#include "PopoverOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// The panel's start along one axis: centred on the anchor, kept inset from both edges when the
// host has room for it, else centred in the host.
int placedAlong(int centre, int size, int host) {
  const int inset = PopoverOverlay::kEdgeInset;
  if (size + 2 * inset > host) return std::max(0, (host - size) / 2);
  return std::clamp(centre - size / 2, inset, host - size - inset);
}

}  // namespace

PopoverPlacement PopoverOverlay::placement(QPoint anchor, QSize contentSize, QSize host) {
  PopoverPlacement p;
  const QSize outer(contentSize.width() + 2 * kMargin, contentSize.height() + 2 * kMargin + kArrowHeight);
  p.arrowDown = anchor.y() - outer.height() >= kEdgeInset || anchor.y() + outer.height() > host.height();
  const int x = placedAlong(anchor.x(), outer.width(), host.width());
  const int y = p.arrowDown ? std::max(0, anchor.y() - outer.height()) : anchor.y();
  p.frame = QRect(QPoint(x, y), outer);
  // The tip over the anchor; the base beside the rounded corners, centred on the tip where it can be.
  const double inner = kCornerRadius + 0.5, outerRight = outer.width() - kCornerRadius - 0.5;
  p.tipX = std::clamp(double(anchor.x() - x), 1.0, outer.width() - 1.0);
  p.baseLeft = std::clamp(p.tipX - kArrowBase / 2.0, inner, std::max(inner, outerRight - kArrowBase));
  return p;
}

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
  placement_ = placement(anchor, contentSize, parentWidget()->size());
  setGeometry(placement_.frame);
  if (content_)
    content_->setGeometry(
        QRect(QPoint(kMargin, kMargin + (placement_.arrowDown ? 0 : kArrowHeight)), contentSize));
  show();
  raise();
}

void PopoverOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool down = placement_.arrowDown;
  const QRectF body = down ? QRectF(0.5, 0.5, width() - 1, height() - kArrowHeight - 1)
                           : QRectF(0.5, kArrowHeight + 0.5, width() - 1, height() - kArrowHeight - 1);
  QPainterPath path;
  path.addRoundedRect(body, kCornerRadius, kCornerRadius);
  const double left = placement_.baseLeft, right = left + kArrowBase, tip = placement_.tipX;
  QPainterPath arrow;
  if (down) {
    arrow.moveTo(left, body.bottom() - 1);
    arrow.lineTo(tip, height() - 0.5);
    arrow.lineTo(right, body.bottom() - 1);
  } else {
    arrow.moveTo(left, body.top() + 1);
    arrow.lineTo(tip, 0.5);
    arrow.lineTo(right, body.top() + 1);
  }
  arrow.closeSubpath();
  path = path.united(arrow);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  p.setBrush(palette().color(QPalette::Window));
  p.drawPath(path);
}
