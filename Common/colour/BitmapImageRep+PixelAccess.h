// Per-pixel access to bitmaps: building the layout description, the readers and
// writers that take it, and the read-out of one pixel in every colour form.
#pragma once

#include "BitmapImageRep.h"
#include "EverythingColor.h"
#include "LWColorRecords.h"
#include "PixelManipulationOffsets.h"

#include <cstdint>

// Describes rep's memory for the given image gamma (clamped to [1/3, 1]) and returns o->valid.
// An undescribable bitmap (not grey or RGB, or an odd sample count or depth) leaves *o
// fully reset except rep, colorSpace and repColorSpaceModel.
bool initializePixelManipulationOffsets(const BitmapImageRep& rep, PixelManipulationOffsets* o, double gamma);
// The same description by value, valid or not.
PixelManipulationOffsets pixelManipulationOffsetsWithImageGamma(const BitmapImageRep& rep, double gamma);

// Same size, depth, sample layout, stride, alpha and planarity (colour spaces, gammas and offsets not compared).
bool LWPixelFormatsMatch(const PixelManipulationOffsets* a, const PixelManipulationOffsets* b);

// Readers. x and y must lie inside the bitmap and o must be valid; nothing is checked here.
// 8-bit samples as stored, 16-bit ones by their most significant byte; alpha 255 without alpha.
inline void LWReadPixelRGBA8(uint8_t out[4], int64_t x, int64_t y, const PixelManipulationOffsets* o);
// 16-bit samples as stored, 8-bit ones shifted left by 8; alpha 65535 without alpha.
inline void LWReadPixelRGBA16(uint16_t out[4], int64_t x, int64_t y, const PixelManipulationOffsets* o);
// Stored components 0..1; alpha 1 without alpha.
inline void LWReadPixelComponents(ColorRecord* out, int64_t x, int64_t y, const PixelManipulationOffsets* o);
// Unpremultiplied and linearised with pow(c, 1 / gamma).
inline void LWReadPixelLinear(ColorRecord* out, int64_t x, int64_t y, const PixelManipulationOffsets* o);

// Writers: components are clamped to [0, 1] (NaN to 0) before rounding to the depth.
// Writes alpha only when the bitmap has alpha.
inline void LWWritePixelComponents(ColorRecord* c, int64_t x, int64_t y, const PixelManipulationOffsets* o);
// Encodes *c in place (pow(c, gamma), then premultiplies when the bitmap stores premultiplied
// alpha) and writes it as LWWritePixelComponents does.
inline void LWWritePixelLinear(ColorRecord* c, int64_t x, int64_t y, const PixelManipulationOffsets* o);

// Copies red, green, blue (and alpha when both have it) of pixel (x, y) between two bitmaps
// of the same depth, each at its own offsets.
inline void LWCopyPixel(int64_t x, int64_t y, const PixelManipulationOffsets* src, const PixelManipulationOffsets* dst);

// Pixel (x, y) in every form; a zeroed record (bitsPerSample aside) for a point outside the
// bitmap or a bitmap that cannot be described. The CIE fields of a grey bitmap stay zero.
EverythingColor colorsForPixelAtX(const BitmapImageRep& rep, int64_t x, int64_t y, double gamma);

#include "LWPixelAccessInline.h"
