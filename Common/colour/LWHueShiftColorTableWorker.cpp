// The colour-table worker of the hue shift (8-bit images): one computation per distinct
// colour, then plain writes of that colour to its pixels, each worker in its own band.
#include <algorithm>
#include <atomic>
#include <cmath>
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
  // Red, green, blue (and alpha) are the pixel's first bytes in this order: one store writes them.
  bool packed;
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
// unmasked pixel gets, c or in mode 3 its inverse.
template <bool kMasked>
inline void writePixel(const uint8_t c[4], const uint8_t fixed[4], uint64_t o, unsigned M, int mode,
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
    return;
  } else {
    const uint8_t* old = t.source ? t.source + o : px;
    const uint8_t olds[3] = {old[t.red], old[t.green], old[t.blue]};
    for (int i = 0; i < 3; ++i) *channels[i] = uint8_t((olds[i] * (255 - M) + c[i] * M) / 255);
  }
  if (t.hasAlpha) px[t.alpha] = c[3];
}

inline void displayBytes(const uint8_t c[4], int mode, uint8_t fixed[4]) {
  std::memcpy(fixed, c, 4);
  if (mode == 3)
    for (int i = 0; i < 3; ++i) fixed[i] = uint8_t(255 - c[i]);
}

// Writes c to the locations in [loc, end) that lie in [lo, hi).
template <bool kMasked>
void writeRange(const uint8_t c[4], const uint32_t* loc, const uint32_t* end, uint64_t lo, uint64_t hi, int mode,
                bool applyMaskToDisplay, const WriteTarget& t) {
  constexpr ptrdiff_t kAhead = 8;  // the pixels lie all over the image: ask for them early
  // Without a mask every mode writes one fixed colour: mode 3 its inverse.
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

void writeRangeByMask(const uint8_t c[4], const uint32_t* loc, const uint32_t* end, uint64_t lo, uint64_t hi,
                      int mode, bool applyMaskToDisplay, const WriteTarget& t) {
  if (t.mask) writeRange<true>(c, loc, end, lo, hi, mode, applyMaskToDisplay, t);
  else writeRange<false>(c, loc, end, lo, hi, mode, applyMaskToDisplay, t);
}

// A channel's byte the plain way.
inline uint8_t byteByPow(double v, double gamma) {
  double x = std::pow(v, gamma);
  LWClampInPlace(&x, 0.0, 1.0);
  return uint8_t(lw_detail::roundToScale(x, 255.0));
}

inline uint64_t bitsOf(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return u;
}
inline double valueOfBits(uint64_t u) {
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

inline uint8_t byteOf(double v, const HueShiftByteThresholds& t) {
  if (!(v >= 0.0) || t.window == 0.0) return byteByPow(v, t.gamma);
  // The last start at or below v (the starts ascend).
  unsigned b = 0;
  const uint64_t k = (bitsOf(v) >> HueShiftByteThresholds::kKeyShift) - t.guessKey0;  // wraps below the keys
  if (k < t.guessKeys) {
    b = t.firstByte[k];
    while (b < 255 && t.start[b + 1] <= v) ++b;
  } else if (v >= t.start[1]) {
    for (unsigned step = 128; step > 0; step >>= 1)
      if (t.start[b + step] <= v) b += step;
  }
  if ((b > 0 && v < t.start[b] * (1.0 + t.window)) || (b < 255 && v >= t.start[b + 1] * (1.0 - t.window)))
    return byteByPow(v, t.gamma);
  return uint8_t(b);
}

// The entry's display colour as bytes; false when nothing is to be written for it.
bool entryColorBytes(const color_table_lch_entry_info& entry, const HueShiftParameters* p, const LWHueShiftConstants& k,
                     const PixelManipulationOffsets& src, const Matrix3x3* xyzToRgb, const HueShiftByteThresholds& t,
                     uint8_t out[4]) {
  const uint64_t model = p->colorSpaceModel;
  ModelColor m = modelColorFromComponents(entry.components, model);
  if (p->maskToShow == 2 || p->maskToShow == 3) {
    double w = shiftModelColor(&m, model, p, k, false);
    const ColorRecord grey{{w, w, w, 1.0}};
    LWRGBAToBytes(grey.c, out);
    return true;
  }
  ColorRecord rgb;
  if (!(shiftedDisplayColor(&m, model, p, k, xyzToRgb, Path::ColorTable, &rgb) > 0.0)) return false;
  if (src.alphaPremultiplied) {
    LWPowGammaRGB(&rgb, p->imageGamma);
    LWPremultiplyRGBA(&rgb);
    LWClampRGBA(&rgb);
    LWRGBAToBytes(rgb.c, out);
    return true;
  }
  for (int i = 0; i < 3; ++i) out[i] = byteOf(rgb.c[i], t);
  double a = rgb.c[3];
  LWClampInPlace(&a, 0.0, 1.0);
  out[3] = uint8_t(lw_detail::roundToScale(a, 255.0));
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

// One entry's state and display colour.
inline void computeEntry(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t e) {
  const color_table_lch_entry_info& entry = s.colors[e];
  if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) s.state[e] = kEntryInvalid;
  else if (entryColorBytes(entry, &args->parameters, args->constants, args->source, &s.xyzToRgb, s.bytes, s.colorBytes[e])) s.state[e] = kEntryChanged;
  else s.state[e] = kEntryUnchanged;
}

// byteOf, or false when v lies so near where a byte begins that a value a few ulps away might
// get the next one: the caller then takes the exact way.
inline bool byteOfSure(double v, const HueShiftByteThresholds& t, uint8_t* out) {
  if (!(v >= 0.0) || t.guessKeys == 0) return false;
  unsigned b = 0;
  const uint64_t k = (bitsOf(v) >> HueShiftByteThresholds::kKeyShift) - t.guessKey0;
  if (k < t.guessKeys) {
    b = t.firstByte[k];
    while (b < 255 && t.start[b + 1] <= v) ++b;
  } else if (v >= t.start[1]) {
    for (unsigned step = 128; step > 0; step >>= 1)
      if (t.start[b + step] <= v) b += step;
  }
  constexpr double kRelative = 1e-9, kAbsolute = 1e-12;
  if (b > 0 && v < t.start[b] * (1.0 + kRelative) + kAbsolute) return false;
  if (b < 255 && v >= t.start[b + 1] * (1.0 - kRelative) - kAbsolute) return false;
  *out = uint8_t(b);
  return true;
}

// Whether the entries' colours can go through the shift in batches: the LCh models in the
// shifted-image display, with bytes found among the thresholds.
bool batchable(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args) {
  const HueShiftParameters& p = args->parameters;
  return isLCh(p.colorSpaceModel) && p.maskToShow == 0 && args->constants.usable && s.bytes.window != 0.0 &&
         !args->source.alphaPremultiplied;
}

// computeEntry for entries [begin, end) that may be selected: in batches where the shift allows,
// each entry's bytes then checked to be those of the one-colour way (an entry too near a byte's
// edge takes it).
void computeCandidates(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  if (!batchable(s, args)) {
    for (uint64_t e = begin; e < end; ++e) computeEntry(s, args, e);
    return;
  }
  const HueShiftParameters* p = &args->parameters;
  const uint64_t model = p->colorSpaceModel;
  LWLChColorBatch batch;
  uint64_t entryOf[LWLChColorBatch::kCapacity];
  for (uint64_t e = begin; e < end;) {
    batch.count = 0;
    for (; e < end && batch.count < LWLChColorBatch::kCapacity; ++e) {
      const color_table_lch_entry_info& entry = s.colors[e];
      if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) {
        s.state[e] = kEntryInvalid;
        continue;
      }
      entryOf[batch.count] = e;
      batch.colors[batch.count++] = modelColorFromComponents(entry.components, model).rec;
    }
    LWShiftLChColorsUnchecked(&batch, p, args->constants);
    for (size_t i = 0; i < batch.count; ++i) {
      const uint64_t entry = entryOf[i];
      if (!(batch.weights[i] > 0.0)) {
        s.state[entry] = kEntryUnchanged;
        continue;
      }
      const ColorRecord rgb = lchToLinearRGB(batch.colors[i], model, &s.xyzToRgb, p, args->constants);
      uint8_t* out = s.colorBytes[entry];
      if (byteOfSure(rgb.c[0], s.bytes, &out[0]) && byteOfSure(rgb.c[1], s.bytes, &out[1]) &&
          byteOfSure(rgb.c[2], s.bytes, &out[2])) {
        double a = rgb.c[3];
        LWClampInPlace(&a, 0.0, 1.0);
        out[3] = uint8_t(lw_detail::roundToScale(a, 255.0));
        s.state[entry] = kEntryChanged;
      } else {
        computeEntry(s, args, entry);
      }
    }
  }
}

// What computeEntry gives entries [begin, end) outside the selected hue range: weight 0.
void leaveUnselected(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  const int mode = args->parameters.maskToShow;
  for (uint64_t e = begin; e < end; ++e) {
    const color_table_lch_entry_info& entry = s.colors[e];
    if (uint64_t(entry.firstLocation) + entry.locationCount > s.locationCount) {
      s.state[e] = kEntryInvalid;
    } else if (mode == 2 || mode == 3) {
      // The mask displays show weight 0 as opaque black.
      const uint8_t black[4] = {0, 0, 0, 255};
      std::memcpy(s.colorBytes[e], black, 4);
      s.state[e] = kEntryChanged;
    } else {
      s.state[e] = kEntryUnchanged;
    }
  }
}

// Every entry's state and display colour for entries [begin, end); those whose hue lies outside
// the selected range are not computed.
void computeEntries(HueShiftTableSchedule& s, const HueShiftThreadArgs* args, uint64_t begin, uint64_t end) {
  if (s.candidates.empty()) return computeCandidates(s, args, begin, end);
  uint64_t e = begin;
  for (const auto& [first, last] : s.candidates) {
    if (last <= e) continue;
    if (first >= end) break;
    if (first > e) leaveUnselected(s, args, e, first);
    e = std::max(e, first);
    const uint64_t stop = std::min(end, last);
    computeCandidates(s, args, e, stop);
    e = stop;
  }
  if (e < end) leaveUnselected(s, args, e, end);
}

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

inline bool isCandidate(const HueShiftTableSchedule& s, uint64_t e) {
  if (s.candidates.empty()) return true;
  for (const auto& [first, last] : s.candidates)
    if (e >= first && e < last) return true;
  return false;
}

// How many pixels will change, from the weights of every kSampleStep-th entry: enough to choose
// how the writes are shared.
constexpr uint64_t kSampleStep = 8;
void estimateChanges(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const HueShiftParameters* p = &args->parameters;
  uint64_t changed = 0;
  for (;;) {
    const uint64_t begin = s.nextSample.fetch_add(kEntriesPerClaim * kSampleStep, std::memory_order_relaxed);
    if (begin >= s.count) break;
    const uint64_t end = std::min(s.count, begin + kEntriesPerClaim * kSampleStep);
    for (uint64_t e = begin; e < end; e += kSampleStep) {
      if (!isCandidate(s, e)) continue;
      ModelColor m = modelColorFromComponents(s.colors[e].components, p->colorSpaceModel);
      if (shiftModelColor(&m, p->colorSpaceModel, p, args->constants, false) > 0.0) changed += s.colors[e].locationCount;
    }
  }
  s.changedPixels.fetch_add(changed * kSampleStep, std::memory_order_relaxed);
}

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
  const int mode = args->parameters.maskToShow;
  const bool showMask = args->parameters.applyMaskToDisplay;
  for (uint64_t e = 0; e < s.count; ++e) {
    if (s.state[e] != kEntryChanged) continue;
    const uint64_t begin = b == 0 ? s.colors[e].firstLocation : s.bandEnds[(b - 1) * s.count + e];
    const uint64_t end = s.bandEnds[b * s.count + e];
    if (begin < end) writeRangeByMask(s.colorBytes[e], s.locations + begin, s.locations + end, lo, hi, mode, showMask, t);
  }
}

