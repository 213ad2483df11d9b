// The window shortcut decision.
// Auto-repeat never fires a shortcut; the keypad flag does not count as a modifier.
#include "WindowShortcuts.h"

WindowShortcut windowShortcutForKey(int key, const QString& text, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
  if (autoRepeat) return WindowShortcut::None;
  const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
  if (m == Qt::NoModifier) {
    if (text == QLatin1String("i")) return WindowShortcut::SetSelectionHueTool;
    if (text == QLatin1String("q")) return WindowShortcut::ExclusionMaskTool;
  }
  if (key == Qt::Key_B && m == (Qt::ControlModifier | Qt::AltModifier)) return WindowShortcut::SwitchTargetBrightnessTab;
  return WindowShortcut::None;
}
