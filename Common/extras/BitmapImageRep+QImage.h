// Moving pixels between bitmaps and QImages, for drawing with QPainter and for display:
// any bitmap layout in, a bitmap of a chosen layout out.
#pragma once

#include "BitmapImageRep.h"

#include <QImage>

#include <memory>

// A copy of rep as a QImage: 8-bit bitmaps become RGBA8888 (premultiplied or not, as rep is),
// 16-bit ones RGBA64; grey becomes grey in all channels. A null image for an undescribable bitmap.
QImage LWQImageFromBitmap(const BitmapImageRep& rep);

// A new bitmap of the given layout (pixels wide and high taken from the image) holding the
// image's pixels, in the given colour space; nullptr when the layout cannot be made.
// Grey layouts take the Rec. 709 luminance of the image's colour.
std::shared_ptr<BitmapImageRep> LWBitmapFromQImage(const QImage& image, BitmapImageRep::Layout layout,
                                                   std::shared_ptr<const ColorSpace> space);
