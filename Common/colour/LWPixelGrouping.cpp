// Pixel grouping as a two-level radix sort: bands of rows scatter each pixel's location and sort
// key into 2048 buckets (stable, so locations stay ascending), each bucket is then sorted in cache.
#include "LWPixelGrouping.h"

#include "BitmapImageRep+PixelAccess.h"

#include <algorithm>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kBuckets = LWPixelGrouping::kBuckets;
constexpr int kBucketShift = 21;     // a bucket: the top 11 bits of the sort key
constexpr uint32_t kHighs = 4096;    // the low 12 bits: the top 4 bits of each sample
constexpr uint32_t kAlphas = 512;    // the next 9: alpha, and the lowest bit of the bucket's 12
constexpr uint32_t kWithinBucket = (1u << kBucketShift) - 1;
constexpr uint32_t kColours = 2 * kHighs;  // the top 4 bits of each sample and the bucket's lowest bit

inline uint32_t colourDigit(uint32_t sortKey) { return ((sortKey >> 20) & 1u) << 12 | (sortKey & (kHighs - 1)); }

inline uint32_t bucketOf(uint32_t key) { return LWColorSortKey(key) >> kBucketShift; }

// Calls fn(key, location) for every pixel of rows [y0, y1), in order.
template <typename Fn>
void forEachPixel(const PixelManipulationOffsets& o, int64_t y0, int64_t y1, Fn fn) {
  const int64_t w = o.pixelsWide;
  const bool rgb8 = !o.isPlanar && o.bitsPerSample == 8 && o.samplesPerPixel >= 3 && o.redOffset == 0 &&
                    o.greenOffset == 1 && o.blueOffset == 2;
  const bool rgba8 = rgb8 && o.hasAlpha && o.alphaOffset == 3 && o.bytesPerPixel == 4;
  for (int64_t y = y0; y < y1; ++y) {
    const uint32_t rowStart = uint32_t(uint64_t(y) * uint64_t(o.bytesPerRow));
    const uint8_t* row = o.bitmapData + rowStart;
    if (rgba8) {
      for (int64_t x = 0; x < w; ++x) {
        const uint8_t* p = row + 4 * x;
        fn(LWColorKey(p[0], p[1], p[2], p[3]), rowStart + uint32_t(4 * x));
      }
    } else if (rgb8 && !o.hasAlpha) {
      const int64_t step = o.bytesPerPixel;
      for (int64_t x = 0; x < w; ++x) {
        const uint8_t* p = row + x * step;
        fn(LWColorKey(p[0], p[1], p[2], 255), rowStart + uint32_t(x * step));
      }
    } else {
      uint8_t px[4];
      for (int64_t x = 0; x < w; ++x) {
        LWReadPixelRGBA8(px, x, y, &o);
        fn(LWColorKey(px[0], px[1], px[2], px[3]), rowStart + uint32_t(x * o.bytesPerPixel));
      }
    }
  }
}

}  // namespace

bool LWPixelGrouping::prepare(const PixelManipulationOffsets& o, uint32_t* locations, uint32_t* sortKeys,
                              unsigned bands) {
  o_ = o;
  locations_ = locations;
  sortKeys_ = sortKeys;
  pixels_ = uint64_t(o.pixelsWide) * uint64_t(o.pixelsHigh);
  bands_ = unsigned(std::clamp<int64_t>(int64_t(bands), 1, std::max<int64_t>(1, o.pixelsHigh)));
  cursors_.reset(new (std::nothrow) uint32_t[size_t(bands_) * kBuckets]());
  bucketStart_.reset(new (std::nothrow) uint64_t[kBuckets + 1]);
  runStart_.reset(new (std::nothrow) uint32_t[kBuckets + 1]);
  runsInBucket_.reset(new (std::nothrow) uint32_t[kBuckets]());
  return cursors_ && bucketStart_ && runStart_ && runsInBucket_;
}

void LWPixelGrouping::countBand(unsigned band) {
  uint32_t* h = cursors_.get() + size_t(band) * kBuckets;
  const int64_t y0 = int64_t(uint64_t(o_.pixelsHigh) * band / bands_);
  const int64_t y1 = int64_t(uint64_t(o_.pixelsHigh) * (band + 1) / bands_);
  forEachPixel(o_, y0, y1, [h](uint32_t key, uint32_t) { ++h[bucketOf(key)]; });
}

void LWPixelGrouping::startScatter() {
  // Bucket b starts after all smaller buckets; within it, band t after the bands before it.
  uint64_t sum = 0;
  for (uint32_t b = 0; b < kBuckets; ++b) {
    bucketStart_[b] = sum;
    for (unsigned t = 0; t < bands_; ++t) {
      uint32_t& c = cursors_[size_t(t) * kBuckets + b];
      const uint32_t count = c;
      c = uint32_t(sum);
      sum += count;
    }
  }
  bucketStart_[kBuckets] = sum;
}

