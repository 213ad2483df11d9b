// The window's pane layout table.
// Stacked: source above result, each over its bar. Side by side: result left, source right.
#include "EditorLayout.h"

#include <algorithm>
#include <cmath>

// Splits the images pane into whole-pixel frames and keeps window heights to steps of two, so that
// two stacked panes can share a height evenly.
EditorPaneFrames editorPaneFrames(QSizeF pane, bool sideBySide) {
  const double w = pane.width(), h = pane.height();
  EditorPaneFrames f;
  if (!sideBySide) {
    const int W = int(std::floor(w));
    // A height of 301 gives floor((301 - 44) / 2) = 128 for each pane, and one row stays free at
    // the bottom. A pane shorter than its two bars gets 0, not a negative height.
    const int H = std::max(0, int(std::floor((h - kEditorBarHeight - kEditorBarHeight) * 0.5)));
    f.sourceScroll = QRect(0, 0, W, H);
    f.sourceBar = QRect(0, H, W, kEditorBarHeight);
    f.resultScroll = QRect(0, H + kEditorBarHeight, W, H);
    f.resultBar = QRect(0, 2 * H + kEditorBarHeight, W, kEditorBarHeight);
  } else {
    const int W = std::max(0, int(std::floor((w - kSideBySideGap) * 0.5)));
    const int H = std::max(0, int(std::floor(h - kEditorBarHeight)));
    f.sourceScroll = QRect(W + kSideBySideGap, 0, W, H);
    f.sourceBar = QRect(W + kSideBySideGap, H, W, kEditorBarHeight);
    f.resultScroll = QRect(0, 0, W, H);
    f.resultBar = QRect(0, H, W, kEditorBarHeight);
  }
  return f;
}

// For example, 101 gives 2 * 38 + 24 = 100.
int snappedWindowHeight(int h) { return 2 * int(std::floor((h - 24) * 0.5)) + 24; }

WindowHeightHints windowHeightHints(int chromeHeight) { return {chromeHeight + 24, 2}; }
