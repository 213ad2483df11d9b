// The rules of the pane's tools, free of widgets: which key combinations mean what, which
// pointer shows, and which pick a hue tool sends.
#include "LWEditorTools.h"

#include "LWImageEditorView.h"

LWKeyState LWKeyStateFromModifiers(Qt::KeyboardModifiers m, bool space) {
  LWKeyState k;
  k.space = space;
  k.shift = m.testFlag(Qt::ShiftModifier);
  k.command = m.testFlag(Qt::ControlModifier);
  k.option = m.testFlag(Qt::AltModifier);
  k.control = m.testFlag(Qt::MetaModifier);
  return k;
}

// Since this wants Command up and both zoom tests want it down, no key state can mean panning and
// zooming at once.
bool LWSpaceOnly(const LWKeyState& k) {
  return k.space && !k.shift && !k.control && !k.option && !k.command && !k.function;
}

// While dragging, Space, Command and Option together satisfy this test and LWZoomOutKeys alike, so
// the order in which a caller asks decides. With dragging false the two exclude each other through
// Option.
bool LWZoomInKeys(const LWKeyState& k, bool dragging) {
  return k.space && k.command && !k.shift && !k.control && !k.function && (dragging || !k.option);
}

bool LWZoomOutKeys(const LWKeyState& k) {
  return k.space && k.command && k.option && !k.shift && !k.control && !k.function;
}

bool LWNoKeys(const LWKeyState& k) { return k == LWKeyState{}; }

// The whole state is compared, so Shift with any other key held, Space included, is not Shift
// only.
bool LWShiftOnly(const LWKeyState& k) { return k == LWKeyState{.shift = true}; }

bool LWOptionOnly(const LWKeyState& k) { return k == LWKeyState{.option = true}; }

bool LWBrushKeys(const LWKeyState& k) { return !k.space && !k.command && (LWNoKeys(k) || LWShiftOnly(k)); }

bool LWDebugKeys(const LWKeyState& k) {
  return k.command && k.option && k.control && !k.space && !k.shift && !k.function;
}

// The pan and zoom keys are tested before the tool, so they override the pointer of whichever tool
// is active.
LWPointer LWPointerFor(int64_t tool, const LWKeyState& k, bool mouseDown) {
  if (LWSpaceOnly(k)) return mouseDown ? LWPointer::ClosedHand : LWPointer::OpenHand;
  if (LWZoomInKeys(k, false)) return LWPointer::ZoomIn;
  if (LWZoomOutKeys(k)) return LWPointer::ZoomOut;
  switch (tool) {
    case LWToolSetSelectionHue:
      if (LWShiftOnly(k)) return LWPointer::EyedropperPlus;
      if (LWOptionOnly(k)) return LWPointer::EyedropperMinus;
      return LWPointer::Eyedropper;
    // Only Option alone turns the plus into a minus; other modifiers leave the tool's own sign.
    // The subtract tool mirrors this with Shift.
    case LWToolAddSelectionHue: return LWOptionOnly(k) ? LWPointer::EyedropperMinus : LWPointer::EyedropperPlus;
    case LWToolSubtractSelectionHue: return LWShiftOnly(k) ? LWPointer::EyedropperPlus : LWPointer::EyedropperMinus;
    case LWToolSetTargetHue: return LWPointer::Eyedropper;
    case LWToolMaskBrush:
      return LWNoKeys(k) || LWShiftOnly(k) || LWOptionOnly(k) ? LWPointer::Brush : LWPointer::Arrow;
    default: return LWPointer::Arrow;
  }
}

std::optional<LWPickKind> LWPickFor(int64_t tool, const LWKeyState& k) {
  // The range test relies on the four hue tools having consecutive values, with the selection hue
  // first and the target hue last.
  if (tool < LWToolSetSelectionHue || tool > LWToolSetTargetHue) return std::nullopt;
  // Decided before the modifiers, because Shift and Option do not change a target pick.
  if (tool == LWToolSetTargetHue) return LWPickKind::SetTargetHue;
  if (LWShiftOnly(k)) return LWPickKind::AddSelectionHue;
  if (LWOptionOnly(k)) return LWPickKind::SubtractSelectionHue;
  if (tool == LWToolSetSelectionHue) return LWPickKind::SetSelectionHue;
  // Just the add and subtract tools are left here, so one comparison tells them apart.
  return tool == LWToolAddSelectionHue ? LWPickKind::AddSelectionHue : LWPickKind::SubtractSelectionHue;
}