void LWPixelGrouping::scatterBand(unsigned band, Scratch& scratch) {
  uint32_t* next = cursors_.get() + size_t(band) * kBuckets;
  const int64_t y0 = int64_t(uint64_t(o_.pixelsHigh) * band / bands_);
  const int64_t y1 = int64_t(uint64_t(o_.pixelsHigh) * (band + 1) / bands_);
  uint32_t* locations = locations_;
  uint32_t* keys = sortKeys_;
#if defined(__SSE2__)
  // Each bucket's (key, location) pairs are gathered in lines of the thread's own and written out a
  // whole cache line of locations and one of keys at a time, past the caches: no line of the arrays
  // is read in just to be overwritten. The band's share of a bucket rarely starts or ends on a
  // line: those lines are stored as usual.
  if (reinterpret_cast<uintptr_t>(locations) % 64 == 0 && reinterpret_cast<uintptr_t>(keys) % 64 == 0) {
    if (!scratch.lines) scratch.lines.reset(new (std::nothrow) Scratch::Lines[kBuckets]);
    if (!scratch.starts) scratch.starts.reset(new (std::nothrow) uint32_t[kBuckets]);
    if (scratch.lines && scratch.starts) {
      // 16 pairs a bucket: one store a pixel.
      Scratch::Lines* lines = scratch.lines.get();
      uint32_t* starts = scratch.starts.get();
      std::copy(next, next + kBuckets, starts);
      // The sixteenth pair of a line sends the line out: kept out of line, so that the pixel loop
      // is a few instructions.
      auto sendLine = [&](uint32_t b, uint32_t c, uint64_t pair) __attribute__((noinline)) {
        uint64_t* staged = lines[b].pair;
        const uint32_t line = c - (Scratch::kLine - 1);
        if (line >= starts[b]) {
          // The last pair joins the others in registers, not through memory just written.
          __m128i* toLocations = reinterpret_cast<__m128i*>(locations + line);
          __m128i* toKeys = reinterpret_cast<__m128i*>(keys + line);
          const __m128i* from = reinterpret_cast<const __m128i*>(staged);
          for (int q = 0; q < 4; ++q) {
            const __m128 lo = _mm_castsi128_ps(_mm_load_si128(from + 2 * q));
            const __m128 hi = _mm_castsi128_ps(
                q < 3 ? _mm_load_si128(from + 2 * q + 1)
                      : _mm_unpacklo_epi64(_mm_loadl_epi64(from + 2 * q + 1), _mm_cvtsi64_si128(int64_t(pair))));
            _mm_stream_si128(toLocations + q, _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))));
            _mm_stream_si128(toKeys + q, _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
          }
        } else {
          staged[Scratch::kLine - 1] = pair;
          for (uint32_t i = starts[b]; i <= c; ++i) {
            locations[i] = uint32_t(staged[i - line]);
            keys[i] = uint32_t(staged[i - line] >> 32);
          }
        }
      };
      forEachPixel(o_, y0, y1, [&](uint32_t key, uint32_t location) {
        const uint32_t s = LWColorSortKey(key);
        const uint32_t b = s >> kBucketShift;
        const uint32_t c = next[b]++;
        const uint32_t slot = c % Scratch::kLine;
        const uint64_t pair = uint64_t(s) << 32 | location;
        if (slot != Scratch::kLine - 1) lines[b].pair[slot] = pair;
        else sendLine(b, c, pair);
      });
      for (uint32_t b = 0; b < kBuckets; ++b) {
        const uint32_t end = next[b];
        const uint32_t line = end - end % Scratch::kLine;
        for (uint32_t i = std::max(line, starts[b]); i < end; ++i) {
          locations[i] = uint32_t(lines[b].pair[i - line]);
          keys[i] = uint32_t(lines[b].pair[i - line] >> 32);
        }
      }
      _mm_sfence();
      return;
    }
  }
#endif
  forEachPixel(o_, y0, y1, [next, locations, keys](uint32_t key, uint32_t location) {
    const uint32_t s = LWColorSortKey(key);
    const uint32_t c = next[s >> kBucketShift]++;
    locations[c] = location;
    keys[c] = s;
  });
}

