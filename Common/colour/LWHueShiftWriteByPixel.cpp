// By pixel, one way of writing an 8-bit shift: each entry's display colour (and pixel word),
// then the image written in pixel order through the table's index of each pixel's entry.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "LWHueShiftTableWrites.h"

namespace lw_hueshift {

// By pixel, step one: every entry's state and display colour and, for a new destination without
// a mask, what each of its pixels gets: the display colour (inverted in mode 3) or the source's
// bytes (every pixel of an entry has the same).
void computePixelWords(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const PixelManipulationOffsets& src = args->source;
  const bool words = s.copySource && !args->mask.bitmapData;
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  bool invalid = false;
  for (;;) {
    const uint64_t begin = s.nextEntry.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim);
    computeEntries(s, args, begin, end);
    for (uint64_t e = begin; e < end; ++e) {
      if (!words) continue;
      uint8_t c[4] = {0, 0, 0, 0};
      if (s.state[e] == kEntryChanged) {
        displayBytes(s.colorBytes[e], mode, c);
      } else if (s.state[e] == kEntryUnchanged && s.colors[e].locationCount > 0 &&
                 s.locations[s.colors[e].firstLocation] < s.bandStart[s.workers]) {
        const uint8_t* px = src.bitmapData + s.locations[s.colors[e].firstLocation];
        c[0] = px[src.redOffset], c[1] = px[src.greenOffset], c[2] = px[src.blueOffset];
        c[3] = src.hasAlpha ? px[src.alphaOffset] : uint8_t(255);
      } else {
        invalid = true;
      }
      std::memcpy(&s.pixelWords[e], c, 4);
    }
  }
  if (invalid) s.anyInvalid.store(true, std::memory_order_relaxed);
}

namespace {

// Pixels [x0, x1) of row y of a new destination without a mask in the plain layouts (red, green,
// blue and alpha bytes, nothing else, in this order), each from its entry's word.
template <uint64_t bpp>
void streamWords(const HueShiftTableSchedule& s, const WriteTarget& t, uint64_t y, uint64_t x0, uint64_t x1) {
  const uint32_t* index = s.entryOfPixel + y * t.pixelsWide;
  const uint32_t* words = s.pixelWords.get();
  const uint64_t count = s.count;
  uint8_t* row = t.data + y * t.bytesPerRow;
  const uint8_t* from = t.source + y * t.bytesPerRow;
  for (uint64_t x = x0; x < x1; ++x) {
    const uint32_t e = index[x];
    if (e < count) {
      // Three-byte pixels: a four-byte store whose last byte the next pixel overwrites.
      if (bpp == 4 || x + 1 < x1) std::memcpy(row + x * bpp, &words[e], 4);
      else std::memcpy(row + x * bpp, &words[e], bpp);
    } else {
      std::memcpy(row + x * bpp, from + x * bpp, bpp);
    }
  }
}

// Pixels [x0, x1) of row y in the plain layouts, by entry state; with kCopy the unchanged ones
// get the source's bytes.
template <bool kMasked, bool kCopy, bool kInvert, uint64_t bpp>
void streamRow(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args, const WriteTarget& t, uint64_t y,
               uint64_t x0, uint64_t x1) {
  const uint32_t* index = s.entryOfPixel + y * t.pixelsWide;
  const uint8_t* maskRow = kMasked ? t.mask + y * t.maskBytesPerRow : nullptr;
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  const bool showMask = args->parameters.applyMaskToDisplay;
  const uint64_t rowStart = y * t.bytesPerRow, count = s.count;
  const uint8_t* state = s.state.get();
  for (uint64_t x = x0; x < x1; ++x) {
    const uint64_t o = rowStart + x * bpp;
    const uint32_t e = index[x];
    if (e < count && state[e] == kEntryChanged) {
      const uint8_t* c = s.colorBytes[e];
      if constexpr (kMasked) {
        writePixel<true>(c, c, o, maskRow[x], mode, showMask, t);
      } else if constexpr (kInvert) {
        const uint8_t fixed[4] = {uint8_t(255 - c[0]), uint8_t(255 - c[1]), uint8_t(255 - c[2]), c[3]};
        std::memcpy(t.data + o, fixed, bpp);
      } else {
        std::memcpy(t.data + o, c, bpp);
      }
    } else if constexpr (kCopy) {
      std::memcpy(t.data + o, t.source + o, bpp);
    }
  }
}

template <uint64_t kBpp>
void streamRowOf(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args, const WriteTarget& t, uint64_t y,
                 uint64_t x0, uint64_t x1, bool copy) {
  if (t.mask) {
    if (copy) streamRow<true, true, false, kBpp>(s, args, t, y, x0, x1);
    else streamRow<true, false, false, kBpp>(s, args, t, y, x0, x1);
  } else if (copy && !s.anyInvalid.load(std::memory_order_relaxed)) {
    streamWords<kBpp>(s, t, y, x0, x1);
  } else if (LWHueShiftDisplayMode(args->parameters) == HueShiftDisplay::WhiteMask) {
    if (copy) streamRow<false, true, true, kBpp>(s, args, t, y, x0, x1);
    else streamRow<false, false, true, kBpp>(s, args, t, y, x0, x1);
  } else {
    if (copy) streamRow<false, true, false, kBpp>(s, args, t, y, x0, x1);
    else streamRow<false, false, false, kBpp>(s, args, t, y, x0, x1);
  }
}

// Any other layout: the changed pixels among [x0, x1) of row y (the rest is copied beforehand).
void writeRowAnyLayout(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args, const WriteTarget& t,
                       uint64_t y, uint64_t x0, uint64_t x1) {
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  const bool showMask = args->parameters.applyMaskToDisplay;
  const uint64_t bpp = uint64_t(args->source.bytesPerPixel);
  for (uint64_t x = x0; x < x1; ++x) {
    const uint32_t e = s.entryOfPixel[y * t.pixelsWide + x];
    if (e >= s.count || s.state[e] != kEntryChanged) continue;
    const uint8_t* c = s.colorBytes[e];
    uint8_t fixed[4];
    displayBytes(c, mode, fixed);
    const uint64_t o = y * t.bytesPerRow + x * bpp;
    if (t.mask) writePixel<true>(c, fixed, o, t.mask[y * t.maskBytesPerRow + x], mode, showMask, t);
    else writePixel<false>(c, fixed, o, 255, mode, showMask, t);
  }
}

// By pixel, step two: pixels [p0, p1) in pixel order through the table's index.
void writePixels(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args, const WriteTarget& t, bool plain,
                 uint64_t p0, uint64_t p1) {
  const uint64_t W = t.pixelsWide, bpp = uint64_t(args->source.bytesPerPixel);
  const uint64_t bpr = t.bytesPerRow, used = W * bpp;
  for (uint64_t p = p0; p < p1;) {
    const uint64_t y = p / W, x0 = p % W, x1 = std::min(W, x0 + (p1 - p));
    p += x1 - x0;
    if (!plain) {
      writeRowAnyLayout(s, args, t, y, x0, x1);
      continue;
    }
    if (bpp == 4) streamRowOf<4>(s, args, t, y, x0, x1, s.copySource);
    else streamRowOf<3>(s, args, t, y, x0, x1, s.copySource);
    // The bytes after a row's last pixel go with that pixel.
    if (s.copySource && x1 == W && used < bpr)
      std::memcpy(t.data + y * bpr + used, t.source + y * bpr + used, bpr - used);
  }
}

}  // namespace

