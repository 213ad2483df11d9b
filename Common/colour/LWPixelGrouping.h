// Grouping the pixels of a bitmap by colour for the colour table: every pixel's byte offset,
// gathered so that equal 8-bit RGBA colours are adjacent, each group in ascending order.
#pragma once

#include "PixelManipulationOffsets.h"

#include <cstdint>
#include <vector>

// One distinct colour: its key (red, green, blue, alpha bytes from the lowest byte up) and
// its pixels, locations[first] to locations[first + count - 1].
struct LWColorRun {
  uint32_t key;
  uint32_t first;
  uint32_t count;
};

// Fills locations[0 .. pixelsWide * pixelsHigh) and the runs (in no particular order). The
// description must be valid, with fewer than 2^32 pixels and every location below 2^32.
// False when memory runs out; *runsFailed (when given) then says whether it was for the runs.
bool LWGroupPixelsByColor(const PixelManipulationOffsets& o, uint32_t* locations, std::vector<LWColorRun>* runs,
                          bool* runsFailed = nullptr);

// The key of a pixel: 8-bit samples as they are, 16-bit ones by their most significant byte;
// alpha 255 without alpha.
inline uint32_t LWColorKey(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }
