// A widget base for controls pressed with the left button: each left press or double-click
// reaches press() with its click count; other buttons keep QWidget's handling.
#include "LWCountedPressWidget.h"

#include <QMouseEvent>

void LWCountedPressWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  press(event, clicks_.press(*event));
}

void LWCountedPressWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  press(event, clicks_.press(*event));
}
