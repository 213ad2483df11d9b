// Where a new document window goes: a step down and right from the frontmost one, as desktop
// programs cascade their windows, never off the screen's available area.
#include "WindowCascade.h"

#include <algorithm>

QPoint cascadedWindowPosition(const QRect& front, const QSize& size, const QRect& available) {
  QPoint p = front.topLeft() + QPoint(kWindowCascadeStep, kWindowCascadeStep);
  // Past the right or the bottom edge the cascade starts again at the left or the top.
  if (p.x() + size.width() > available.left() + available.width()) p.setX(available.left());
  if (p.y() + size.height() > available.top() + available.height()) p.setY(available.top());
  // A front window partly above or left of the area does not drag the new one off it.
  return QPoint(std::max(p.x(), available.left()), std::max(p.y(), available.top()));
}
