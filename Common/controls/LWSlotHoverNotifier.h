// A slider's hover notification: while the pointer moves over its slot in an active window, the
// value under it; on leaving the slot's box (or the widget) from inside it, one without userInfo.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

class LWSlotHoverNotifier {
 public:
  explicit LWSlotHoverNotifier(QString notificationName) : name_(std::move(notificationName)) {}

  // The userInfo key of the value.
  QString key() const { return key_; }
  void setKey(const QString& key) { key_ = key; }

  // A move with no button down. `valueOverSlot` is asked only inside the slot's box of an active
  // window: the value to post, or none where the pointer is not over the slot itself.
  void moved(QWidget* slider, bool insideSlotBox, const std::function<std::optional<double>()>& valueOverSlot);
  // The pointer left the widget.
  void left(QWidget* slider);

 private:
  QString name_;
  QString key_ = QStringLiteral("value");
  bool insideSlotBox_ = false;
};
