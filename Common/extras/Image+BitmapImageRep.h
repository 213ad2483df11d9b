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

// The image of a bitmap with 1 (grey) or 3 (RGB) colour samples, with or without alpha, 8 or
// 16 bits, planar or interleaved, alpha first or last; a null image for any other layout.
QImage imageFromBitmapImageRep(const BitmapImageRep& rep);
