// The document window's own single-key shortcuts: "i" the set-selection-hue eyedropper, "q" the
// exclusion-mask brush, Ctrl+Alt+B the target brightness tab.
#pragma once

#include <QString>
#include <Qt>

enum class WindowShortcut { None, SetSelectionHueTool, ExclusionMaskTool, SwitchTargetBrightnessTab };

// "i" and "q" only as typed without any modifier (with Caps Lock they type "I" and "Q", and do
// nothing); Ctrl+Alt+B stands for Control+Option+Function. Repeats are ignored.
WindowShortcut windowShortcutForKey(int key, const QString& text, Qt::KeyboardModifiers modifiers, bool autoRepeat);
