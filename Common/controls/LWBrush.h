// The mask brush: a round brush with a soft edge, rendered once per change into a grey + alpha
// bitmap; its outline pointer; strokes from points of the canvas; the "x" and bracket keys.
#pragma once

#include "BitmapImageRep+Utilities.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class LWCanvas;
class QKeyEvent;

// Coverage of (x, y) from a centre at the origin: 1 within inner, 0 from outer, linear between.
double LWRadialFalloff(double x, double y, double inner, double outer);

class LWBrush {
 public:
  // Largest diameter: its bitmap stays a few megabytes.
  static constexpr double kMaxDiameter = 2000;
  // Largest side of a brush pointer; larger X11 pointers are unsafe, the pane draws those itself.
  static constexpr int kMaxCursorSide = 64;

  LWBrush() = default;

  double diameter() const { return diameter_; }
  // Rounded to a whole number (halves up), kept within [1, kMaxDiameter].
  void setDiameter(double diameter);
  double softness() const { return softness_; }
  void setSoftness(double softness);  // clamped to [0, 1]
  double dpi() const { return dpi_; }
  void setDpi(double dpi);  // at least 0.1
  // The paint: grey 0 (black, protects) or 1 (white, frees); any grey in between works.
  double grey() const { return grey_; }
  void setGrey(double grey);
  QColor color() const { return QColor::fromRgbF(float(grey_), float(grey_), float(grey_)); }
  void setColor(const QColor& color) { setGrey(color.redF()); }

  int intDiameter() const { return intDiameter_; }
  double centerOffset() const { return intDiameter_ / 2.0; }
  // The brush pixels (grey, alpha), built when missing; empty when memory ran out.
  const BrushBitmap& brushBitmap();
  // The brush bitmap as an image (grey + alpha, straight).
  QImage brushImage();

  // The outline pointer for a pane showing the mask at `scale` screen points per mask pixel.
  // nullopt when it would be larger than kMaxCursorSide; the pane then draws brushOutline itself.
  std::optional<QCursor> brushCursorAtScale(double scale, double devicePixelRatio = 1);
  // The outline drawn into a pixmap of that device pixel ratio; its hot spot is its centre.
  QPixmap brushOutline(double scale, double devicePixelRatio) const;
  // Side of the outline in points at a scale.
  int brushOutlineSide(double scale) const;

  // A stroke, in canvas points (y up). Mouse-down starts at p, or at the last point with Shift.
  // `refresh` receives each stamped rectangle in canvas points.
  using Refresh = std::function<void(const QRectF&)>;
  void mouseDown(QPointF p, bool shift, LWCanvas& canvas, const Refresh& refresh);
  void mouseDragged(QPointF p, LWCanvas& canvas, const Refresh& refresh);
  void mouseUp(QPointF, LWCanvas&) {}
  QPointF lastPoint() const { return lastPoint_; }

  // "x" swaps black and white; ] and [ change the diameter by 1 (Shift: 10); with Alt they change
  // the softness by -/+0.05. Answers whether the key was the brush's.
  bool handleKeyDown(const QKeyEvent& event);

 private:
  void generateBrushData();

  double diameter_ = 20;
  double softness_ = 0.5;
  double dpi_ = 72;
  double grey_ = 0;
  int intDiameter_ = 20;
  QPointF lastPoint_;
  BrushBitmap bitmap_;
};
