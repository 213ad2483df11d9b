// The row worker of the hue shift (16-bit images): every pixel read in linear light, shifted
// and written back, rows handed out in chunks so that every worker stays busy.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "BitmapImageRep+PixelAccess.h"
#include "LWHueShiftPipeline.h"
#include "LWHueShiftRowLanes.h"
#include "LWHueShiftWorkers.h"
#include "LWVectorMath.h"

using namespace lw_hueshift;

namespace {

// Neighbouring rows share colours, which the result cache likes: rows are claimed 32 at a time,
// fewer toward the end (down to 4), so that the workers end close together.
constexpr uint64_t kRowsPerClaim = 32, kFewestRowsPerClaim = 4;

// The next rows [*y0, *y1) for a worker; false when none are left.
bool claimRows(HueShiftRowSchedule& s, uint64_t* y0, uint64_t* y1) {
  uint64_t at = s.nextRow.load(std::memory_order_relaxed), n;
  do {
    if (at >= s.rows) return false;
    n = std::clamp<uint64_t>((s.rows - at) / (2 * s.workers), kFewestRowsPerClaim, kRowsPerClaim);
  } while (!s.nextRow.compare_exchange_weak(at, at + n, std::memory_order_relaxed));
  *y0 = at;
  *y1 = std::min(s.rows, at + n);
  return true;
}

void copyRows(const HueShiftThreadArgs* args, uint64_t y0, uint64_t y1) {
  const PixelManipulationOffsets& src = args->source;
  const uint64_t bpr = uint64_t(src.bytesPerRow);
  const uint64_t planeBytes = bpr * uint64_t(src.pixelsHigh);
  const int64_t planes = src.isPlanar ? src.samplesPerPixel : 1;
  for (int64_t plane = 0; plane < planes; ++plane) {
    const uint64_t base = uint64_t(plane) * planeBytes + y0 * bpr;
    std::memcpy(args->destination.bitmapData + base, src.bitmapData + base, (y1 - y0) * bpr);
  }
}

// What the shift wrote for one source pixel value: pixels repeat a lot in photographs, so each
// worker remembers its recent results (a miss costs ten transcendental functions, a hit none).
// Only pixels without a partial mask are remembered, since the result depends on the mask.
class ResultCache {
 public:
  static constexpr int kBits = 17;

  // Every slot holds key 0 except slot 0 (where 0 hashes), which holds 1, so an empty slot never
  // matches. One 2 MB block, on a huge page where the system offers them, so look-ups do not
  // miss the TLB.
  ResultCache() = default;
  // Makes the table on first use: images whose pixels rarely repeat never need it.
  bool make() {
    if (slots_) return true;
    if (failed_) return false;
    constexpr size_t bytes = sizeof(Slot) << kBits;
    slots_.reset(static_cast<Slot*>(std::aligned_alloc(size_t(1) << 21, bytes)));
    if (!slots_) {
      failed_ = true;
      return false;
    }
    LWPreferHugePages(reinterpret_cast<uint8_t*>(slots_.get()), bytes);
    std::memset(static_cast<void*>(slots_.get()), 0, bytes);
    slots_[0].key = 1;
    return true;
  }

  // 16 bytes, so that the table fits a core's second-level cache.
  struct Slot {
    uint64_t key;
    uint16_t samples[4];
  };
  Slot& slot(uint64_t key) { return slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)]; }

 private:
  struct Free {
    void operator()(Slot* p) const { std::free(p); }
  };
  std::unique_ptr<Slot[], Free> slots_;
  bool failed_ = false;

 public:
  // Look-ups and hits, for judging whether the cache pays: false once enough look-ups have
  // found too few hits.
  uint64_t probes = 0, hits = 0;
  static constexpr uint64_t kJudgeAfter = 2048;
  bool pays() const { return probes < kJudgeAfter || hits * 16 >= probes; }
};

