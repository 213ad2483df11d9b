// What an image pane draws from: the bitmap's pixels wrapped in place where Qt can read them,
// halvings and one copy scaled to the current zoom, and the conversion to sRGB for display.
#pragma once

#include "BitmapImageRep.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

// The bitmap as a QImage over its own bytes (8-bit grey, RGB, RGBA in either alpha form),
// keeping the bitmap alive; any other layout is converted into a new image. Null when neither works.
QImage LWWrappedImage(const std::shared_ptr<const BitmapImageRep>& rep);

// Half the size (rounded up), 2 x 2 pixels averaged, premultiplied ARGB32.
QImage LWHalvedImage(const QImage& image);

// Converts premultiplied ARGB32 pixels from a colour space to sRGB in place.
class LWDisplayTransform {
 public:
  // No transform (identity) for sRGB, untagged, grey or unusable spaces.
  explicit LWDisplayTransform(const std::shared_ptr<const ColorSpace>& space);
  ~LWDisplayTransform();
  LWDisplayTransform(const LWDisplayTransform&) = delete;
  LWDisplayTransform& operator=(const LWDisplayTransform&) = delete;
  bool isIdentity() const { return transform_ == nullptr; }
  void apply(QImage& argb32Premultiplied) const;

 private:
  void* transform_ = nullptr;
};

// One image's display cache.
class LWDisplayImageCache {
 public:
  // A new bitmap (by serial) drops everything cached for the old one.
  void setImage(std::shared_ptr<const BitmapImageRep> rep);
  const std::shared_ptr<const BitmapImageRep>& image() const { return rep_; }

  // The full-size image (wrapped when it can be), in the image's own colour space.
  const QImage& source();
  // The pixels of `rect` (bitmap pixels, row 0 the top) ready to draw: the source itself when
  // Qt's own format holds it, else a converted copy of just that part (in sRGB).
  QImage displayRegion(const QRect& rect);
  // The whole image at exactly `deviceSize` pixels, in sRGB; made once per size from the
  // nearest larger halving (kept for later zooms). Only sizes smaller than the image are asked for.
  const QImage& scaled(QSize deviceSize);
  // Drops the scaled copy and the halvings (the zoom no longer needs them).
  void dropScaled();

  QSize scaledSize() const { return scaled_.size(); }
  size_t halvingCount() const { return halvings_.size(); }

 private:
  std::shared_ptr<const BitmapImageRep> rep_;
  QImage source_;
  std::unique_ptr<LWDisplayTransform> transform_;
  std::vector<QImage> halvings_;  // 1/2, 1/4, ... of the source
  QImage scaled_;
};
