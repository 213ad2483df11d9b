// Key tracking through an application event filter installed while the window is active.
// A space pressed in a text field, spin box, button or combo box is that widget's, not the panes'.
#include "ModifierKeyTracker.h"

#include "LWNotificationCenter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

ModifierKeyState ModifierKeyState::fromQt(Qt::KeyboardModifiers m, bool spacebar) {
  ModifierKeyState s;
  s.spacebar = spacebar;
  s.shiftKey = m & Qt::ShiftModifier;
  s.controlKey = m & Qt::MetaModifier;
  s.optionKey = m & Qt::AltModifier;
  s.commandKey = m & Qt::ControlModifier;
  s.functionKey = false;
  return s;
}

QVariantMap ModifierKeyState::userInfo() const {
  return {{"spacebar", spacebar},   {"shiftKey", shiftKey},     {"controlKey", controlKey},
          {"optionKey", optionKey}, {"commandKey", commandKey}, {"functionKey", functionKey}};
}

ModifierKeyTracker::ModifierKeyTracker(QWidget* window) : QObject(window), window_(window) {
  if (window) window->installEventFilter(this);
}

ModifierKeyTracker::~ModifierKeyTracker() { stopMonitoring(); }

void ModifierKeyTracker::startMonitoring() {
  if (monitoring_) return;
  monitoring_ = true;
  qApp->installEventFilter(this);
  state_ = ModifierKeyState::fromQt(QGuiApplication::queryKeyboardModifiers(), false);
  post("activated", 0, QString());
}

void ModifierKeyTracker::stopMonitoring() {
  if (!monitoring_) return;
  monitoring_ = false;
  if (qApp) qApp->removeEventFilter(this);
}

bool ModifierKeyTracker::widgetTakesSpace(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w);
}

bool ModifierKeyTracker::handleKeyEvent(QEvent::Type type, int key, const QString& text, bool autoRepeat,
                                        Qt::KeyboardModifiers modifiers, bool focusTakesSpace) {
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const bool down = type == QEvent::KeyPress;
  if (key == Qt::Key_Space) {
    if (focusTakesSpace) return false;
    if (autoRepeat) return true;
    state_.spacebar = down;
    post(down ? "keyDown" : "keyUp", key, text);
    return true;
  }
  bool ModifierKeyState::*flag = nullptr;
  switch (key) {
    case Qt::Key_Shift: flag = &ModifierKeyState::shiftKey; break;
    case Qt::Key_Control: flag = &ModifierKeyState::commandKey; break;
    case Qt::Key_Alt: flag = &ModifierKeyState::optionKey; break;
    case Qt::Key_Meta: flag = &ModifierKeyState::controlKey; break;
    default: return false;
  }
  // The other flags from the event; the key's own from whether it went down or up (X11 reports
  // the modifiers as they were before the event).
  const bool space = state_.spacebar;
  state_ = ModifierKeyState::fromQt(modifiers, space);
  state_.*flag = down;
  if (!autoRepeat) post("flagsChanged", key, text);
  return false;
}

void ModifierKeyTracker::post(const char* type, int key, const QString& text) {
  emit keyStateChanged(state_);
  if (!window_) return;
  QVariantMap info = state_.userInfo();
  info.insert("event", QVariantMap{{"type", QString::fromLatin1(type)}, {"key", key}, {"text", text}});
  LWNotificationCenter::defaultCenter().post(kNotificationName, window_.data(), info);
}

bool ModifierKeyTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.data()) {
    if (event->type() == QEvent::WindowActivate) startMonitoring();
    else if (event->type() == QEvent::WindowDeactivate) stopMonitoring();
  }
  if (!monitoring_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || !window_ || w->window() != window_.data()) return false;
  // An unhandled key event travels up to the parents, passing the filter again: count it once.
  QWidget* focus = QApplication::focusWidget();
  if (focus ? w != focus : w != window_.data()) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  return handleKeyEvent(event->type(), k->key(), k->text(), k->isAutoRepeat(), k->modifiers(),
                        widgetTakesSpace(focus));
}