// By pixel, step two: the bands of bands, each split into chunks claimed in order. A worker
// starts with its own band (its own pages of a new destination) and then takes what is left of
// the others', so one held up by the machine's other work delays nobody. In other layouts each
// worker copies its band whole first and keeps to it. A new destination gets the source's bytes
// wherever nothing else is written.
constexpr uint64_t kPixelsPerChunk = 32768;
void writeRows(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const PixelManipulationOffsets& src = args->source;
  WriteTarget t = makeTarget(src, args->destination, args->mask);
  if (s.copySource) t.source = src.bitmapData;
  const uint64_t b = args->index, bpp = uint64_t(src.bytesPerPixel);
  const bool plain = t.packed && !src.isPlanar && bpp == (t.hasAlpha ? 4u : 3u);
  auto band = [&s](uint64_t i) { return std::pair<uint64_t, uint64_t>(s.pixels * i / s.workers, s.pixels * (i + 1) / s.workers); };
  if (!plain || !s.chunks) {
    if (!plain && s.copySource) {
      // Bytes other than the colour's: the band copied whole first, as bands does.
      const uint64_t lo = s.bandStart[b], hi = s.bandStart[b + 1];
      const uint64_t copyEnd = b + 1 == s.workers ? s.planeBytes : hi;
      for (int64_t plane = 0; plane < s.planes; ++plane) {
        const uint64_t base = uint64_t(plane) * s.planeBytes;
        std::memcpy(args->destination.bitmapData + base + lo, src.bitmapData + base + lo, copyEnd - lo);
      }
    }
    const auto [p0, p1] = band(b);
    writePixels(s, args, t, plain, p0, p1);
    return;
  }
  for (uint64_t k = 0; k < s.workers; ++k) {
    const uint64_t i = (b + k) % s.workers;
    const auto [p0, p1] = band(i);
    for (;;) {
      const uint64_t q0 = p0 + s.chunks[i].fetch_add(1, std::memory_order_relaxed) * kPixelsPerChunk;
      if (q0 >= p1) break;
      writePixels(s, args, t, true, q0, std::min(p1, q0 + kPixelsPerChunk));
    }
  }
}

}  // namespace lw_hueshift
