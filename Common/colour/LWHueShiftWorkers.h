// The two worker bodies of the hue shift and what the workers of one shift share: the
// colour-table worker (8-bit images) and the row worker (16-bit images).
#pragma once

#include <atomic>
#include <barrier>
#include <cstdint>
#include <memory>
#include <vector>

#include "HueShiftParameters.h"
#include "LChColorTable.h"
#include "LWColorRecords.h"
#include "PixelManipulationOffsets.h"

// Shared by the colour-table workers of one shift. Phase one: the entries' display colours,
// handed out in chunks, and where each entry's pixels fall into the workers' bands of the image.
// Phase two: each worker writes the pixels of its own band and no other.
struct HueShiftTableSchedule {
  explicit HueShiftTableSchedule(uint64_t n) : workers(n), phase(std::ptrdiff_t(n)) {}

  uint64_t workers;
  uint64_t count = 0;  // entries
  const color_table_lch_entry_info* colors = nullptr;
  const uint32_t* locations = nullptr;
  uint64_t locationCount = 0;
  // The destination is a fresh bitmap: each band first copies the source's bytes.
  bool copySource = false;
  // workers + 1 byte offsets within a plane: band i is [bandStart[i], bandStart[i + 1]); the last
  // one ends just after the last pixel's first byte.
  std::vector<uint64_t> bandStart;
  uint64_t planeBytes = 0;
  int64_t planes = 1;
  Matrix3x3 xyzToRgb{};
  // Per entry: its display colour's bytes, whether it is written, and (workers x count) the
  // index in locations where its pixels of band i end.
  std::unique_ptr<uint8_t[][4]> colorBytes;
  std::unique_ptr<uint8_t[]> written;
  std::unique_ptr<uint32_t[]> bandEnds;
  std::atomic<uint64_t> nextEntry{0};
  std::barrier<> phase;
};

// Shared by the row workers of one shift: rows are handed out in chunks.
struct HueShiftRowSchedule {
  uint64_t rows = 0;
  bool copySource = false;
  Matrix3x3 rgbToXyz{};
  Matrix3x3 xyzToRgb{};
  std::atomic<uint64_t> nextRow{0};
};

// One worker's arguments, owned by the driver for the duration of the call.
struct HueShiftThreadArgs {
  PixelManipulationOffsets source;
  PixelManipulationOffsets destination;
  // The exclusion mask: pixelsWide, pixelsHigh, bytesPerRow and bitmapData; bitmapData null without one.
  PixelManipulationOffsets mask;
  // The normalised record.
  HueShiftParameters parameters;
  uint64_t index = 0;
  HueShiftTableSchedule* table = nullptr;
  HueShiftRowSchedule* rows = nullptr;
};

// The thread bodies. Each prints "thread: <index>" to standard output first.
void LWHueShiftColorTableThread(HueShiftThreadArgs* args);
void LWHueShiftRowsThread(HueShiftThreadArgs* args);

// The pieces of the colour-table worker, for the driver to finish the share of a worker that
// could not be started: all entries still unclaimed, then band args->index.
void LWHueShiftColorTableEntries(HueShiftThreadArgs* args);
void LWHueShiftColorTableBand(HueShiftThreadArgs* args);
// The rows still unclaimed.
void LWHueShiftRows(HueShiftThreadArgs* args);

// Writes one shifted colour to every pixel of table entry index (8-bit images), by display mode
// and exclusion mask. Locations outside the destination are skipped.
void LWWriteColorToLocations(const uint8_t rgba[4], const LChColorTable* table, unsigned index, int maskToShow,
                             bool applyMaskToDisplay, const PixelManipulationOffsets& source,
                             const PixelManipulationOffsets& destination, const PixelManipulationOffsets& mask);
