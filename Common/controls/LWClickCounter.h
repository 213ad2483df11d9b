// Click counts for presses, which Qt does not give: a double-click event counts 2, and a press
// soon after it and near it counts one more (a triple click).
#pragma once

#include <QPointF>
#include <cstdint>

class QMouseEvent;

class LWClickCounter {
 public:
  // The count of this press (or double-click event).
  int press(const QMouseEvent& event);
  int press(uint64_t timestampMs, QPointF globalPos, bool doubleClickEvent);
  int lastCount() const { return count_; }

 private:
  int count_ = 0;
  uint64_t last_ = 0;
  QPointF lastPos_;
  bool any_ = false;
};
