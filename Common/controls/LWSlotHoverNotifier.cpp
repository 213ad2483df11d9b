// A slider's hover notification: while the pointer moves over its slot in an active window, the
// value under it; on leaving the slot's box (or the widget) from inside it, one without userInfo.
#include "LWSlotHoverNotifier.h"

#include "LWNotificationCenter.h"

#include <QWidget>

void LWSlotHoverNotifier::moved(QWidget* slider, bool insideSlotBox,
                                const std::function<std::optional<double>()>& valueOverSlot) {
  LWNotificationCenter& centre = LWNotificationCenter::defaultCenter();
  if (!insideSlotBox || !slider->window()->isActiveWindow()) {
    if (insideSlotBox_) centre.postOnMainThread(LWNotification{name_, slider, {}});
    insideSlotBox_ = false;
    return;
  }
  insideSlotBox_ = true;
  if (const std::optional<double> value = valueOverSlot())
    centre.postOnMainThread(LWNotification{name_, slider, {{key_, *value}}});
}

void LWSlotHoverNotifier::left(QWidget* slider) {
  if (insideSlotBox_) moved(slider, false, {});
}