inline uint64_t keyOf(const uint16_t s[4]) {
  return uint64_t(s[0]) | uint64_t(s[1]) << 16 | uint64_t(s[2]) << 32 | uint64_t(s[3]) << 48;
}

inline void storeSamples(const PixelManipulationOffsets& o, int64_t x, int64_t y, const uint16_t s[4]) {
  uint8_t* px = o.bitmapData + y * o.bytesPerRow + x * o.bytesPerPixel;
  std::memcpy(px + o.redOffset, &s[0], 2);
  std::memcpy(px + o.greenOffset, &s[1], 2);
  std::memcpy(px + o.blueOffset, &s[2], 2);
  if (o.hasAlpha) std::memcpy(px + o.alphaOffset, &s[3], 2);
}

// One pixel as the row worker shifts it; false when nothing is written for it.
bool shiftPixel(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s, int64_t x, int64_t y, double M,
                bool copyUnselected, const uint16_t* samples) {
  const PixelManipulationOffsets& src = args->source;
  const PixelManipulationOffsets& dst = args->destination;
  const HueShiftParameters* p = &args->parameters;
  const ColorModel model = LWHueShiftModel(*p);
  const HueShiftDisplay mode = LWHueShiftDisplayMode(*p);
  ColorRecord linear;
  if (samples && !s.linearOfSample.empty()) {
    // The same values LWReadPixelLinear computes, from the table.
    const double* lut = s.linearOfSample.data();
    linear = ColorRecord{{lut[samples[0]], lut[samples[1]], lut[samples[2]], samples[3] / 65535.0}};
  } else {
    LWReadPixelLinear(&linear, x, y, &src);
  }
  ModelColor m = modelColorFromRGB(linear, model, &s.rgbToXyz);
  if (LWShowsWeight(mode)) {
    double w = shiftModelColor(&m, model, p, args->constants, false);
    if (p->applyMaskToDisplay) w *= M;
    const double v = mode == HueShiftDisplay::BlackMask ? w : 1.0 - w;
    ColorRecord grey{{v, v, v, 1.0}};
    LWWritePixelComponents(&grey, x, y, &dst);
    return true;
  }
  ColorRecord rgb;
  if (!(shiftedDisplayColor(&m, model, p, args->constants, &s.xyzToRgb, Path::Rows, &rgb) > 0.0)) {
    if (!copyUnselected) return false;
    LWCopyPixel(x, y, &src, &dst);
    return true;
  }
  ColorRecord out;
  LWBlendColorRecords(&out, &linear, &rgb, M);
  LWWritePixelLinear(&out, x, y, &dst);
  return true;
}

// The pixels of one row that go through the LCh shift together: those the cache does not know.
struct PendingPixels {
  static constexpr size_t kCapacity = LWLChColorBatch::kCapacity;
  static_assert(kCapacity == LWRowLanesBatch::kCapacity);
  // With lanes the pixels go through them; otherwise through the LCh batch.
  bool useLanes = false;
  LWRowLanes lanes;
  LWRowLanesBatch laneBatch;
  LWLChColorBatch batch;
  int64_t x[kCapacity];
  uint16_t samples[kCapacity][4];
  ColorRecord linear[kCapacity];
  unsigned maskByte[kCapacity];
};

// Whether the row worker's LCh pixels can be shifted in batches: straight alpha (linear values
// from the table), the shifted-image display.
bool rowsBatchable(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s) {
  const HueShiftParameters& p = args->parameters;
  return isLCh(LWHueShiftModel(p)) && LWHueShiftDisplayMode(p) == HueShiftDisplay::ShiftedImage && args->constants.usable && !s.linearOfSample.empty() &&
         args->source.bitsPerSample == 16 && args->destination.bitsPerSample == 16 &&
         !(args->destination.hasAlpha && args->destination.alphaPremultiplied);
}

