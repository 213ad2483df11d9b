// The control panel's scroll shadows: a short shadow that eases out from the area's edge, faded
// in and out.
#include "ShadowDivider.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

double shadowDividerOpacity(int visibleHeight, int panelHeight) { return visibleHeight >= panelHeight ? 0.0 : 1.0; }

void paintShadowDivider(QPainter& p, const QRectF& r, bool flipped, const QColor& background) {
  // A dark window needs a deeper shadow to show at all.
  const double strength = background.lightnessF() < 0.5 ? 0.55 : 0.26;
  const QPointF edge = flipped ? r.bottomLeft() : r.topLeft(), inside = flipped ? r.topLeft() : r.bottomLeft();
  QLinearGradient g(edge, inside);
  // Falls off quickly at first and then slowly, as a soft shadow does, rather than as a band.
  for (const auto& [at, share] : {std::pair{0.0, 1.0}, {0.25, 0.55}, {0.5, 0.25}, {0.75, 0.08}, {1.0, 0.0}})
    g.setColorAt(at, QColor::fromRgbF(0, 0, 0, float(strength * share)));
  p.fillRect(r, g);
}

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

double ShadowDivider::opacity() const { return effect_->opacity(); }

void ShadowDivider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintShadowDivider(p, rect(), flipped_, palette().color(QPalette::Window));
}
