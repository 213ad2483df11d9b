// The spinner's drawing: spokes fading behind the leading one, in the palette's text colour.
// It lets the mouse through to the panes beneath, and shows only while it spins.
#include "ProgressSpinner.h"

#include <QPainter>
#include <cmath>

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &ProgressSpinner::advance);
  hide();
}

void ProgressSpinner::startAnimation() {
  asked_ = true;
  spin(true);
}

void ProgressSpinner::stopAnimation() {
  asked_ = false;
  spin(held_);
}

void ProgressSpinner::setHeld(bool held) {
  held_ = held;
  spin(asked_ || held_);
}

void ProgressSpinner::spin(bool on) {
  if (!on) {
    timer_.stop();
    hide();
    return;
  }
  show();
  raise();
  if (!timer_.isActive()) timer_.start();
}

void ProgressSpinner::advance() {
  value_ = std::fmod(value_ + 1.0 / 12.0, 1.0);
  // Its own rectangle with the next frame, not at once: the panes beneath show through it and
  // are painted with it, so ticks join the window's other updates instead of forcing a frame each.
  update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  if (!isSpinning()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  const int lead = int(std::lround(value_ * 12)) % 12;
  QColor c = palette().color(QPalette::WindowText);
  for (int i = 0; i < 12; ++i) {
    const int age = (lead - i + 12) % 12;
    c.setAlphaF(std::max(0.15, 1.0 - age / 12.0));
    QPen pen(c, side * 0.09, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.save();
    p.rotate(i * 30.0);
    p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
    p.restore();
  }
}
