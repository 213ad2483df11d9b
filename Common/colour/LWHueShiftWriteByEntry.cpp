// By entry, one way of writing an 8-bit shift: entries claimed in chunks, each computed and
// written to every one of its pixels.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "LWHueShiftTableWrites.h"

namespace lw_hueshift {

// By entry: each claimed entry's colour, then every one of its pixels; unchanged ones get the
// source's bytes when the destination is new. The bytes between rows are copied row by row, by
// row number. Computing and writing in turn lets the arithmetic overlap the scattered stores.
void writeEntries(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  WriteTarget t = makeTarget(args->source, args->destination, args->mask);
  if (s.copySource) t.source = args->source.bitmapData;
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  const bool showMask = args->parameters.applyMaskToDisplay;
  const uint64_t hi = s.bandStart[s.workers];
  const PixelManipulationOffsets& src = args->source;
  WriteTarget plain = t;
  plain.mask = nullptr;
  for (;;) {
    const uint64_t begin = s.nextWrite.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim);
    computeEntries(s, args, begin, end);
    for (uint64_t e = begin; e < end; ++e) {
      const uint8_t state = s.state[e];
      if (state == kEntryInvalid || (state == kEntryUnchanged && !s.copySource)) continue;
      const uint32_t* first = s.locations + s.colors[e].firstLocation;
      const uint32_t* last = first + s.colors[e].locationCount;
      if (state == kEntryChanged) {
        writeRangeByMask(s.colorBytes[e], first, last, 0, hi, mode, showMask, t);
      } else if (first != last && *first < hi) {
        // Every pixel of an entry has the same bytes.
        const uint8_t* px = src.bitmapData + *first;
        const uint8_t bytes[4] = {px[src.redOffset], px[src.greenOffset], px[src.blueOffset],
                                  src.hasAlpha ? px[src.alphaOffset] : uint8_t(255)};
        writeRange<false>(bytes, first, last, 0, hi, HueShiftDisplay::ShiftedImage, false, plain);
      }
    }
  }
  if (!s.copySource) return;
  const uint64_t W = uint64_t(src.pixelsWide), H = uint64_t(src.pixelsHigh), bpr = uint64_t(src.bytesPerRow);
  const uint64_t used = W * uint64_t(src.bytesPerPixel);
  if (used == bpr) return;
  for (uint64_t y = args->index; y < H; y += s.workers) {
    for (int64_t plane = 0; plane < s.planes; ++plane) {
      const uint64_t at = uint64_t(plane) * s.planeBytes + y * bpr + used;
      std::memcpy(args->destination.bitmapData + at, src.bitmapData + at, bpr - used);
    }
  }
}

}  // namespace lw_hueshift
