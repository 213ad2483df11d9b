// The spectrogram and swatches pop-ups: a rounded panel with an arrow pointing at the button that
// opened it, drawn inside the document window (so it works without a window manager's help and
// stays open while the user clicks the panes).
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

// Where a pop-up goes in its host (the window): its frame, whether the arrow points down (the
// panel above the anchor), and the arrow's tip and base in the frame's coordinates.
struct PopoverPlacement {
  QRect frame;
  bool arrowDown = true;
  double tipX = 0;       // exactly over the anchor
  double baseLeft = 0;   // the base's left end; it spans kArrowBase
};

// Contract: the panel keeps kEdgeInset from the host's edges when the host is wide or high
// enough, else it is centred in it; the arrow's tip is at the anchor, its base beside the rounded
// corners (slanted towards the tip when the anchor is near an edge).
class PopoverOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCornerRadius = 8, kMargin = 8, kArrowBase = 28, kArrowHeight = 13, kEdgeInset = 10;

  static PopoverPlacement placement(QPoint anchor, QSize contentSize, QSize host);

  // content is reparented into the overlay; host is the widget it is drawn over.
  PopoverOverlay(QWidget* content, QWidget* host);
  ~PopoverOverlay() override;

  // Points the arrow at anchor (host coordinates): above it when there is room, else below.
  void showAt(QPoint anchor, QSize contentSize);
  QWidget* content() const { return content_; }
  bool arrowPointsDown() const { return placement_.arrowDown; }
  // Takes the content back out (it outlives the overlay) and hides.
  QWidget* takeContent();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPointer<QWidget> content_;
  PopoverPlacement placement_;
};
