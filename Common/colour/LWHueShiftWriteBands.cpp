// Bands, one way of writing an 8-bit shift into a new destination: each changed entry's pixels
// split by the workers' bands, then each worker copies its band and writes the changed pixels in it.
#include <atomic>
#include <cstring>

#include "LWHueShiftTableWrites.h"

namespace lw_hueshift {

namespace {


// Where a changed entry's pixels of each band end. Its locations ascend, so each band's share
// is one run.
inline void splitEntry(HueShiftTableSchedule& s, uint64_t e) {
  const uint64_t first = s.colors[e].firstLocation, last = first + s.colors[e].locationCount;
  uint64_t i = first;
  for (uint64_t b = 0; b < s.workers; ++b) {
    const uint64_t limit = s.bandStart[b + 1];
    while (i < last && s.locations[i] < limit) ++i;
    s.bandEnds[b * s.count + e] = uint32_t(i);
  }
}

}  // namespace

// Bands, step one: every entry's colour, and the band runs of the changed ones.
void computeAndSplitEntries(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  for (;;) {
    const uint64_t begin = s.nextEntry.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim);
    computeEntries(s, args, begin, end);
    for (uint64_t e = begin; e < end; ++e)
      if (s.state[e] == kEntryChanged) splitEntry(s, e);
  }
}

// Bands, step two: the worker's band of the source, then the changed pixels in it.
void writeBand(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const uint64_t b = args->index;
  const uint64_t lo = s.bandStart[b], hi = s.bandStart[b + 1];
  const uint64_t copyEnd = b + 1 == s.workers ? s.planeBytes : hi;
  for (int64_t plane = 0; plane < s.planes; ++plane) {
    const uint64_t base = uint64_t(plane) * s.planeBytes;
    std::memcpy(args->destination.bitmapData + base + lo, args->source.bitmapData + base + lo, copyEnd - lo);
  }
  const WriteTarget t = makeTarget(args->source, args->destination, args->mask);
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  const bool showMask = args->parameters.applyMaskToDisplay;
  for (uint64_t e = 0; e < s.count; ++e) {
    if (s.state[e] != kEntryChanged) continue;
    const uint64_t begin = b == 0 ? s.colors[e].firstLocation : s.bandEnds[(b - 1) * s.count + e];
    const uint64_t end = s.bandEnds[b * s.count + e];
    if (begin < end) writeRangeByMask(s.colorBytes[e], s.locations + begin, s.locations + end, lo, hi, mode, showMask, t);
  }
}

}  // namespace lw_hueshift
