// The control panel's scroll shadows: a short dark-to-clear gradient, faded in and out.
#include "ShadowDivider.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

double shadowDividerOpacity(int visibleHeight, int panelHeight) { return visibleHeight >= panelHeight ? 0.0 : 1.0; }

ShadowDivider::ShadowDivider(bool flipped, QWidget* parent)
    : QWidget(parent),
      flipped_(flipped),
      effect_(new QGraphicsOpacityEffect(this)),
      animation_(new QPropertyAnimation(effect_, "opacity", this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  effect_->setOpacity(0.0);
  setGraphicsEffect(effect_);
  animation_->setDuration(kFadeMilliseconds);
  setFixedHeight(kHeight);
}

void ShadowDivider::fadeTo(double alpha) {
  if (alpha == target_) return;
  target_ = alpha;
  animation_->stop();
  animation_->setStartValue(effect_->opacity());
  animation_->setEndValue(alpha);
  animation_->start();
}

void ShadowDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, flipped_ ? height() : 0, 0, flipped_ ? 0 : height());
  g.setColorAt(0, QColor(0, 0, 0, 70));
  g.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(rect(), g);
}
