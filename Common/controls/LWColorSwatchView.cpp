// A single colour swatch: paints one LWLChColor, converted by the model its components are in,
// and posts it as a pick when clicked.
#include "LWColorSwatchView.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "LWColorSwatchPainting.h"
#include "LWLChColorNotifications.h"

bool LWSameLChColor(const LWLChColor& a, const LWLChColor& b) {
  // Bitwise, so that a NaN component equals itself and setting the same colour twice stays quiet.
  const ColorRecord x = a.lchColor(), y = b.lchColor();
  return std::memcmp(x.c, y.c, sizeof x.c) == 0 && a.gamut() == b.gamut();
}

LWColorSwatchView::LWColorSwatchView(QWidget* parent) : QWidget(parent) {}

void LWColorSwatchView::setLchColor(const LWLChColor& color) {
  if (LWSameLChColor(color, lchColor_)) return;
  lchColor_ = color;
  update();
}

void LWColorSwatchView::setColorSpaceModel(int64_t model) {
  if (model == colorSpaceModel_) return;
  colorSpaceModel_ = model;
  update();
}

QColor LWColorSwatchView::color() const { return LWSwatchDisplayColor(lchColor_, colorSpaceModel_); }

void LWColorSwatchView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  LWPaintColorSwatch(p, QRectF(rect()), color());
}

void LWColorSwatchView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) event->accept();
  else QWidget::mousePressEvent(event);
}

void LWColorSwatchView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  if (!rect().contains(event->position().toPoint())) return;
  if (LWSwatchIsPickable(lchColor_)) LWPostLChColorPick(this, lchColor_, false);
}
