// Fixed colours standing in for the original platform's named system colours, so every
// view draws the same greys whatever the desktop theme.
#pragma once

#include <QColor>

namespace LWNamedGreys {

inline QColor blackColor() { return QColor::fromRgbF(0, 0, 0); }
inline QColor darkGrayColor() { return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3); }
inline QColor grayColor() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
inline QColor lightGrayColor() { return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3); }
inline QColor whiteColor() { return QColor::fromRgbF(1, 1, 1); }

// Control colours of the classic light appearance.
inline QColor controlColor() { return QColor::fromRgbF(0.93f, 0.93f, 0.93f); }
inline QColor controlTextColor() { return blackColor(); }
inline QColor disabledControlTextColor() { return QColor::fromRgbF(0, 0, 0, 0.25f); }
inline QColor controlShadowColor() { return grayColor(); }
inline QColor controlDarkShadowColor() { return darkGrayColor(); }
inline QColor controlHighlightColor() { return QColor::fromRgbF(0.85f, 0.85f, 0.85f); }
inline QColor windowBackgroundColor() { return QColor::fromRgbF(0.93f, 0.93f, 0.93f); }
inline QColor gridColor() { return QColor::fromRgbF(0.8f, 0.8f, 0.8f); }
// Not a grey, but as fixed as the others: the keyboard-focus ring.
inline QColor keyboardFocusIndicatorColor() { return QColor::fromRgbF(0.23f, 0.49f, 0.85f, 0.75f); }

}  // namespace LWNamedGreys