// The 16-bit sample of an encoded value as LWWritePixelComponents rounds it, or false when the
// value lies so near a rounding edge that one a few ulps away might round the other way.
inline bool sampleOfSure(double v, uint16_t* out) {
  const double c = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
  const double x = c * 65535.0 + 0.5;
  const double f = x - std::floor(x);
  if (f < 1e-6 || f > 1.0 - 1e-6) {
    if (c != 0.0 && c != 1.0) return false;
  }
  *out = uint16_t(lw_detail::roundToScale(c, 65535.0));
  return true;
}

// Shifts the pending pixels of row y and writes them; a pixel whose samples the vector lanes
// cannot vouch for goes the one-pixel way.
void flushPending(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s, int64_t y, PendingPixels& pend,
                  bool copyUnselected, ResultCache* cache) {
  const HueShiftParameters* p = &args->parameters;
  const PixelManipulationOffsets& src = args->source;
  const PixelManipulationOffsets& dst = args->destination;
  const size_t n = pend.batch.count;
  LWShiftLChColorsUnchecked(&pend.batch, p, args->constants);
  constexpr size_t N = PendingPixels::kCapacity;
  double encoded[3 * N];
  ColorRecord blended[N];
  for (size_t i = 0; i < n; ++i) {
    if (!(pend.batch.weights[i] > 0.0)) continue;
    const ColorRecord rgb = lchToLinearRGB(pend.batch.colors[i], LWHueShiftModel(*p), &s.xyzToRgb, p, args->constants);
    LWBlendColorRecords(&blended[i], &pend.linear[i], &rgb, pend.maskByte[i] / 255.0);
    for (int c = 0; c < 3; ++c) encoded[3 * i + c] = blended[i].c[c];
  }
  for (size_t i = 0; i < n; ++i)
    if (!(pend.batch.weights[i] > 0.0)) encoded[3 * i] = encoded[3 * i + 1] = encoded[3 * i + 2] = 1.0;
  LWPowArray(encoded, dst.gamma, encoded, 3 * n);
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = pend.x[i];
    const bool remember = cache && pend.maskByte[i] == 255;
    ResultCache::Slot* slot = remember ? &cache->slot(keyOf(pend.samples[i])) : nullptr;
    if (!(pend.batch.weights[i] > 0.0)) {
      if (copyUnselected) LWCopyPixel(x, y, &src, &dst);
      if (slot) {
        std::memcpy(slot->samples, pend.samples[i], sizeof pend.samples[i]);
        slot->key = keyOf(pend.samples[i]);
      }
      continue;
    }
    uint16_t out[4];
    if (sampleOfSure(encoded[3 * i], &out[0]) && sampleOfSure(encoded[3 * i + 1], &out[1]) &&
        sampleOfSure(encoded[3 * i + 2], &out[2])) {
      out[3] = uint16_t(lw_detail::roundToScale(std::isnan(blended[i].c[3]) ? 0.0 : std::clamp(blended[i].c[3], 0.0, 1.0),
                                                65535.0));
      storeSamples(dst, x, y, out);
    } else {
      shiftPixel(args, s, x, y, pend.maskByte[i] / 255.0, copyUnselected, pend.samples[i]);
      LWReadPixelRGBA16(out, x, y, &dst);
    }
    if (slot) {
      std::memcpy(slot->samples, out, sizeof out);
      slot->key = keyOf(pend.samples[i]);
    }
  }
  pend.batch.count = 0;
}

