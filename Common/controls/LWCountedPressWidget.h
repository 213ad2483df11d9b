// A widget base for controls pressed with the left button: each left press or double-click
// reaches press() with its click count; other buttons keep QWidget's handling.
#pragma once

#include "LWClickCounter.h"

#include <QWidget>

class LWCountedPressWidget : public QWidget {
  Q_OBJECT
 public:
  explicit LWCountedPressWidget(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  // A left press, or Qt's double-click event, counted 1, 2, 3 ...
  virtual void press(QMouseEvent* event, int clickCount) = 0;

  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  LWClickCounter clicks_;
};
