// Helpers for the control tests: mouse events sent straight to a widget with their own
// timestamps (so click counts are the test's), and a point inside a part of a slider.
#pragma once

#include "LWFlippedGeometry.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

namespace control_test {

// Returns whether the widget accepted the event.
inline bool sendMouse(QWidget* w, QEvent::Type type, QPointF pos, uint64_t timestamp,
                      Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Qt::MouseButtons buttons = Qt::NoButton;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons = button;
  if (type == QEvent::MouseMove) buttons = button;
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  QMouseEvent e(type, pos, w->mapToGlobal(pos), changed, buttons, mods);
  e.setTimestamp(timestamp);
  QCoreApplication::sendEvent(w, &e);
  return e.isAccepted();
}

// A click sequence: a press and a release, or (count 2) press, release, double-click, release,
// or (count 3) that and one more press and release, 20 ms apart, starting at t.
inline void clickSequence(QWidget* w, QPointF pos, int count, uint64_t t) {
  sendMouse(w, QEvent::MouseButtonPress, pos, t);
  sendMouse(w, QEvent::MouseButtonRelease, pos, t + 20);
  if (count < 2) return;
  sendMouse(w, QEvent::MouseButtonDblClick, pos, t + 40);
  sendMouse(w, QEvent::MouseButtonRelease, pos, t + 60);
  if (count < 3) return;
  sendMouse(w, QEvent::MouseButtonPress, pos, t + 80);
  sendMouse(w, QEvent::MouseButtonRelease, pos, t + 100);
}

// The first point (in widget coordinates) of the path's box, on a half-point grid, for which
// `accept` holds; y-up paths are flipped with the widget's height.
inline std::optional<QPointF> pointWhere(const QWidget* w, const QPainterPath& yUpPath,
                                         const std::function<bool(QPointF yUp)>& accept) {
  const QRectF box = yUpPath.boundingRect();
  for (double y = box.top(); y <= box.bottom(); y += 0.5)
    for (double x = box.left(); x <= box.right(); x += 0.5)
      if (accept(QPointF(x, y))) return LWFlippedPoint(QPointF(x, y), w->height());
  return std::nullopt;
}

}  // namespace control_test
