// The window's progress spinner: twelve spokes, one twelfth of a turn per tick, drawn only while
// spinning; its timer also runs while the mouse is being dragged.
#pragma once

#include <QTimer>
#include <QWidget>

class ProgressSpinner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 83;  // 5/60 s
  explicit ProgressSpinner(QWidget* parent = nullptr);

  void startAnimation();
  void stopAnimation();
  // While held (a save runs, say) it spins whatever stopAnimation() says; releasing it stops it
  // unless startAnimation() asked for spinning since.
  void setHeld(bool held);
  bool isSpinning() const { return timer_.isActive(); }
  double value() const { return value_; }
  // One tick: fmod(value + 1/12, 1).
  void advance();

  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void spin(bool on);

  QTimer timer_;
  double value_ = 0;
  bool asked_ = false;
  bool held_ = false;
};