// By entry: each claimed entry's colour, then every one of its pixels; unchanged ones get the
// source's bytes when the destination is new. The bytes between rows are copied row by row, by
// row number. Computing and writing in turn lets the arithmetic overlap the scattered stores.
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

// By pixel, step one: every entry's state and display colour and, for a new destination without
// a mask, what each of its pixels gets: the display colour (inverted in mode 3) or the source's
// bytes (every pixel of an entry has the same).
void computePixelWords(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const PixelManipulationOffsets& src = args->source;
  const bool words = s.copySource && !args->mask.bitmapData;
  const int mode = args->parameters.maskToShow;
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
  const int mode = args->parameters.maskToShow;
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
  } else if (args->parameters.maskToShow == 3) {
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
  const int mode = args->parameters.maskToShow;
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

// By pixel, step two: the bands of bands, each split into pieces claimed in order. A worker
// starts with its own band (its own pages of a new destination) and then takes what is left of
// the others', so one held up by the machine's other work delays nobody. In other layouts each
// worker copies its band whole first and keeps to it. A new destination gets the source's bytes
// wherever nothing else is written.
constexpr uint64_t kPixelsPerPiece = 32768;
void writeRows(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const PixelManipulationOffsets& src = args->source;
  WriteTarget t = makeTarget(src, args->destination, args->mask);
  if (s.copySource) t.source = src.bitmapData;
  const uint64_t b = args->index, bpp = uint64_t(src.bytesPerPixel);
  const bool plain = t.packed && !src.isPlanar && bpp == (t.hasAlpha ? 4u : 3u);
  auto band = [&s](uint64_t i) { return std::pair<uint64_t, uint64_t>(s.pixels * i / s.workers, s.pixels * (i + 1) / s.workers); };
  if (!plain || !s.pieces) {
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
      const uint64_t q0 = p0 + s.pieces[i].fetch_add(1, std::memory_order_relaxed) * kPixelsPerPiece;
      if (q0 >= p1) break;
      writePixels(s, args, t, true, q0, std::min(p1, q0 + kPixelsPerPiece));
    }
  }
}

