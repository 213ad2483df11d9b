// The colour-table worker of the hue shift (8-bit images): one computation per distinct
// colour, then plain writes of that colour to its pixels, each worker in its own band.
#include <cstdio>
#include <cstring>
#include <new>

#include "LWHueShiftPipeline.h"
#include "LWHueShiftWorkers.h"

using namespace lw_hueshift;

namespace {

constexpr uint64_t kEntriesPerClaim = 256;

// Where one worker writes and how the mask is found for a pixel.
struct WriteTarget {
  uint8_t* data;
  // Set when the destination is new and not yet a copy: a masked pixel's old bytes come from
  // the source (the same layout), and a protected pixel gets them.
  const uint8_t* source;
  uint64_t red, green, blue, alpha;
  bool hasAlpha;
  const uint8_t* mask;  // null without a mask
  uint64_t maskBytesPerRow;
  uint64_t pixelsWide;
  uint64_t bytesPerRow;
  Divider byRow, byPixel;
};

WriteTarget makeTarget(const PixelManipulationOffsets& src, const PixelManipulationOffsets& dst,
                       const PixelManipulationOffsets& mask) {
  WriteTarget t{};
  t.data = dst.bitmapData;
  t.red = dst.redOffset;
  t.green = dst.greenOffset;
  t.blue = dst.blueOffset;
  t.alpha = dst.alphaOffset;
  t.hasAlpha = dst.hasAlpha;
  t.mask = mask.bitmapData;
  t.maskBytesPerRow = uint64_t(mask.bytesPerRow);
  t.pixelsWide = uint64_t(src.pixelsWide);
  t.bytesPerRow = uint64_t(src.bytesPerRow);
  t.byRow = Divider(uint64_t(src.bytesPerRow));
  t.byPixel = Divider(uint64_t(src.bytesPerPixel));
  return t;
}

// Writes c to the locations in [loc, end) that lie in [lo, hi).
template <bool kMasked>
void writeRange(const uint8_t c[4], const uint32_t* loc, const uint32_t* end, uint64_t lo, uint64_t hi, int mode,
                bool applyMaskToDisplay, const WriteTarget& t) {
  constexpr ptrdiff_t kAhead = 8;  // the pixels lie all over the image: ask for them early
  for (; loc != end; ++loc) {
    if (end - loc > kAhead) __builtin_prefetch(t.data + loc[kAhead], 1);
    const uint64_t o = *loc;
    if (o < lo || o >= hi) continue;
    unsigned M = 255;
    if constexpr (kMasked) {
      const uint32_t y = t.byRow.divide(uint32_t(o));
      const uint32_t x = t.byPixel.divide(uint32_t(o - uint64_t(y) * t.bytesPerRow));
      if (x >= t.pixelsWide) continue;
      M = t.mask[uint64_t(y) * t.maskBytesPerRow + x];
    }
    uint8_t* px = t.data + o;
    uint8_t* const channels[3] = {px + t.red, px + t.green, px + t.blue};
    if (mode == 3) {
      for (int i = 0; i < 3; ++i) *channels[i] = uint8_t(255 - (applyMaskToDisplay ? c[i] * M / 255 : c[i]));
    } else if (mode == 2) {
      for (int i = 0; i < 3; ++i) *channels[i] = uint8_t(applyMaskToDisplay ? c[i] * M / 255 : c[i]);
    } else if (M == 255) {
      for (int i = 0; i < 3; ++i) *channels[i] = c[i];
    } else if (M == 0) {
      if (t.source) {
        const uint8_t* from = t.source + o;
        px[t.red] = from[t.red], px[t.green] = from[t.green], px[t.blue] = from[t.blue];
        if (t.hasAlpha) px[t.alpha] = from[t.alpha];
      }
      continue;
    } else {
      const uint8_t* old = t.source ? t.source + o : px;
      const uint8_t olds[3] = {old[t.red], old[t.green], old[t.blue]};
      for (int i = 0; i < 3; ++i) *channels[i] = uint8_t((olds[i] * (255 - M) + c[i] * M) / 255);
    }
    if (t.hasAlpha) px[t.alpha] = c[3];
  }
}

void writeRangeByMask(const uint8_t c[4], const uint32_t* loc, const uint32_t* end, uint64_t lo, uint64_t hi,
                      int mode, bool applyMaskToDisplay, const WriteTarget& t) {
  if (t.mask) writeRange<true>(c, loc, end, lo, hi, mode, applyMaskToDisplay, t);
  else writeRange<false>(c, loc, end, lo, hi, mode, applyMaskToDisplay, t);
}

// The entry's display colour as bytes; false when nothing is to be written for it.
bool entryColorBytes(const color_table_lch_entry_info& entry, const HueShiftParameters* p,
                     const PixelManipulationOffsets& src, const Matrix3x3* xyzToRgb, uint8_t out[4]) {
  const uint64_t model = p->colorSpaceModel;
  ModelColor m = modelColorFromComponents(entry.components, model);
  if (p->maskToShow == 2 || p->maskToShow == 3) {
    double w = shiftModelColor(&m, model, p, false);
    const ColorRecord grey{{w, w, w, 1.0}};
    LWRGBAToBytes(grey.c, out);
    return true;
  }
  ColorRecord rgb;
  if (!(shiftedDisplayColor(&m, model, p, xyzToRgb, Path::ColorTable, &rgb) > 0.0)) return false;
  LWPowGammaRGB(&rgb, p->imageGamma);
  if (src.alphaPremultiplied) LWPremultiplyRGBA(&rgb);
  LWClampRGBA(&rgb);
  LWRGBAToBytes(rgb.c, out);
  return true;
}

}  // namespace

