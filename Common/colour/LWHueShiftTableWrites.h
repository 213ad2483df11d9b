// What the ways of writing an 8-bit shift share: where a worker writes, one colour written to
// one pixel or a run of pixels by display mode and exclusion mask, and the steps each way takes.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "LWHueShiftPipeline.h"
#include "LWHueShiftWorkers.h"

namespace lw_hueshift {

// Entries are claimed this many at a time.
inline constexpr uint64_t kEntriesPerClaim = 256;


// Whether entry e lies in the runs whose hue may be selected (every entry without runs).
inline bool isCandidate(const std::vector<std::pair<uint64_t, uint64_t>>& runs, uint64_t e) {
  if (runs.empty()) return true;
  for (const auto& [first, last] : runs)
    if (e >= first && e < last) return true;
  return false;
}

// Where one worker writes and how the mask is found for a pixel.
struct WriteTarget {
  uint8_t* data;
  // Set when the destination is new and not yet a copy: a masked pixel's old bytes come from
  // the source (the same layout), and a protected pixel gets them.
  const uint8_t* source;
  uint64_t red, green, blue, alpha;
  bool hasAlpha;
  // Red, green, blue (and alpha) are the pixel's first bytes in this order: one store writes them.
  bool packed;
  const uint8_t* mask;  // null without a mask
  uint64_t maskBytesPerRow;
  uint64_t pixelsWide;
  uint64_t bytesPerRow;
  Divider byRow, byPixel;
};

inline WriteTarget makeTarget(const PixelManipulationOffsets& src, const PixelManipulationOffsets& dst,
                       const PixelManipulationOffsets& mask) {
  WriteTarget t{};
  t.data = dst.bitmapData;
  t.red = dst.redOffset;
  t.green = dst.greenOffset;
  t.blue = dst.blueOffset;
  t.alpha = dst.alphaOffset;
  t.hasAlpha = dst.hasAlpha;
  t.packed = !dst.isPlanar && t.red == 0 && t.green == 1 && t.blue == 2 && (!t.hasAlpha || t.alpha == 3);
  t.mask = mask.bitmapData;
  t.maskBytesPerRow = uint64_t(mask.bytesPerRow);
  t.pixelsWide = uint64_t(src.pixelsWide);
  t.bytesPerRow = uint64_t(src.bytesPerRow);
  t.byRow = Divider(uint64_t(src.bytesPerRow));
  t.byPixel = Divider(uint64_t(src.bytesPerPixel));
  return t;
}

// Writes c to the pixel at byte offset o (mask value M; 255 without a mask). fixed: what an
// unmasked pixel gets, c or in the white mask its inverse.
template <bool kMasked>
inline void writePixel(const uint8_t c[4], const uint8_t fixed[4], uint64_t o, unsigned M, HueShiftDisplay mode,
                       bool applyMaskToDisplay, const WriteTarget& t) {
  uint8_t* px = t.data + o;
  if constexpr (!kMasked) {
    if (t.packed) {
      std::memcpy(px, fixed, t.hasAlpha ? 4 : 3);
    } else {
      px[t.red] = fixed[0], px[t.green] = fixed[1], px[t.blue] = fixed[2];
      if (t.hasAlpha) px[t.alpha] = fixed[3];
    }
    return;
  }
  uint8_t* const channels[3] = {px + t.red, px + t.green, px + t.blue};
  if (mode == HueShiftDisplay::WhiteMask) {
    for (int i = 0; i < 3; ++i) *channels[i] = uint8_t(255 - (applyMaskToDisplay ? c[i] * M / 255 : c[i]));
  } else if (mode == HueShiftDisplay::BlackMask) {
    for (int i = 0; i < 3; ++i) *channels[i] = uint8_t(applyMaskToDisplay ? c[i] * M / 255 : c[i]);
  } else if (M == 255) {
    for (int i = 0; i < 3; ++i) *channels[i] = c[i];
  } else if (M == 0) {
    if (t.source) {
      const uint8_t* from = t.source + o;
      px[t.red] = from[t.red], px[t.green] = from[t.green], px[t.blue] = from[t.blue];
      if (t.hasAlpha) px[t.alpha] = from[t.alpha];
    }
    return;
  } else {
    const uint8_t* old = t.source ? t.source + o : px;
    const uint8_t olds[3] = {old[t.red], old[t.green], old[t.blue]};
    for (int i = 0; i < 3; ++i) *channels[i] = uint8_t((olds[i] * (255 - M) + c[i] * M) / 255);
  }
  if (t.hasAlpha) px[t.alpha] = c[3];
}

inline void displayBytes(const uint8_t c[4], HueShiftDisplay mode, uint8_t fixed[4]) {
  std::memcpy(fixed, c, 4);
  if (mode == HueShiftDisplay::WhiteMask)
    for (int i = 0; i < 3; ++i) fixed[i] = uint8_t(255 - c[i]);
}

// Writes c to the locations in [loc, end) that lie in [lo, hi).
template <bool kMasked>
inline void writeRange(const uint8_t c[4], const uint32_t* loc, const uint32_t* end, uint64_t lo, uint64_t hi, HueShiftDisplay mode,
                bool applyMaskToDisplay, const WriteTarget& t) {
  constexpr ptrdiff_t kAhead = 8;  // the pixels lie all over the image: ask for them early
  // Without a mask every mode writes one fixed colour: the white mask its inverse.
  uint8_t fixed[4];
  displayBytes(c, mode, fixed);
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
    writePixel<kMasked>(c, fixed, o, M, mode, applyMaskToDisplay, t);
  }
}

inline void writeRangeByMask(const uint8_t c[4], const uint32_t* loc, const uint32_t* end, uint64_t lo, uint64_t hi,
                      HueShiftDisplay mode, bool applyMaskToDisplay, const WriteTarget& t) {
  if (t.mask) writeRange<true>(c, loc, end, lo, hi, mode, applyMaskToDisplay, t);
  else writeRange<false>(c, loc, end, lo, hi, mode, applyMaskToDisplay, t);
}

// Computing the entries (LWHueShiftTableEntries.cpp): every entry's state and display colour for
// entries [begin, end), and how many pixels will change.
void computeEntries(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end);
void estimateChanges(HueShiftThreadArgs* args);

// Bands (LWHueShiftWriteBands.cpp): every entry's colour and where its pixels fall into the
// bands, then each worker's band copied and written.
void computeAndSplitEntries(HueShiftThreadArgs* args);
void writeBand(HueShiftThreadArgs* args);
// By entry (LWHueShiftWriteByEntry.cpp).
void writeEntries(HueShiftThreadArgs* args);
// By pixel (LWHueShiftWriteByPixel.cpp): every entry's colour and pixel word, then the bands in
// pixel order.
void computePixelWords(HueShiftThreadArgs* args);
void writeRows(HueShiftThreadArgs* args);
// Patches (LWHueShiftWritePatches.cpp): the entries the range can select, with the pixels of the
// changed ones marked, then the chunks of the image copied and their marked pixels rewritten.
void computePatchEntries(HueShiftThreadArgs* args);
void writePatches(HueShiftThreadArgs* args);

}  // namespace lw_hueshift
