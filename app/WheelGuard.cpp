// The wheel guard: one event filter per guarded control, owned by it.
// An ignored wheel event that a filter has taken goes on to the control's parents.
#include "WheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QTabBar>
#include <QWidget>

namespace {

class WheelGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->hasFocus()) return false;
    event->ignore();
    return true;
  }
};

void guard(QWidget* control) {
  if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(new WheelGuard(control));
}

}  // namespace

void guardWheelOfControlsIn(QWidget* root) {
  if (!root) return;
  for (QComboBox* c : root->findChildren<QComboBox*>()) guard(c);
  for (QAbstractSpinBox* s : root->findChildren<QAbstractSpinBox*>()) guard(s);
  for (QTabBar* t : root->findChildren<QTabBar*>()) guard(t);
}