void LWWriteColorToLocations(const uint8_t rgba[4], const LChColorTable* table, unsigned index, int maskToShow,
                             bool applyMaskToDisplay, const PixelManipulationOffsets& source,
                             const PixelManipulationOffsets& destination, const PixelManipulationOffsets& mask) {
  if (!table || index >= table->count || !table->colors || !table->locations) return;
  const color_table_lch_entry_info& e = table->colors[index];
  if (uint64_t(e.firstLocation) + e.locationCount > table->locationCount) return;
  if (destination.pixelsWide <= 0 || destination.pixelsHigh <= 0) return;
  const uint64_t hi = uint64_t(destination.pixelsHigh - 1) * uint64_t(destination.bytesPerRow) +
                      uint64_t(destination.pixelsWide - 1) * uint64_t(destination.bytesPerPixel) + 1;
  const uint32_t* first = table->locations + e.firstLocation;
  writeRangeByMask(rgba, first, first + e.locationCount, 0, hi, maskToShow, applyMaskToDisplay,
                   makeTarget(source, destination, mask));
}

namespace {

// Phase one: every entry's display colour and state.
void computeEntries(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const HueShiftParameters* p = &args->parameters;
  uint64_t changed = 0;
  for (;;) {
    const uint64_t begin = s.nextEntry.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim);
    for (uint64_t e = begin; e < end; ++e) {
      const color_table_lch_entry_info& entry = s.colors[e];
      if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) {
        s.state[e] = kEntryInvalid;
      } else if (entryColorBytes(entry, p, args->source, &s.xyzToRgb, s.colorBytes[e])) {
        s.state[e] = kEntryChanged;
        changed += entry.locationCount;
      } else {
        s.state[e] = kEntryUnchanged;
      }
    }
  }
  s.changedPixels.fetch_add(changed, std::memory_order_relaxed);
}

// Bands, step one: where each changed entry's pixels of each band end. An entry's locations
// ascend, so each band's share is one run.
void splitEntries(HueShiftTableSchedule& s) {
  const uint64_t n = s.workers;
  for (;;) {
    const uint64_t begin = s.nextSplit.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim);
    for (uint64_t e = begin; e < end; ++e) {
      if (s.state[e] != kEntryChanged) continue;
      const uint64_t first = s.colors[e].firstLocation, last = first + s.colors[e].locationCount;
      uint64_t i = first;
      for (uint64_t b = 0; b < n; ++b) {
        const uint64_t limit = s.bandStart[b + 1];
        while (i < last && s.locations[i] < limit) ++i;
        s.bandEnds[b * s.count + e] = uint32_t(i);
      }
    }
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
  const int mode = args->parameters.maskToShow;
  const bool showMask = args->parameters.applyMaskToDisplay;
  for (uint64_t e = 0; e < s.count; ++e) {
    if (s.state[e] != kEntryChanged) continue;
    const uint64_t begin = b == 0 ? s.colors[e].firstLocation : s.bandEnds[(b - 1) * s.count + e];
    const uint64_t end = s.bandEnds[b * s.count + e];
    if (begin < end) writeRangeByMask(s.colorBytes[e], s.locations + begin, s.locations + end, lo, hi, mode, showMask, t);
  }
}

// By entry: every pixel of the claimed entries; unchanged ones get the source's bytes when the
// destination is new. The bytes between rows are copied row by row, by row number.
void writeEntries(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  WriteTarget t = makeTarget(args->source, args->destination, args->mask);
  if (s.copySource) t.source = args->source.bitmapData;
  const int mode = args->parameters.maskToShow;
  const bool showMask = args->parameters.applyMaskToDisplay;
  const uint64_t hi = s.bandStart[s.workers];
  const PixelManipulationOffsets& src = args->source;
  WriteTarget plain = t;
  plain.mask = nullptr;
  for (;;) {
    const uint64_t begin = s.nextWrite.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim);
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
        writeRange<false>(bytes, first, last, 0, hi, 0, false, plain);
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

// The second part of a worker's share, after phase one.
void finishWrites(HueShiftThreadArgs* args, bool waitForSplits) {
  HueShiftTableSchedule& s = *args->table;
  if (s.chosen == HueShiftTableWrites::Bands) {
    splitEntries(s);
    if (waitForSplits) s.phase.arrive_and_wait();
    writeBand(args);
  } else {
    writeEntries(args);
  }
}

}  // namespace

void HueShiftTablePhaseEnd::operator()() noexcept {
  HueShiftTableSchedule& s = *schedule;
  if (s.chosen != HueShiftTableWrites::Automatic) return;
  HueShiftTableWrites w = s.requested;
  if (!s.copySource) {
    w = HueShiftTableWrites::ByEntry;  // nothing to copy: only the changed pixels are written
  } else if (w == HueShiftTableWrites::Automatic) {
    // Writing a pixel through the table costs a few times copying it: bands win while few change.
    w = s.changedPixels.load(std::memory_order_relaxed) * 2 < s.pixels ? HueShiftTableWrites::Bands
                                                                        : HueShiftTableWrites::ByEntry;
  }
  if (w == HueShiftTableWrites::Bands) {
    s.bandEnds.reset(new (std::nothrow) uint32_t[s.count * s.workers]);
    if (!s.bandEnds) w = HueShiftTableWrites::ByEntry;
  }
  s.chosen = w;
}

void LWHueShiftColorTableThread(HueShiftThreadArgs* args) {
  std::printf("thread: %lu\n", static_cast<unsigned long>(args->index));
  computeEntries(args);
  args->table->phase.arrive_and_wait();
  finishWrites(args, true);
}

void LWHueShiftColorTableFinish(HueShiftThreadArgs* args) {
  // Every started worker has been joined: what is left runs here, one step after the other.
  computeEntries(args);
  HueShiftTablePhaseEnd{args->table}();
  finishWrites(args, false);
}
