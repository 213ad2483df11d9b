// Conversions between QImage (what Qt draws) and BitmapImageRep (what the colour engine reads),
// keeping depth, alpha layout, the colour profile and the resolution.
#pragma once

#include "BitmapImageRep.h"

#include <QImage>
#include <memory>
#include <string>

// An interleaved, alpha-last bitmap of the image: 8-bit RGBA (premultiplied when the image is),
// 8-bit RGB, 16-bit RGBA or RGB for deep formats, 8- or 16-bit grey for the grey formats (in a grey
// colour space, so not RGB). Other formats are converted to the nearest of these. The colour space
// is the image's ICC profile when it has one, else sRGB; the size in points follows its resolution
// (Qt's default of 96 dpi, which every new QImage has, counts as none: 72 dpi).
// nullptr (with *error set) for a null image or when memory runs out.
std::shared_ptr<BitmapImageRep> bitmapImageRep(const QImage& image, std::string* error = nullptr);

// A new bitmap of the given layout (pixels wide and high, and the tightest stride, taken from the
// image) holding the image's pixels in the given grey or RGB colour space; its size is its pixels.
// Grey layouts take the Rec. 709 luminance of the image's colour. nullptr (with *error set) for a
// null image, a layout that cannot be made, or when memory runs out.
std::shared_ptr<BitmapImageRep> bitmapImageRepWithLayout(const QImage& image, BitmapImageRep::Layout layout,
                                                         std::shared_ptr<const ColorSpace> space,
                                                         std::string* error = nullptr);

// The image of a bitmap in a grey or RGB colour space, any layout (1 or 3 colour samples, with or
// without alpha, 8 or 16 bits, planar or interleaved, alpha first or last): grey without alpha
// stays grey, grey with alpha becomes RGBA; straight or premultiplied as the bitmap is. A null
// image for a bitmap in any other colour space.
QImage imageFromBitmapImageRep(const BitmapImageRep& rep);
