// What an image pane draws from: the bitmap's pixels wrapped in place where Qt can read them,
// halvings and one copy scaled to the current zoom, and the conversion to sRGB for display.
#pragma once

#include "BitmapImageRep.h"

#include <QFuture>
#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

class QWidget;

// The bitmap as a QImage over its own bytes (8-bit grey, RGB, RGBA in either alpha form),
// keeping the bitmap alive; any other layout is converted into a new image. Null when neither works.
QImage LWWrappedImage(const std::shared_ptr<const BitmapImageRep>& rep);

// Half the size (rounded up), 2 x 2 pixels averaged, premultiplied ARGB32.
QImage LWHalvedImage(const QImage& image);

// The image at `size` (premultiplied ARGB32) by bilinear sampling, in bands of rows on the thread
// pool; each band reads only the rows it needs, in the image's own format.
QImage LWSmoothScaledImage(const QImage& image, QSize size);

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
  // nearest larger halving (kept for later zooms, a large one only while the zoom uses it).
  // Only sizes smaller than the image are asked for.
  const QImage& scaled(QSize deviceSize);
  // As scaled(), but when making that copy means resampling many pixels and something of this
  // image is already cached, the copy is made off the GUI thread and the nearest cached one is
  // answered meanwhile (the caller stretches it); `widget` is repainted when the copy is ready.
  const QImage& scaledSoon(QSize deviceSize, QWidget* widget);
  // Drops the scaled copy and the halvings (the zoom no longer needs them).
  void dropScaled();

  QSize scaledSize() const { return scaled_.size(); }
  // The halvings held now.
  size_t halvingCount() const;

  // What one scaling made: the halvings it added after those it started from, and the copy.
  struct Scaling {
    std::vector<QImage> halvings;
    QImage scaled;
  };

 private:
  // The cached image the scaling starts from (the source or a halving) and its halving level.
  std::pair<const QImage*, size_t> scalingBase(QSize size) const;
  void takeScaling(Scaling&& made, size_t level, QSize size);

  std::shared_ptr<const BitmapImageRep> rep_;
  QImage source_;
  std::unique_ptr<LWDisplayTransform> transform_;
  std::vector<QImage> halvings_;  // 1/2, 1/4, ... of the source; null where one was let go
  QImage scaled_;
  QFuture<Scaling> pending_;  // the copy being made off the GUI thread, for pendingSize_
  QSize pendingSize_;
  size_t pendingLevel_ = 0;
};
