// Pixel grouping as a two-level radix sort of packed (key << 32 | location) values: the
// threads scatter bands of rows into 4096 buckets by the low 4 bits of red, green and blue
// (stable, so locations stay ascending), then sort each bucket in cache by the remaining
// bits and alpha, and write the locations and runs.
#include "LWPixelGrouping.h"

#include "BitmapImageRep+PixelAccess.h"
#include "LWLargeBuffer.h"
#include "LWParallel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t kBuckets = 4096;
constexpr uint32_t kRemainders = 4096;

// The low 4 bits of red, green and blue: noise-like in photographs, so the buckets fill evenly
// even when the colours crowd into a narrow range.
inline uint32_t bucketOf(uint32_t key) { return (key & 0xFu) | ((key >> 4) & 0xF0u) | ((key >> 8) & 0xF00u); }

// The top 4 bits of red, green and blue.
inline uint32_t remainderOf(uint32_t key) {
  return ((key >> 4) & 0xFu) | ((key >> 8) & 0xF0u) | ((key >> 12) & 0xF00u);
}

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

// Sorts one bucket (all values share their bucket bits) so that equal keys are adjacent and
// keep their order; the result ends in a or b, which is returned.
uint64_t* sortBucket(uint64_t* a, uint64_t* b, size_t m, std::vector<uint32_t>& counts) {
  if (m < 256) {
    // Small buckets: the packed values sort by key, then location, exactly as wanted.
    std::sort(a, a + m);
    return a;
  }
  counts.assign(kRemainders + 256, 0);
  uint32_t* rem = counts.data();
  uint32_t* alpha = rem + kRemainders;
  for (size_t i = 0; i < m; ++i) {
    const uint32_t key = uint32_t(a[i] >> 32);
    ++rem[remainderOf(key)];
    ++alpha[key >> 24];
  }
  auto constant = [m](const uint32_t* c, uint32_t size) {
    for (uint32_t i = 0; i < size; ++i)
      if (c[i]) return c[i] == m;
    return true;
  };
  uint64_t* from = a;
  uint64_t* to = b;
  auto pass = [&](uint32_t* c, uint32_t size, auto digit) {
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
    std::swap(from, to);
  };
  if (!constant(rem, kRemainders)) pass(rem, kRemainders, [](uint32_t k) { return remainderOf(k); });
  if (!constant(alpha, 256)) pass(alpha, 256, [](uint32_t k) { return k >> 24; });
  return from;
}

}  // namespace

bool LWGroupPixelsByColor(const PixelManipulationOffsets& o, uint32_t* locations, std::vector<LWColorRun>* runs,
                          bool* runsFailed) {
  runs->clear();
  if (runsFailed) *runsFailed = false;
  const uint64_t n = uint64_t(o.pixelsWide) * uint64_t(o.pixelsHigh);
  if (n == 0) return true;
  LWLargeBuffer<uint64_t> pairs{size_t(n)};
  if (!pairs) return false;

  const unsigned threads =
      unsigned(std::clamp<uint64_t>(n / 65536, 1, std::min<uint64_t>(LWProcessorCount(), uint64_t(o.pixelsHigh))));
  std::unique_ptr<uint32_t[]> histograms(new (std::nothrow) uint32_t[size_t(threads) * kBuckets]());
  std::unique_ptr<uint64_t[]> bucketStart(new (std::nothrow) uint64_t[kBuckets + 1]);
  std::vector<std::vector<LWColorRun>> threadRuns;
  try {
    threadRuns.resize(threads);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!histograms || !bucketStart) return false;
  auto rows = [&](unsigned t) {
    const int64_t share = o.pixelsHigh / int64_t(threads);
    return std::pair<int64_t, int64_t>(t * share, t + 1 == threads ? o.pixelsHigh : (t + 1) * share);
  };

  // Count the buckets of each band of rows.
  LWRunOnThreads(threads, [&](unsigned t, unsigned) {
    uint32_t* h = histograms.get() + size_t(t) * kBuckets;
    const auto [y0, y1] = rows(t);
    forEachPixel(o, y0, y1, [h](uint32_t key, uint32_t) { ++h[bucketOf(key)]; });
  });
  // Bucket b starts after all smaller buckets; within it, band t after the bands before it.
  uint64_t sum = 0;
  for (uint32_t b = 0; b < kBuckets; ++b) {
    bucketStart[b] = sum;
    for (unsigned t = 0; t < threads; ++t) {
      uint32_t& c = histograms[size_t(t) * kBuckets + b];
      const uint32_t count = c;
      c = uint32_t(sum);
      sum += count;
    }
  }
  bucketStart[kBuckets] = sum;

  LWRunOnThreads(threads, [&](unsigned t, unsigned) {
    uint32_t* next = histograms.get() + size_t(t) * kBuckets;
    uint64_t* out = pairs.get();
    const auto [y0, y1] = rows(t);
    forEachPixel(o, y0, y1, [next, out](uint32_t key, uint32_t location) {
      out[next[bucketOf(key)]++] = (uint64_t(key) << 32) | location;
    });
  });

  // Sort and unpack the buckets, handed out one at a time.
  std::atomic<uint32_t> nextBucket{0};
  std::atomic<bool> outOfMemory{false};
  std::atomic<bool> runsOutOfMemory{false};
  LWRunOnThreads(threads, [&](unsigned t, unsigned) {
    std::vector<uint64_t> scratch;
    std::vector<uint32_t> counts;
    std::vector<LWColorRun>& mine = threadRuns[t];
    bool growingRuns = false;
    auto addRun = [&](LWColorRun run) {
      growingRuns = true;
      mine.push_back(run);
      growingRuns = false;
    };
    try {
      for (uint32_t b; (b = nextBucket.fetch_add(1)) < kBuckets;) {
        const uint64_t s = bucketStart[b], m = bucketStart[b + 1] - s;
        if (m == 0) continue;
        if (scratch.size() < m && m >= 256) scratch.resize(size_t(m));
        const uint64_t* sorted = sortBucket(pairs.get() + s, scratch.data(), size_t(m), counts);
        uint32_t runKey = uint32_t(sorted[0] >> 32);
        uint64_t runFirst = 0;
        for (uint64_t i = 0; i < m; ++i) {
          const uint64_t v = sorted[i];
          locations[s + i] = uint32_t(v);
          const uint32_t key = uint32_t(v >> 32);
          if (key != runKey) {
            addRun({runKey, uint32_t(s + runFirst), uint32_t(i - runFirst)});
            runKey = key;
            runFirst = i;
          }
        }
        addRun({runKey, uint32_t(s + runFirst), uint32_t(m - runFirst)});
      }
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      if (growingRuns) runsOutOfMemory = true;
      nextBucket = kBuckets;
    }
  });
  if (outOfMemory) {
    if (runsFailed) *runsFailed = runsOutOfMemory;
    return false;
  }
  pairs.reset();

  size_t k = 0;
  for (const auto& r : threadRuns) k += r.size();
  try {
    runs->reserve(k);
  } catch (const std::bad_alloc&) {
    if (runsFailed) *runsFailed = true;
    return false;
  }
  for (auto& r : threadRuns) {
    runs->insert(runs->end(), r.begin(), r.end());
    std::vector<LWColorRun>().swap(r);
  }
  return true;
}
