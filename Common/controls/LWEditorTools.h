// The rules of the pane's tools, free of widgets: which key combinations mean what, which
// pointer shows, and which pick a hue tool sends.
#pragma once

#include "LWImageEditorInterfaces.h"

#include <Qt>
#include <cstdint>
#include <optional>

enum class LWPickKind;

// The key state of Qt's modifiers and the space bar: Ctrl is Command, Alt Option, Meta Control;
// Linux has no Function key.
LWKeyState LWKeyStateFromModifiers(Qt::KeyboardModifiers modifiers, bool space);

bool LWSpaceOnly(const LWKeyState& k);
// Space and Command, without Shift, Control or Function; Option up, or either way when dragging.
bool LWZoomInKeys(const LWKeyState& k, bool dragging);
bool LWZoomOutKeys(const LWKeyState& k);
bool LWNoKeys(const LWKeyState& k);
bool LWShiftOnly(const LWKeyState& k);
bool LWOptionOnly(const LWKeyState& k);
// Keys that let the brush paint: Space and Command up, and no key or Shift only.
bool LWBrushKeys(const LWKeyState& k);
// Command, Option and Control down; Space, Shift and Function up.
bool LWDebugKeys(const LWKeyState& k);

enum class LWPointer {
  Arrow,
  OpenHand,
  ClosedHand,
  ZoomIn,
  ZoomOut,
  Eyedropper,
  EyedropperPlus,
  EyedropperMinus,
  Brush,
};

LWPointer LWPointerFor(int64_t tool, const LWKeyState& keys, bool mouseDown);
// The pick of a hue tool (1 to 4); nullopt for any other tool.
std::optional<LWPickKind> LWPickFor(int64_t tool, const LWKeyState& keys);