// Shifts the pending pixels of row y in vector lanes and writes them; a pixel the lanes leave to
// the one-pixel way goes that way.
void flushLanes(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s, int64_t y, PendingPixels& pend,
                bool copyUnselected, ResultCache* cache) {
  const PixelManipulationOffsets& src = args->source;
  const PixelManipulationOffsets& dst = args->destination;
  LWRowLanesBatch& b = pend.laneBatch;
  LWShiftRowLanes(pend.lanes, &b);
  for (size_t i = 0; i < b.count; ++i) {
    const int64_t x = pend.x[i];
    const uint16_t* out = b.out[i];
    if (b.state[i] == kRowLaneUnselected) {
      if (copyUnselected) LWCopyPixel(x, y, &src, &dst);
      out = pend.samples[i];
    } else if (b.state[i] == kRowLaneWritten) {
      storeSamples(dst, x, y, out);
    } else {
      shiftPixel(args, s, x, y, pend.maskByte[i] / 255.0, copyUnselected, pend.samples[i]);
      LWReadPixelRGBA16(b.out[i], x, y, &dst);
    }
    if (cache && pend.maskByte[i] == 255) {
      ResultCache::Slot& slot = cache->slot(keyOf(pend.samples[i]));
      std::memcpy(slot.samples, out, sizeof slot.samples);
      slot.key = keyOf(pend.samples[i]);
    }
  }
  b.count = 0;
}

// The batched form of shiftRow for the LCh models.
void shiftRowInBatches(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s, int64_t y, ResultCache* cache,
                       PendingPixels& pend) {
  const PixelManipulationOffsets& src = args->source;
  const PixelManipulationOffsets& dst = args->destination;
  const uint8_t* maskRow = args->mask.bitmapData ? args->mask.bitmapData + uint64_t(y) * uint64_t(args->mask.bytesPerRow)
                                                  : nullptr;
  const bool copyUnselected = !s.copySource && dst.bitmapData != src.bitmapData;
  const double* lut = s.linearOfSample.data();
  const ColorModel model = LWHueShiftModel(args->parameters);
  pend.batch.count = 0;
  pend.laneBatch.count = 0;
  for (int64_t x = 0; x < src.pixelsWide; ++x) {
    const unsigned maskByte = maskRow ? maskRow[x] : 255;
    const size_t i = pend.useLanes ? pend.laneBatch.count : pend.batch.count;
    uint16_t* samples = pend.samples[i];
    LWReadPixelRGBA16(samples, x, y, &src);
    if (cache && maskByte == 255) {
      const uint64_t key = keyOf(samples);
      const ResultCache::Slot& slot = cache->slot(key);
      ++cache->probes;
      if (slot.key == key) {
        ++cache->hits;
        storeSamples(dst, x, y, slot.samples);
        continue;
      }
      if (cache->probes == ResultCache::kJudgeAfter && !cache->pays()) cache = nullptr;
    }
    pend.x[i] = x;
    pend.maskByte[i] = maskByte;
    if (pend.useLanes) {
      // The same values LWReadPixelLinear computes, from the table.
      LWRowLanesBatch& b = pend.laneBatch;
      // Opaque and unmasked pixels (nearly all) without a division: the same values.
      b.r[i] = lut[samples[0]], b.g[i] = lut[samples[1]], b.b[i] = lut[samples[2]];
      b.a[i] = samples[3] == 65535 ? 1.0 : samples[3] / 65535.0;
      b.mask[i] = maskByte == 255 ? 1.0 : maskByte / 255.0;
      if (++b.count == PendingPixels::kCapacity) flushLanes(args, s, y, pend, copyUnselected, cache);
      continue;
    }
    pend.linear[i] = ColorRecord{{lut[samples[0]], lut[samples[1]], lut[samples[2]], samples[3] / 65535.0}};
    pend.batch.colors[i] = modelColorFromRGB(pend.linear[i], model, &s.rgbToXyz).rec;
    if (++pend.batch.count == PendingPixels::kCapacity) flushPending(args, s, y, pend, copyUnselected, cache);
  }
  if (pend.laneBatch.count > 0) flushLanes(args, s, y, pend, copyUnselected, cache);
  if (pend.batch.count > 0) flushPending(args, s, y, pend, copyUnselected, cache);
}