// A worker's writes, once the way of sharing them is chosen.
void writeShare(HueShiftThreadArgs* args, bool wait) {
  HueShiftTableSchedule& s = *args->table;
  if (s.chosen == HueShiftTableWrites::Bands) {
    computeAndSplitEntries(args);
    if (wait) s.phase.arrive_and_wait();
    writeBand(args);
  } else if (s.chosen == HueShiftTableWrites::ByPixel) {
    computePixelWords(args);
    if (wait) s.phase.arrive_and_wait();
    writeRows(args);
  } else {
    writeEntries(args);
  }
}

}  // namespace

void LWFillHueShiftByteThresholds(HueShiftByteThresholds* t, double gamma) {
  t->gamma = gamma;
  t->window = 0.0;
  if (!(gamma > 0.0) || !std::isfinite(gamma)) return;
  // Outside the window, v^gamma differs from a start's by far more than pow's error.
  const double window = 1e-9 / std::min(gamma, 1.0);
  if (!(window < 1e-3)) return;
  t->start[0] = 0.0;
  t->guessKeys = 0;
  auto bits = bitsOf;
  auto value = valueOfBits;
  for (unsigned b = 1; b < 256; ++b) {
    // Non-negative doubles order as their bits: bisect between a value below b and one at b or more.
    uint64_t lo = bits(0.0), hi = bits(1.0);
    const double guess = std::pow((b - 0.5) / 255.0, 1.0 / gamma);
    if (std::isfinite(guess) && guess > 0.0) {
      const double below = guess * (1.0 - 1e-10), above = std::min(1.0, guess * (1.0 + 1e-10));
      if (byteByPow(below, gamma) < b && byteByPow(above, gamma) >= b) lo = bits(below), hi = bits(above);
    }
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (byteByPow(value(mid), gamma) >= b) hi = mid;
      else lo = mid;
    }
    t->start[b] = value(hi);
  }
  // The keys from start[1]'s (or 64 binades below 1) to 1's.
  constexpr int shift = HueShiftByteThresholds::kKeyShift;
  const uint64_t top = bits(1.0) >> shift;
  uint64_t key0 = bits(t->start[1]) >> shift;
  if (top - key0 + 1 > HueShiftByteThresholds::kMaxKeys) key0 = top + 1 - HueShiftByteThresholds::kMaxKeys;
  unsigned b = 0;
  for (uint64_t k = 0; k <= top - key0; ++k) {
    const double lowest = value((key0 + k) << shift);
    while (b < 255 && t->start[b + 1] <= lowest) ++b;
    t->firstByte[k] = uint8_t(b);
  }
  t->guessKey0 = key0;
  t->guessKeys = top - key0 + 1;
  t->window = window;
}

