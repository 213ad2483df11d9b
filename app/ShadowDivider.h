// The soft shadows along the top and bottom of the control panel's scroll area: shown while the
// panel is taller than the area (there is more to scroll to), faded out when it all fits.
#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QPainter;
class QPropertyAnimation;

// 0 when the visible height holds the whole panel, else 1.
double shadowDividerOpacity(int visibleHeight, int panelHeight);

// The shadow falling from r's top edge (flipped: from its bottom edge) over the given background.
void paintShadowDivider(QPainter& p, const QRectF& r, bool flipped, const QColor& background);

class ShadowDivider : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 6;
  static constexpr int kFadeMilliseconds = 200;

  // flipped: the shadow falls upwards (the divider at the bottom edge).
  ShadowDivider(bool flipped, QWidget* parent);

  // Animates the opacity towards alpha; a repeated target keeps the running animation.
  void fadeTo(double alpha);
  double targetOpacity() const { return target_; }
  double opacity() const;
  bool flipped() const { return flipped_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool flipped_;
  double target_ = 0.0;
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation* animation_;
};
