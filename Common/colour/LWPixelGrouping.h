// Grouping the pixels of a bitmap by colour for the colour table, in steps that a team of
// threads runs between barriers: every pixel's byte offset gathered so that equal colours are adjacent.
#pragma once

#include "LWLargeBuffer.h"
#include "PixelManipulationOffsets.h"

#include <cstdint>
#include <memory>
#include <vector>

// The key of a pixel: 8-bit samples as they are, 16-bit ones by their most significant byte;
// alpha 255 without alpha. Red is the lowest byte.
inline uint32_t LWColorKey(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

// The colours' order in the grouping, as one number: the low 4 bits of blue, green and red
// (noise-like in photographs, so the buckets, cut from the top bits, fill evenly), then alpha,
// then the top 4 bits of blue, green and red. A one-to-one map of the key.
inline uint32_t LWColorSortKey(uint32_t key) {
  const uint32_t bucket = (key & 0xFu) | ((key >> 4) & 0xF0u) | ((key >> 8) & 0xF00u);
  const uint32_t high = ((key >> 4) & 0xFu) | ((key >> 8) & 0xF0u) | ((key >> 12) & 0xF00u);
  return bucket << 20 | (key >> 24) << 12 | high;
}
inline uint32_t LWColorKeyOfSortKey(uint32_t s) {
  const uint32_t bucket = s >> 20, high = s & 0xFFFu;
  const uint32_t r = (bucket & 0xFu) | (high & 0xFu) << 4;
  const uint32_t g = (bucket >> 4 & 0xFu) | (high >> 4 & 0xFu) << 4;
  const uint32_t b = (bucket >> 8 & 0xFu) | (high >> 8 & 0xFu) << 4;
  return LWColorKey(r, g, b, (s >> 12) & 0xFFu);
}

// The steps, in order; each step's items (bands of rows, buckets, slices of the locations) may
// be taken by any thread, one at a time, and a step starts when the one before has ended on every
// thread:
//   1. countBand(b) for every band;          then startScatter() on one thread;
//   2. scatterBand(b) for every band;
//   3. sortBucket(b) for every bucket;       then startRuns() on one thread;
//   4. forEachRun(b) for every bucket;
//   5. (once every run has its value, setRunValue) indexSlice(i) for every slice.
// The distinct colours (runs) are numbered in the order of their sort keys; the locations of a
// run are consecutive and ascending.
class LWPixelGrouping {
 public:
  static constexpr uint32_t kBuckets = 2048;
  static constexpr unsigned kSlices = 256;

  // locations and sortKeys hold one number per pixel; sortKeys is scratch until the runs have
  // been walked. False when memory runs out. The description must be valid, with fewer than 2^32
  // pixels and every location below 2^32.
  bool prepare(const PixelManipulationOffsets& o, uint32_t* locations, uint32_t* sortKeys, unsigned bands);

  unsigned bands() const { return bands_; }
  void countBand(unsigned band);
  void startScatter();
  // One thread's working memory for the scatter and the sort.
  struct Scratch {
    static constexpr uint32_t kLine = 16;  // values of a cache line of locations or keys
    struct alignas(64) Lines {
      uint64_t pair[kLine];
    };
    std::unique_ptr<Lines[]> lines;
    std::unique_ptr<uint32_t[]> starts;
    std::vector<uint64_t> a, b;
    std::vector<uint32_t> counts;
  };
  void scatterBand(unsigned band, Scratch& scratch);
  // False when memory for the sort runs out (the grouping is then unusable).
  bool sortBucket(uint32_t bucket, Scratch& scratch);
  // Numbers the runs; false when memory for the run table runs out.
  bool startRuns();

  uint64_t runCount() const { return runCount_; }
  // bucket may be kBuckets: the run count.
  uint32_t firstRunOfBucket(uint32_t bucket) const { return runStart_[bucket]; }
  // fn(run, key, first location index, pixel count) for the runs of a bucket, in order.
  template <typename Fn>
  void forEachRun(uint32_t bucket, Fn fn) {
    const uint64_t s = bucketStart_[bucket], e = bucketStart_[bucket + 1];
    uint32_t run = runStart_[bucket];
    for (uint64_t i = s; i < e;) {
      const uint32_t key = sortKeys_[i];
      uint64_t j = i + 1;
      while (j < e && sortKeys_[j] == key) ++j;
      runFirst_[run] = uint32_t(i);
      fn(run++, LWColorKeyOfSortKey(key), uint32_t(i), uint32_t(j - i));
      i = j;
    }
  }
  // A number of the caller's for each run (an entry index), for indexSlice.
  void setRunValue(uint32_t run, uint32_t value) const { runValue_[run] = value; }
  // The runs' values (runCount of them, at least one), handed over: indexSlice can't be used after.
  LWLargeBuffer<uint32_t> takeRunValues() { return std::move(runValue_); }
  // out (which may be the sortKeys array, once the runs have been walked) gets, at every pixel
  // y * pixelsWide + x whose location lies in the slice of the locations, its run's value.
  void indexSlice(unsigned slice, uint32_t* out) const;

 private:
  PixelManipulationOffsets o_{};
  uint32_t* locations_ = nullptr;
  uint32_t* sortKeys_ = nullptr;
  unsigned bands_ = 0;
  uint64_t pixels_ = 0;
  // (bands x kBuckets): each band's count of a bucket, then where it scatters into the bucket.
  std::unique_ptr<uint32_t[]> cursors_;
  std::unique_ptr<uint64_t[]> bucketStart_;  // kBuckets + 1
  std::unique_ptr<uint32_t[]> runStart_;     // kBuckets + 1: the first run of each bucket
  std::unique_ptr<uint32_t[]> runsInBucket_;
  uint64_t runCount_ = 0;
  LWLargeBuffer<uint32_t> runFirst_;  // runCount_ + 1: where each run's locations start
  LWLargeBuffer<uint32_t> runValue_;
};