void shiftRow(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s, int64_t y, ResultCache* cache) {
  const PixelManipulationOffsets& src = args->source;
  const PixelManipulationOffsets& dst = args->destination;
  const uint8_t* maskRow = args->mask.bitmapData ? args->mask.bitmapData + uint64_t(y) * uint64_t(args->mask.bytesPerRow)
                                                  : nullptr;
  // A fresh destination already holds the source; in place it is the source.
  const bool copyUnselected = !s.copySource && dst.bitmapData != src.bitmapData;
  for (int64_t x = 0; x < src.pixelsWide; ++x) {
    const unsigned maskByte = maskRow ? maskRow[x] : 255;
    uint16_t samples[4];
    LWReadPixelRGBA16(samples, x, y, &src);
    if (maskByte != 255 || !cache) {
      shiftPixel(args, s, x, y, maskByte / 255.0, copyUnselected, samples);
      continue;
    }
    const uint64_t key = keyOf(samples);
    ResultCache::Slot& slot = cache->slot(key);
    ++cache->probes;
    if (slot.key == key) {
      ++cache->hits;
      storeSamples(dst, x, y, slot.samples);
      continue;
    }
    // A pixel left alone already holds the source's samples, so writing them again changes nothing.
    if (shiftPixel(args, s, x, y, 1.0, copyUnselected, samples)) LWReadPixelRGBA16(slot.samples, x, y, &dst);
    else std::memcpy(slot.samples, samples, sizeof samples);
    slot.key = key;
  }
}

}  // namespace

void LWHueShiftRowsDecodeTable(HueShiftRowSchedule& s) {
  if (s.linearOfSample.empty()) return;
  constexpr uint64_t kSamples = 65536, kPerClaim = 4096;
  for (;;) {
    const uint64_t v0 = s.nextSample.fetch_add(kPerClaim, std::memory_order_relaxed);
    if (v0 >= kSamples) break;
    for (uint64_t v = v0; v < v0 + kPerClaim; ++v) {
      ColorRecord c = LWMakeRGBAFromShorts(int(v), 0, 0, 0);
      LWPowInverseGammaRGB(&c, s.gamma);
      s.linearOfSample[v] = c.c[0];
    }
    std::lock_guard<std::mutex> lock(s.decodedMutex);
    if (s.decodedSamples.fetch_add(kPerClaim, std::memory_order_release) + kPerClaim == kSamples)
      s.decodedAll.notify_all();
  }
  // The other chunks take a few microseconds each: look before sleeping.
  auto done = [&s] { return s.decodedSamples.load(std::memory_order_acquire) == kSamples; };
  for (int i = 0; i < 4096 && !done(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::unique_lock<std::mutex> lock(s.decodedMutex);
  s.decodedAll.wait(lock, done);
}

void LWHueShiftRows(HueShiftThreadArgs* args) {
  HueShiftRowSchedule& s = *args->rows;
  ResultCache cache;
  const bool batches = rowsBatchable(args, s);
  std::unique_ptr<PendingPixels> pend(batches ? new PendingPixels : nullptr);
  if (pend)
    pend->useLanes = LWMakeRowLanes(&pend->lanes, args->parameters, args->constants, s.rgbToXyz, s.xyzToRgb,
                                    args->destination.gamma);
  uint64_t y0, y1;
  while (claimRows(s, &y0, &y1)) {
    // The chunk's first pixels tell whether they repeat often enough (one in 16) for the cache to
    // pay; dithered or noisy rows never hit it, and the rest of the chunk goes without.
    ResultCache* c = cache.make() ? &cache : nullptr;
    if (c) c->probes = c->hits = 0;
    for (uint64_t y = y0; y < y1; ++y) {
      // Row by row, so that the row is still in the cache when its shifted pixels are written.
      if (s.copySource) copyRows(args, y, y + 1);
      if (pend) shiftRowInBatches(args, s, int64_t(y), c, *pend);
      else shiftRow(args, s, int64_t(y), c);
      if (c && !c->pays()) c = nullptr;
    }
  }
}

void LWHueShiftRowsThread(HueShiftThreadArgs* args) {
  std::printf("thread: %lu\n", static_cast<unsigned long>(args->index));
  LWHueShiftRowsDecodeTable(*args->rows);
  LWHueShiftRows(args);
}
