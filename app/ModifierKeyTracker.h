// The keyboard state a document window tells its image panes: the space bar and the modifier
// keys while the window is active, posted as "N_ModifierKeysChanged".
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QWidget;

// Command is Ctrl, Option is Alt, Control is Meta; Linux has no Function modifier.
struct ModifierKeyState {
  bool spacebar = false;
  bool shiftKey = false;
  bool controlKey = false;
  bool optionKey = false;
  bool commandKey = false;
  bool functionKey = false;

  static ModifierKeyState fromQt(Qt::KeyboardModifiers modifiers, bool spacebar);
  // {"spacebar", "shiftKey", "controlKey", "optionKey", "commandKey", "functionKey"}.
  QVariantMap userInfo() const;
  bool operator==(const ModifierKeyState&) const = default;
};

// Contract:
// - While monitoring (the window is active), key events for widgets of the window are looked at:
//   Space down and up set "spacebar", post the notification and are swallowed; auto-repeated
//   Space presses and releases are swallowed without a notification; Space passes untouched when
//   the focus is in a text field or on a button. Shift, Ctrl, Alt and Meta presses and releases
//   post the new state and pass on. Other keys pass on.
// - Activation starts monitoring and posts the modifiers as they are then (Space up);
//   deactivation stops it, and the next activation reads the keys again.
// - The notification's object is the window; its userInfo holds the six flags and "event":
//   {"type": "keyDown" | "keyUp" | "flagsChanged" | "activated", "key", "text"}.
class ModifierKeyTracker : public QObject {
  Q_OBJECT
 public:
  static inline const QString kNotificationName = QStringLiteral("N_ModifierKeysChanged");

  explicit ModifierKeyTracker(QWidget* window);
  ~ModifierKeyTracker() override;

  const ModifierKeyState& state() const { return state_; }
  bool isMonitoring() const { return monitoring_; }
  void startMonitoring();
  void stopMonitoring();

  // One key event; true when it is to be swallowed. Posts as described above.
  bool handleKeyEvent(QEvent::Type type, int key, const QString& text, bool autoRepeat,
                      Qt::KeyboardModifiers modifiers, bool focusTakesSpace);

  // True for widgets Space operates (text fields, buttons, check boxes, combo boxes).
  static bool widgetTakesSpace(const QWidget* widget);

 signals:
  void keyStateChanged(const ModifierKeyState& state);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void post(const char* type, int key, const QString& text);

  QPointer<QWidget> window_;
  ModifierKeyState state_;
  bool monitoring_ = false;
};
