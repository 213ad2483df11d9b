// The buttons of the icon bars: an icon and/or a title over a soft "selected" bezel, drawn while a
// tab is on or while a bar button is pressed, and never otherwise.
#pragma once

#include <QAbstractButton>

class QPainter;

// The selected bezel in a cell's rectangle: a grey band fading in to the middle and out again,
// with soft shading along both sides (in a dark palette's tones when asked).
void LWDrawSelectedBezel(QPainter& painter, const QRectF& frame, bool darkPalette = false);

// What both cells share: the tag, the layout width and the drawing of icon and title.
class LWBarButtonCell : public QAbstractButton {
  Q_OBJECT
 public:
  explicit LWBarButtonCell(QWidget* parent = nullptr);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // 32 for an icon without a title, else the title's width + 14.
  double layoutWidth() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual bool showsBezel() const = 0;

 private:
  int tag_ = 0;
};

// A tab: on while selected; the bar, not a click, turns it on and off.
class LWTabBarButtonCell : public LWBarButtonCell {
  Q_OBJECT
 public:
  explicit LWTabBarButtonCell(QWidget* parent = nullptr);

 protected:
  bool showsBezel() const override { return isChecked(); }
  void nextCheckState() override {}
};

// A bar button: its bezel shows while pressed; a click never turns it on.
class LWButtonBarButtonCell : public LWBarButtonCell {
  Q_OBJECT
 public:
  explicit LWButtonBarButtonCell(QWidget* parent = nullptr);

 protected:
  bool showsBezel() const override { return isDown(); }
  void nextCheckState() override { setChecked(false); }
};