void HueShiftTablePhaseEnd::operator()() noexcept {
  HueShiftTableSchedule& s = *schedule;
  if (s.chosen != HueShiftTableWrites::Automatic) return;
  // Writing a pixel through the table costs a few times copying it: while few change, bands
  // (or, with nothing to copy, by entry) write only those; else one pass in pixel order wins.
  const bool few = s.changedPixels.load(std::memory_order_relaxed) * 2 < s.pixels;
  LWChooseHueShiftTableWrites(&s, few ? HueShiftTableWrites::Bands : HueShiftTableWrites::ByPixel);
}

void LWChooseHueShiftTableWrites(HueShiftTableSchedule* s, HueShiftTableWrites w) {
  // Nothing to copy: only the changed pixels are written.
  if (!s->copySource && w == HueShiftTableWrites::Bands) w = HueShiftTableWrites::ByEntry;
  if (w == HueShiftTableWrites::ByPixel && !s->entryOfPixel) w = HueShiftTableWrites::ByEntry;
  if (w == HueShiftTableWrites::ByPixel) {
    s->pixelWords.reset(new (std::nothrow) uint32_t[s->count]);
    if (!s->pixelWords) w = HueShiftTableWrites::ByEntry;
    s->pieces.reset(new (std::nothrow) std::atomic<uint64_t>[s->workers]());  // none: each keeps to its band
  }
  if (w == HueShiftTableWrites::Bands) {
    s->bandEnds.reset(new (std::nothrow) uint32_t[s->count * s->workers]);
    if (!s->bandEnds) w = HueShiftTableWrites::ByEntry;
  }
  s->chosen = w;
}