bool LWPixelGrouping::sortBucket(uint32_t bucket, Scratch& scratch) {
  const uint64_t s = bucketStart_[bucket];
  const size_t m = size_t(bucketStart_[bucket + 1] - s);
  if (m == 0) return true;
  uint32_t* keys = sortKeys_ + s;
  uint32_t* locations = locations_ + s;
  // (the sort key's bits below the bucket's, location): sorted, equal colours are adjacent, in
  // ascending order.
  uint64_t* from;
  try {
    if (scratch.a.size() < m) scratch.a.resize(m);
    from = scratch.a.data();
    if (m < 256) {
      for (size_t i = 0; i < m; ++i) from[i] = uint64_t(keys[i] & kWithinBucket) << 32 | locations[i];
      std::sort(from, from + m);
    } else {
      // Digits: the top 4 bits of the samples with the bucket's lowest bit (one pass when alpha is
      // the same throughout the bucket), or, least significant first, the top 4 bits of the
      // samples, then alpha with the bucket's lowest bit.
      scratch.counts.assign(kColours + kAlphas, 0);
      uint32_t* colours = scratch.counts.data();
      uint32_t* alphas = colours + kColours;
      for (size_t i = 0; i < m; ++i) {
        const uint32_t k = keys[i];
        from[i] = uint64_t(k & kWithinBucket) << 32 | locations[i];
        ++colours[colourDigit(k)];
        ++alphas[(k >> 12) & (kAlphas - 1)];
      }
      uint32_t alpha = 256, distinctAlphas = 0;
      for (uint32_t i = 0; i < kAlphas; ++i)
        if (alphas[i] && (i & 0xFFu) != alpha) alpha = i & 0xFFu, ++distinctAlphas;
      auto pass = [&](uint32_t* c, uint32_t size, auto digit) {
        if (scratch.b.size() < m) scratch.b.resize(m);
        uint64_t* to = scratch.b.data();
        uint32_t sum = 0;
        for (uint32_t i = 0; i < size; ++i) {
          const uint32_t n = c[i];
          c[i] = sum;
          sum += n;
        }
        for (size_t i = 0; i < m; ++i) {
          const uint64_t v = from[i];
          to[c[digit(uint32_t(v >> 32))]++] = v;
        }
        std::swap(scratch.a, scratch.b);
        from = scratch.a.data();
      };
      if (distinctAlphas <= 1) {
        pass(colours, kColours, [](uint32_t k) { return colourDigit(k); });
      } else {
        uint32_t* highs = colours;  // the two halves summed
        for (uint32_t i = 0; i < kHighs; ++i) highs[i] = colours[i] + colours[i + kHighs];
        pass(highs, kHighs, [](uint32_t k) { return k & (kHighs - 1); });
        pass(alphas, kAlphas, [](uint32_t k) { return (k >> 12) & (kAlphas - 1); });
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint32_t runs = 0;
  uint32_t last = 0;
  const uint32_t top = bucket << kBucketShift;
  for (size_t i = 0; i < m; ++i) {
    const uint64_t v = from[i];
    const uint32_t key = top | uint32_t(v >> 32);
    locations[i] = uint32_t(v);
    keys[i] = key;
    runs += (i == 0 || key != last);
    last = key;
  }
  runsInBucket_[bucket] = runs;
  return true;
}

bool LWPixelGrouping::startRuns() {
  uint64_t sum = 0;
  for (uint32_t b = 0; b < kBuckets; ++b) {
    runStart_[b] = uint32_t(sum);
    sum += runsInBucket_[b];
  }
  runStart_[kBuckets] = uint32_t(sum);
  runCount_ = sum;
  runFirst_ = LWLargeBuffer<uint32_t>(size_t(sum + 1));
  runValue_ = LWLargeBuffer<uint32_t>(size_t(std::max<uint64_t>(sum, 1)));
  if (!runFirst_ || !runValue_) return false;
  runFirst_[sum] = uint32_t(pixels_);
  return true;
}

void LWPixelGrouping::indexSlice(unsigned slice, uint32_t* out) const {
  const uint32_t begin = uint32_t(pixels_ * slice / kSlices), end = uint32_t(pixels_ * (slice + 1) / kSlices);
  if (begin == end) return;
  const uint32_t* firsts = runFirst_.get();
  // The run that holds location index begin.
  uint32_t run = uint32_t(std::upper_bound(firsts, firsts + runCount_, begin) - firsts) - 1;
  const uint32_t bpr = uint32_t(o_.bytesPerRow), bpp = uint32_t(o_.bytesPerPixel), w = uint32_t(o_.pixelsWide);
  // The divisions are by constants in the common layouts.
  // Each store lands on a line of its own far from the last: the lines are asked for well ahead,
  // so that the stores don't queue up waiting for them.
  constexpr uint32_t kAhead = 48;
  auto fill = [&](auto pixelOf) {
    for (uint32_t i = begin; i < end; ++run) {
      const uint32_t v = runValue_[run];
      const uint32_t stop = std::min(end, firsts[run + 1]);
      for (; i < stop; ++i) {
        if (i + kAhead < end) __builtin_prefetch(out + pixelOf(locations_[i + kAhead]), 1);
        out[pixelOf(locations_[i])] = v;
      }
    }
  };
  if (uint64_t(bpr) == uint64_t(w) * bpp && bpp == 4) fill([](uint32_t l) { return l / 4; });
  else if (uint64_t(bpr) == uint64_t(w) * bpp && bpp == 3) fill([](uint32_t l) { return l / 3; });
  else
    fill([bpr, bpp, w](uint32_t l) {
      const uint32_t y = l / bpr;
      return y * w + (l - y * bpr) / bpp;
    });
}
