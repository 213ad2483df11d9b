// Where the document window puts its two image panes and their bars, stacked or side by side,
// and the window height it snaps to; plain functions of the images pane's size.
#pragma once

#include <QRect>
#include <QSizeF>

inline constexpr int kEditorBarHeight = 22;
inline constexpr int kSideBySideGap = 8;
// The split view keeps the images pane at least this wide, and the controls pane too.
inline constexpr int kImagesPaneMinimumWidth = 320;
inline constexpr int kControlsPaneMinimumWidth = 234;

struct EditorPaneFrames {
  QRect sourceScroll, sourceBar, resultScroll, resultBar;
};

// In the images pane's coordinates, y growing downward: stacked, the source pane on top with its
// bar below it, then the result with its bar; side by side, the result on the left.
EditorPaneFrames editorPaneFrames(QSizeF imagesPane, bool sideBySide);

// 24 plus an even number: 2 * floor((h - 24) / 2) + 24.
int snappedWindowHeight(int proposedHeight);

// The window manager's size hints that keep the height under the window's chrome (its menu bar)
// on snapped heights: every base + k * increment leaves chrome + snappedWindowHeight(...).
struct WindowHeightHints {
  int baseHeight;
  int heightIncrement;
};
WindowHeightHints windowHeightHints(int chromeHeight);
