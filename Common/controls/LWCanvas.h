// The exclusion mask being painted: an 8-bit grey bitmap handed out by reference, and the
// stamping of the brush along a segment, clipped to the mask.
#pragma once

#include "BitmapImageRep.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>

struct BrushBitmap;

class LWCanvas {
 public:
  // A new white mask; nullptr when it cannot be made.
  static std::unique_ptr<LWCanvas> create(int64_t pixelsWide, int64_t pixelsHigh);
  // A canvas over an existing mask (8-bit, one sample, no alpha), not copied; nullptr (logged
  // "Invalid bitmap supplied for new canvas") for no bitmap or another layout.
  static std::unique_ptr<LWCanvas> create(std::shared_ptr<BitmapImageRep> mask);

  // The mask itself: painting changes the very bitmap every holder sees.
  const std::shared_ptr<BitmapImageRep>& bitmapImageRep() const { return mask_; }
  int64_t pixelsWide() const { return mask_->pixelsWide(); }
  int64_t pixelsHigh() const { return mask_->pixelsHigh(); }
  // The mask's size in points; points are canvas coordinates (y up).
  QSizeF size() const { return QSizeF(mask_->width(), mask_->height()); }
  void setSize(QSizeF size);

  // Stamps the brush from `from` towards `to` (canvas points), every tenth of the brush width;
  // `to` itself starts the next segment. `refresh` gets each stamp's rectangle in canvas points.
  // Answers the number of stamps.
  int stampBrush(const BrushBitmap& brush, QPointF from, QPointF to, const std::function<void(const QRectF&)>& refresh);
  // One stamp centred on a canvas point; answers the mask pixels it touched (row 0 the top).
  QRect stampAt(const BrushBitmap& brush, QPointF center);

  QPointF lastPoint() const { return lastPoint_; }
  // The mask pixels (row 0 the top) under a rectangle of canvas points.
  QRect bitmapRectFromCanvas(const QRectF& r) const;

 private:
  explicit LWCanvas(std::shared_ptr<BitmapImageRep> mask);

  std::shared_ptr<BitmapImageRep> mask_;
  double ppx_ = 1, ppy_ = 1;  // pixels per point
  QPointF lastPoint_;
  bool stampedLast_ = false;
};
