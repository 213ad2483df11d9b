// Patches, one way of writing an 8-bit shift when few pixels change: the pixels of the changed
// colours marked, then each chunk of the image copied and its marked pixels rewritten in cache.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "LWHueShiftTableWrites.h"

namespace lw_hueshift {

namespace {

// The entries [begin, end) of the candidates taken as one sequence, run by run.
template <class F>
void forCandidates(const HueShiftTableSchedule& s, uint64_t begin, uint64_t end, F f) {
  if (s.candidates.empty()) return f(begin, end);
  uint64_t at = 0;
  for (const auto& [first, last] : s.candidates) {
    const uint64_t n = last - first;
    const uint64_t lo = std::max(begin, at), hi = std::min(end, at + n);
    if (lo < hi) f(first + (lo - at), first + (hi - at));
    at += n;
    if (at >= end) break;
  }
}

uint64_t candidateCount(const HueShiftTableSchedule& s) {
  if (s.candidates.empty()) return s.count;
  uint64_t n = 0;
  for (const auto& [first, last] : s.candidates) n += last - first;
  return n;
}

// The pixel (y * pixelsWide + x) at byte offset o; false outside the image.
inline bool pixelAt(const WriteTarget& t, bool tight, uint64_t H, uint32_t o, uint64_t* p) {
  if (tight) {
    *p = t.byPixel.divide(o);
    return *p < t.pixelsWide * H;
  }
  const uint32_t y = t.byRow.divide(o);
  const uint32_t x = t.byPixel.divide(uint32_t(o - uint64_t(y) * t.bytesPerRow));
  *p = uint64_t(y) * t.pixelsWide + x;
  return x < t.pixelsWide && y < H;
}

// Marks the pixels of the changed entries among [first, last). A locked or waits for its line, so
// every mark's word is asked for before the first is set.
void markPixels(HueShiftTableSchedule& s, const PixelManipulationOffsets& src, const WriteTarget& t, uint64_t first,
                uint64_t last) {
  std::atomic<uint64_t>* bits = s.changeMarks.get();
  const uint64_t H = uint64_t(src.pixelsHigh);
  const bool tight = t.bytesPerRow == t.pixelsWide * uint64_t(src.bytesPerPixel);
  for (int pass = 0; pass < 2; ++pass) {
    for (uint64_t e = first; e < last; ++e) {
      if (s.state[e] != kEntryChanged) continue;
      const uint32_t* loc = s.locations + s.colors[e].firstLocation;
      const uint32_t* end = loc + s.colors[e].locationCount;
      for (; loc != end; ++loc) {
        uint64_t p;
        if (!pixelAt(t, tight, H, *loc, &p)) continue;
        if (pass == 0) __builtin_prefetch(&bits[p >> 6], 1);
        else bits[p >> 6].fetch_or(uint64_t(1) << (p & 63), std::memory_order_relaxed);
      }
    }
  }
}

// Pixels [x0, x1) of row y: the marked ones rewritten (the rest already holds what it keeps).
template <bool kMasked>
void patchRow(const HueShiftTableSchedule& s, const HueShiftThreadArgs* args, const WriteTarget& t, uint64_t y,
              uint64_t x0, uint64_t x1) {
  const std::atomic<uint64_t>* bits = s.changeMarks.get();
  const uint64_t rowPixel = y * t.pixelsWide, bpp = uint64_t(args->source.bytesPerPixel);
  const uint8_t* maskRow = kMasked ? t.mask + y * t.maskBytesPerRow : nullptr;
  const HueShiftDisplay mode = LWHueShiftDisplayMode(args->parameters);
  const bool showMask = args->parameters.applyMaskToDisplay;
  const uint64_t first = rowPixel + x0, last = rowPixel + x1;
  for (uint64_t w = first >> 6; w <= (last - 1) >> 6; ++w) {
    uint64_t word = bits[w].load(std::memory_order_relaxed);
    if (w == first >> 6) word &= ~uint64_t(0) << (first & 63);
    if (w == (last - 1) >> 6 && (last & 63)) word &= ~(~uint64_t(0) << (last & 63));
    for (; word; word &= word - 1) {
      const uint64_t p = (w << 6) + uint64_t(__builtin_ctzll(word));
      const uint32_t e = s.entryOfPixel[p];
      if (e >= s.count || !isCandidate(s.candidates, e) || s.state[e] != kEntryChanged) continue;
      const uint8_t* c = s.colorBytes[e];
      const uint64_t x = p - rowPixel;
      writePixel<kMasked>(c, c, y * t.bytesPerRow + x * bpp, kMasked ? maskRow[x] : 255u, mode, showMask, t);
    }
  }
}

}  // namespace

// Patches, step one: the candidate entries, claimed in chunks; the pixels of each changed one marked.
void computePatchEntries(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const WriteTarget t = makeTarget(args->source, args->destination, args->mask);
  const uint64_t total = candidateCount(s);
  for (;;) {
    const uint64_t begin = s.nextEntry.fetch_add(kEntriesPerClaim, std::memory_order_relaxed);
    if (begin >= total) break;
    forCandidates(s, begin, std::min(total, begin + kEntriesPerClaim), [&](uint64_t first, uint64_t last) {
      computeEntries(s, args, first, last);
      markPixels(s, args->source, t, first, last);
    });
  }
}

// Patches, step two: the bands split into chunks claimed in order, a worker's own band first
// (its own pages of a new destination), then what is left of the others'. Each row's part of a
// chunk is copied (with the bytes after its last pixel), then its marked pixels are rewritten.
constexpr uint64_t kPatchPixels = 16384;
void writePatches(HueShiftThreadArgs* args) {
  HueShiftTableSchedule& s = *args->table;
  const PixelManipulationOffsets& src = args->source;
  // The chunk is copied first, so a masked pixel's old bytes are already in the destination.
  const WriteTarget t = makeTarget(src, args->destination, args->mask);
  const bool copy = s.copySource && t.data != src.bitmapData;
  const uint64_t W = t.pixelsWide, bpr = t.bytesPerRow, bpp = uint64_t(src.bytesPerPixel), used = W * bpp;
  for (uint64_t k = 0; k < s.workers; ++k) {
    const uint64_t i = (args->index + k) % s.workers;
    const uint64_t p0 = s.pixels * i / s.workers, p1 = s.pixels * (i + 1) / s.workers;
    for (;;) {
      const uint64_t q0 = p0 + s.chunks[i].fetch_add(1, std::memory_order_relaxed) * kPatchPixels;
      if (q0 >= p1) break;
      const uint64_t q1 = std::min(p1, q0 + kPatchPixels);
      for (uint64_t p = q0; p < q1;) {
        const uint64_t y = p / W, x0 = p % W, x1 = std::min(W, x0 + (q1 - p));
        p += x1 - x0;
        const uint64_t at = y * bpr + x0 * bpp;
        if (copy) std::memcpy(t.data + at, src.bitmapData + at, (x1 - x0) * bpp + (x1 == W ? bpr - used : 0));
        if (t.mask) patchRow<true>(s, args, t, y, x0, x1);
        else patchRow<false>(s, args, t, y, x0, x1);
      }
    }
  }
}

}  // namespace lw_hueshift

bool LWHueShiftCanPatch(const PixelManipulationOffsets& src, HueShiftDisplay mode) {
  // The mask displays write every pixel.
  return !LWShowsWeight(mode) && !src.isPlanar;
}
