// The hue shift of a whole bitmap: checks its inputs, picks the destination, and runs one
// worker per processor (at most one per work item) until every pixel is done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BitmapImageRep.h"
#include "HueShiftParameters.h"

// Shifts src's pixels by p into a destination and returns it: src itself when dest is src (in
// place), dest when it has exactly src's pixel format, otherwise a new copy of src. nullptr, with
// nothing written, when src is not 3 or 4 samples of 8 or 16 bits, when the exclusion mask or the
// colour table (8-bit images) was made for another image, or when memory runs out. Blocks until
// the workers are done; each prints "thread: N" to standard output.
std::shared_ptr<BitmapImageRep> hueShift(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                         const std::shared_ptr<BitmapImageRep>& dest);

// Why a shift gave no image.
enum class HueShiftStatus : int {
  Shifted = 0,
  NoImage = 1,             // no source bitmap
  NotShiftable = 2,        // not 3 or 4 samples of 8 or 16 bits, or no pixels
  MaskDoesNotFit = 3,      // the exclusion mask has another size than the image
  TableDoesNotFit = 4,     // the colour table was built for another image, gamma or model
  NoConversion = 5,        // an LCh model without a gamut, and the colour space gives no matrices
  OutOfMemory = 6,
};

// The shifted image (null unless status is Shifted) and, when there is none, why.
struct HueShiftResult {
  std::shared_ptr<BitmapImageRep> image;
  HueShiftStatus status = HueShiftStatus::Shifted;
  std::string error;  // set when status is not Shifted
  bool shifted() const { return status == HueShiftStatus::Shifted; }
};

// How the workers of an 8-bit shift share the writes. All give the same bytes, and each pixel is
// written by exactly one worker.
enum class HueShiftTableWrites {
  Automatic,  // when few pixels change, patches (new destination) or by entry; else by pixel
  Bands,      // each worker copies its band of the image, then writes the changed pixels in it
  ByEntry,    // each worker writes every pixel of the colours it claims
  ByPixel,    // each worker writes its band of the image in pixel order, through the table's
              // index of each pixel's entry (by entry when the table has none)
  Patches,    // chunks of the image copied, then in each only the pixels whose colour changed
              // rewritten (planar layouts, a table without its index and the mask displays: bands,
              // or by entry)
};

// For tests and benchmarks.
struct HueShiftOptions {
  uint64_t maxWorkers = 0;  // 0: the processor count
  HueShiftTableWrites tableWrites = HueShiftTableWrites::Automatic;
};
std::shared_ptr<BitmapImageRep> hueShiftWithOptions(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                                    const std::shared_ptr<BitmapImageRep>& dest,
                                                    const HueShiftOptions& options);

// hueShift with the reason for a refusal.
HueShiftResult hueShiftWithStatus(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                  const std::shared_ptr<BitmapImageRep>& dest,
                                  const HueShiftOptions& options = HueShiftOptions{});

// The number of processors this process may run on, at least 1.
uint64_t LWActiveProcessorCount();

// How items are shared among min(processors, items) workers: floor(items / n) each, the last
// also takes the remainder. Empty for no items.
std::vector<uint64_t> LWHueShiftWorkShares(uint64_t items, uint64_t processors);