void LWHueShiftColorTableThread(HueShiftThreadArgs* args) {
  std::printf("thread: %lu\n", static_cast<unsigned long>(args->index));
  if (args->table->chosen == HueShiftTableWrites::Automatic) {
    estimateChanges(args);
    args->table->phase.arrive_and_wait();
  }
  writeShare(args, true);
}

void LWHueShiftColorTableFinish(HueShiftThreadArgs* args) {
  // Every started worker has been joined: what is left runs here, one step after the other.
  if (args->table->chosen == HueShiftTableWrites::Automatic) {
    estimateChanges(args);
    HueShiftTablePhaseEnd{args->table}();
  }
  writeShare(args, false);
}

bool LWHueShiftCandidateEntries(const HueShiftParameters& p, const color_table_lch_entry_info* colors, uint64_t count,
                                std::vector<std::pair<uint64_t, uint64_t>>* runs) {
  runs->clear();
  if (count == 0 || !colors) return false;
  const double P = LWHueShiftHuePeriod(&p);
  // A selected hue, moved by whole periods, lies in [A, B]; the margin covers the rounding of the move.
  const double A = std::min(p.hueLowerFalloff, p.hueLower), B = std::max(p.hueUpper, p.hueUpperFalloff);
  if (!std::isfinite(A) || !std::isfinite(B)) return false;
  const double margin = 1e-9 * (1.0 + std::fabs(A) + std::fabs(B));
  if (!(B - A + 2.0 * margin < P)) return false;
  // The entries' finite hues: the sorted order puts NaN last.
  auto hueOf = [colors](uint64_t e) { return double(colors[e].components[0]); };
  uint64_t finite = count;
  while (finite > 0 && std::isnan(hueOf(finite - 1))) --finite;
  if (finite == 0) {  // no entry has a hue: none is selected
    runs->emplace_back(0, 0);
    return true;
  }
  const double lo = hueOf(0), hi = hueOf(finite - 1);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
  const double k0 = std::floor((A - margin - hi) / P), k1 = std::ceil((B + margin - lo) / P);
  if (!(k1 - k0 <= 8.0)) return false;
  const color_table_lch_entry_info* end = colors + finite;
  for (double k = k1; k >= k0; k -= 1.0) {
    // Hues in [A - margin - kP, B + margin - kP], in increasing order as k falls.
    const double from = A - margin - k * P, to = B + margin - k * P;
    const uint64_t first = uint64_t(std::partition_point(colors, end, [from](const color_table_lch_entry_info& c) {
                                      return double(c.components[0]) < from;
                                    }) -
                                    colors);
    const uint64_t last = uint64_t(std::partition_point(colors, end, [to](const color_table_lch_entry_info& c) {
                                     return double(c.components[0]) <= to;
                                   }) -
                                   colors);
    if (first >= last) continue;
    if (!runs->empty() && runs->back().second >= first) runs->back().second = std::max(runs->back().second, last);
    else runs->emplace_back(first, last);
  }
  if (runs->empty()) runs->emplace_back(0, 0);  // nothing selected; a run of none keeps the list non-empty
  return true;
}
