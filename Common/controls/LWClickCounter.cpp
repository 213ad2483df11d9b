// Click counts for presses, which Qt does not give: a double-click event counts 2, and a press
// soon after it and near it counts one more (a triple click).
#include "LWClickCounter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <cmath>

int LWClickCounter::press(const QMouseEvent& event) {
  return press(event.timestamp(), event.globalPosition(), event.type() == QEvent::MouseButtonDblClick);
}

int LWClickCounter::press(uint64_t timestampMs, QPointF globalPos, bool doubleClickEvent) {
  const QStyleHints* hints = QGuiApplication::styleHints();
  const uint64_t interval = hints ? uint64_t(std::max(0, hints->mouseDoubleClickInterval())) : 400;
  const qreal distance = hints ? hints->mouseDoubleClickDistance() : 5;
  const bool near = any_ && timestampMs >= last_ && timestampMs - last_ <= interval &&
                    std::abs(globalPos.x() - lastPos_.x()) <= distance &&
                    std::abs(globalPos.y() - lastPos_.y()) <= distance;
  if (doubleClickEvent)
    count_ = 2;
  else
    count_ = near && count_ >= 2 ? count_ + 1 : 1;
  last_ = timestampMs;
  lastPos_ = globalPos;
  any_ = true;
  return count_;
}
