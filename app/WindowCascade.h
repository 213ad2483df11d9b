// Where a new document window goes: a step down and right from the frontmost one, as desktop
// programs cascade their windows, never off the screen's available area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The step from the frontmost window's corner to the new one's.
inline constexpr int kWindowCascadeStep = 24;

// The new window's frame corner, given the frontmost window's frame, the new window's frame size
// and the screen's available area. A step that would leave the area starts again at its edge.
QPoint cascadedWindowPosition(const QRect& front, const QSize& size, const QRect& available);
