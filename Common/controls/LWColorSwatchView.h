// A single colour swatch: paints one LWLChColor, converted by the model its components are in,
// and posts it as a pick when clicked.
#pragma once

#include <QWidget>
#include <cstdint>

#include "LWLChColor.h"

// Contract:
// - setLchColor() redraws only when the colour differs (components or gamut).
// - A release of the left button inside the view posts "N_UserClickedOnLChColor" (never the Shift
//   variant, whatever keys are held) through the default LWNotificationCenter: object the view,
//   {"color": the colour, "window": the document window}. Transparent swatches and the neutral one
//   have no hue and post nothing.
class LWColorSwatchView : public QWidget {
  Q_OBJECT
 public:
  explicit LWColorSwatchView(QWidget* parent = nullptr);

  void setLchColor(const LWLChColor& color);
  const LWLChColor& lchColor() const { return lchColor_; }
  // The model the colour's components are in (0 LCh(uv), the default, to 4 HSL).
  void setColorSpaceModel(int64_t model);
  int64_t colorSpaceModel() const { return colorSpaceModel_; }

  // The colour painted; invalid when the swatch shows the checkerboard.
  QColor color() const;

  QSize sizeHint() const override { return QSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  LWLChColor lchColor_;
  int64_t colorSpaceModel_ = 0;
};

// Same components and the same gamut object.
bool LWSameLChColor(const LWLChColor& a, const LWLChColor& b);
