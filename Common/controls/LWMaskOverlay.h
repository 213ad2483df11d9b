// The exclusion mask drawn over an image: protected (black) areas in half-transparent red, or
// darkened, made from the mask's bytes in place, with a copy at the zoom's size kept up to date.
#pragma once

#include "BitmapImageRep.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>

enum class LWMaskOverlayStyle {
  Red,     // display modes 2 and 3: red at alpha 0.5 where the mask is black
  Darken,  // the other modes: black at alpha 0.4 where the mask is black
};

// Whether a mask can be drawn over the image: 8-bit, one sample, no alpha, the image's pixel size.
bool LWMaskMatchesImage(const BitmapImageRep& mask, const BitmapImageRep& image);

// The overlay of a part of the mask (bitmap pixels, row 0 the top), one pixel per mask pixel.
QImage LWMaskOverlayImage(const BitmapImageRep& mask, const QRect& rect, LWMaskOverlayStyle style);

// The whole overlay at a smaller device size, each pixel the average over the mask pixels it covers.
class LWMaskOverlayCache {
 public:
  const QImage& scaled(const std::shared_ptr<const BitmapImageRep>& mask, QSize size, LWMaskOverlayStyle style);
  // Mask pixels that changed: only their part of the scaled overlay is made again.
  void maskChanged(const QRect& bitmapRect);
  void clear();
  QSize scaledSize() const { return image_.size(); }

 private:
  void render(const QRect& outRect);

  std::shared_ptr<const BitmapImageRep> mask_;
  uint64_t serial_ = 0;
  LWMaskOverlayStyle style_ = LWMaskOverlayStyle::Red;
  QImage image_;
  QRect stale_;
};
