// The drawing half of the bitmap utilities, over QImage and QPainter: proportional scaling,
// images over raw brush buffers, and filled or cleared drawing surfaces.
#pragma once

#include "BitmapImageRep+Utilities.h"

#include <QImage>

#include <cstdint>
#include <memory>

// rep scaled to fit width x height with its aspect ratio kept, in rep's own layout and colour
// space; smooth when shrinking, nearest pixel when growing. nullptr for a size that is not
// positive or a bitmap that cannot be drawn.
std::shared_ptr<BitmapImageRep> representationScaledProportionatelyToFitWidth(const BitmapImageRep& rep, double width,
                                                                              double height);

// An image of a brush buffer by its bytes per pixel (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA,
// straight alpha). Grey, RGB and RGBA images read the buffer in place, so it must outlive them;
// grey + alpha, which QImage cannot read in place, is copied. Another value logs
// "Unknown basic bitmap type specified" and gives a null image.
QImage LWCreateImageFromBitmapBuffer(const BrushBitmap& bitmap);

// Images of 8-bit buffers; those marked "in place" read the buffer without copying it.
QImage LWCreateGrayImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes);  // in place
QImage LWCreateGrayAlphaImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes,
                                        bool premultiplied);
QImage LWCreateRGBImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes);  // in place
QImage LWCreateRGBAImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes,
                                   bool premultiplied);  // in place
QImage LWCreateARGBImageFromBuffer(uint64_t width, uint64_t height, const uint8_t* data, uint64_t rowBytes,
                                   bool premultiplied);

// Surfaces to paint on with QPainter: white grey, white RGB, transparent RGBA (premultiplied).
// Null images for sizes that cannot be made.
QImage LWCreateFilledGrayContext(uint64_t width, uint64_t height);
QImage LWCreateFilledRGBContext(uint64_t width, uint64_t height);
QImage LWCreateClearRGBAContext(uint64_t width, uint64_t height);
QImage LWCreateClearARGBContext(uint64_t width, uint64_t height);
