// The spectrogram and swatches pop-ups: a rounded panel with an arrow pointing at the button that
// opened it, drawn inside the document window (so it works without a window manager's help and
// stays open while the user clicks the panes).
#pragma once

#include <QPointer>
#include <QWidget>

class PopoverOverlay : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCornerRadius = 8, kMargin = 8, kArrowBase = 40, kArrowHeight = 16;

  // content is reparented into the overlay; host is the widget it is drawn over.
  PopoverOverlay(QWidget* content, QWidget* host);
  ~PopoverOverlay() override;

  // Points the arrow at anchor (host coordinates): above it when there is room, else below.
  void showAt(QPoint anchor, QSize contentSize);
  QWidget* content() const { return content_; }
  bool arrowPointsDown() const { return arrowDown_; }
  // Takes the content back out (it outlives the overlay) and hides.
  QWidget* takeContent();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPointer<QWidget> content_;
  QPoint anchor_;
  bool arrowDown_ = true;
};
