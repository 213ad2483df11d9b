// Building the colour table and spectrum: one team of threads groups the pixels by colour
// (LWPixelGrouping), converts each distinct colour once, orders the entries and indexes the pixels.
#include "BitmapImageRep+ColorTable.h"

#include "BitmapImageRep+PixelAccess.h"
#include "LWCIEConversions.h"
#include "LWColorMath.h"
#include "LWColorPacking.h"
#include "LWColorSpaceMatrices.h"
#include "LWDeviceColorModels.h"
#include "LWParallel.h"
#include "LWPixelGrouping.h"
#include "LWTransferCurves.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

LChColorTable failed(int64_t model, LChColorTableStatus status, const char* message, bool print) {
  if (print) std::fputs(message, stderr);
  LChColorTable t;
  t.colorSpaceModel = model;
  t.status = status;
  t.error = message;
  if (!t.error.empty() && t.error.back() == '\n') t.error.pop_back();
  return t;
}

// Compares two floats with every NaN after every number, equal to another NaN.
inline int compareFloats(float a, float b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

struct Converter {
  int64_t model;
  Matrix3x3 m;
  bool premultiplied;
  double gamma;
  double linear[256];  // pow(v / 255, 1 / gamma) of straight samples

  void entry(uint32_t key, color_table_lch_entry_info* e) const {
    const uint32_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF, a = key >> 24;
    ColorRecord c = LWMakeRGBAFromBytes(int(r), int(g), int(b), int(a));
    if (premultiplied) {
      LWUnpremultiplyRGBA(&c);
      LWPowInverseGammaRGB(&c, gamma);
    } else {
      c.c[0] = linear[r];
      c.c[1] = linear[g];
      c.c[2] = linear[b];
    }
    float* out = e->components;
    out[4] = 0.0f;
    switch (model) {
      case kColorModelLChuv:
      case kColorModelLChab: {
        const ColorRecord lch = model == kColorModelLChuv ? LWRGBToLChuv(&m, c) : LWRGBToLChab(&m, c);
        out[0] = float(lch.c[2]);  // hue
        out[1] = float(lch.c[1]);  // chroma
        out[2] = float(lch.c[0]);  // lightness
        out[3] = float(c.c[3]);
        break;
      }
      case kColorModelHCL: {
        const HCLColorRecord hcl = LWRGBToHCL(c);
        out[0] = float(hcl.hue);
        out[1] = float(hcl.chroma);
        out[2] = float(hcl.luma);
        out[3] = float(hcl.alpha);
        out[4] = float(hcl.saturation);
        break;
      }
      default: {
        const ColorRecord d = model == kColorModelHSB ? LWRGBToHSB(c) : LWRGBToHSL(c);
        out[0] = float(d.c[0]);
        out[1] = float(d.c[1]);
        out[2] = float(d.c[2]);
        out[3] = float(d.c[3]);
        break;
      }
    }
  }
};

constexpr uint32_t kHueBuckets = 4096;

// A bucket that never decreases as the hue grows (NaN in the last one): radians for the LCh
// models, turns otherwise, clamped into range.
inline uint32_t hueBucket(float hue, int64_t model) {
  if (std::isnan(hue)) return kHueBuckets - 1;
  const double unit = LWIsLChModel(model) ? (double(hue) + kLWPi) / kLWTwoPi : double(hue);
  const double b = std::floor(unit * kHueBuckets);
  return b <= 0 ? 0 : (b >= kHueBuckets - 1 ? kHueBuckets - 1 : uint32_t(b));
}

// A float as an unsigned number in the same order, as LWCompareColorTableEntries sees it: -0 as
// +0, every NaN after every number and equal to another NaN.
inline uint32_t orderedBits(float f) {
  if (std::isnan(f)) return 0xFFFFFFFFu;
  if (f == 0.0f) f = 0.0f;
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// The spectrum band of an entry (360: neutral), or -1 for one it leaves out (alpha 0); *hue gets
// the hue the band records (radians; just below 360 degrees, a small negative angle in band 0).
inline int spectrumBandOf(const color_table_lch_entry_info& e, bool radians, double* hue) {
  if (e.components[3] == 0.0f) return -1;
  *hue = 0.0;
  // A hue or chroma that is not a number has no band of its own: it counts as neutral.
  if (!(double(e.components[1]) >= 0.01 && std::isfinite(e.components[0]))) return 360;
  double h = radians ? LWWrapIntoRange(e.components[0], 0.0, kLWTwoPi)
                     : LWTurnsToRadians(LWWrapIntoRange(e.components[0], 0.0, 1.0));
  const double degrees = std::floor(LWWrapIntoRange(LWRadiansToDegrees(h), 0.0, 360.0) + 0.5);
  if (degrees >= 360.0) h -= kLWTwoPi;
  *hue = h;
  return degrees >= 0.0 && degrees < 360.0 ? int(degrees) : 0;
}

inline void addToBand(LChSpectrumBand& b, const color_table_lch_entry_info& e, double hue) {
  const float chroma = e.components[1], lightness = e.components[2], alpha = e.components[3];
  const uint64_t n = b.pixelCount;
  const uint64_t k = e.locationCount;
  const float h = float(hue);
  if (n == 0) {
    b.hueMin = b.hueMax = h;
    b.chromaMin = b.chromaMax = chroma;
    b.lightnessMin = b.lightnessMax = lightness;
    b.alphaMin = b.alphaMax = alpha;
  } else {
    b.hueMin = std::min(b.hueMin, h), b.hueMax = std::max(b.hueMax, h);
    b.chromaMin = std::min(b.chromaMin, chroma), b.chromaMax = std::max(b.chromaMax, chroma);
    b.lightnessMin = std::min(b.lightnessMin, lightness), b.lightnessMax = std::max(b.lightnessMax, lightness);
    b.alphaMin = std::min(b.alphaMin, alpha), b.alphaMax = std::max(b.alphaMax, alpha);
  }
  const float fk = float(k), fn = float(n), total = float(n + k);
  b.hueMean = float((hue * double(k) + double(b.hueMean) * double(n)) / double(n + k));
  b.chromaMean = (chroma * fk + b.chromaMean * fn) / total;
  b.lightnessMean = (lightness * fk + b.lightnessMean * fn) / total;
  b.alphaMean = (alpha * fk + b.alphaMean * fn) / total;
  b.pixelCount = n + k;
}

// Adds the entries whose band lies in [lo, hi) to their bands, in table order (each band's means
// are running means, so the order shows in the result). bandOf, when given, holds each
// entry's band (kNoBand: left out).
constexpr uint16_t kNoBand = 0xFFFF;
void accumulateBands(const color_table_lch_entry_info* colors, uint64_t count, bool radians, int lo, int hi,
                     const uint16_t* bandOf, LChSpectrumBand* bands) {
  for (uint64_t i = 0; i < count; ++i) {
    if (bandOf && (bandOf[i] == kNoBand || bandOf[i] < lo || bandOf[i] >= hi)) continue;
    double hue = 0.0;
    const int band = spectrumBandOf(colors[i], radians, &hue);
    if (band >= lo && band < hi) addToBand(bands[band], colors[i], hue);
  }
}

// An entry's place in the order: hue, lightness, chroma, then first location, compared as two
// unsigned numbers rather than float by float.
struct OrderKey {
  uint64_t major;  // hue, lightness
  uint64_t minor;  // chroma, first location
  uint32_t place;
  bool operator<(const OrderKey& o) const { return major != o.major ? major < o.major : minor < o.minor; }
};

enum class BuildFailure : int { None, Sort, Runs, Entries };

// One table build, run by a team of threads in phases that end at a barrier; each phase's items
// (bands of rows, buckets of colours, hue buckets) are taken one at a time through a counter:
//   count, scatter, sort: the pixel grouping (LWPixelGrouping);
//   convert: each distinct colour converted once, and counted by hue bucket;
//   stage: each hue bucket given the numbers of its colours' runs (4 bytes a colour scattered,
//          not the 28 of the entry);
//   order: each hue bucket's entries gathered and sorted in cache, each colour given its entry's
//          index, each entry its spectrum band;
//   finish: the spectrum's bands summed in groups of bands of about equal work, and every pixel
//          given its entry's index, slice by slice of the locations.
// An interleaved 16-bit image whose pixels have one alpha gets a colour lookup instead of the
// index (its shift doesn't read one): each colour sets its bit while converting, and the lookup's
// entries are the runs' values, so it costs no pass over the pixels.
// Nothing depends on which thread takes which item, so every team size gives the same table.
class TableBuild {
 public:
  static constexpr uint32_t kChunkBuckets = 16;  // colour buckets converted together
  static constexpr uint32_t kChunks = LWPixelGrouping::kBuckets / kChunkBuckets;

  // scratch (one number a pixel) becomes the index when the table gets no lookup.
  TableBuild(const PixelManipulationOffsets& o, const Converter& conv, unsigned workers, uint32_t* locations,
             LWLargeBuffer<uint32_t> scratch)
      : conv_(conv), workers_(workers), scratch_(std::move(scratch)), barrier_(std::ptrdiff_t(workers), PhaseEnd{this}) {
    if (!grouping_.prepare(o, locations, scratch_.get(), workers * 4)) fail(BuildFailure::Sort);
    // The shift of an 8-bit image reads the index. A lookup reads a pixel's samples where it lies: not for planes.
    wantLookup_ = o.bitsPerSample == 16 && !o.isPlanar;
    uint8_t first[4];
    LWReadPixelRGBA8(first, 0, 0, &o);
    alpha_ = first[3];
    try {
      chunksOf_.resize(workers);
      for (auto& c : chunksOf_) c.reserve(kChunks);
      hueCursor_.assign(size_t(workers) * kHueBuckets, 0);
      hueStart_.assign(kHueBuckets + 1, 0);
      bandCount_.assign(size_t(workers) * kLChSpectrumBandCount, 0);
      hueBands_.assign(kHueBuckets, {kNoBand, 0});
      bandRanges_.assign(workers + 1, 0);
    } catch (const std::bad_alloc&) {
      fail(BuildFailure::Sort);
    }
  }

  void run() {
    LWRunShares(
        workers_, [this](unsigned t) { work(t); }, [this](unsigned) { barrier_.arrive_and_drop(); },
        [](unsigned) {});
  }

  BuildFailure failure() const { return failure_.load(); }
  uint64_t count() const { return grouping_.runCount(); }
  LWLargeBuffer<color_table_lch_entry_info> takeColors() { return std::move(colors_); }
  // Either a lookup (its groups and entries) or an index of every pixel.
  bool hasLookup() const { return bool(groups_); }
  uint8_t alpha() const { return alpha_; }
  LWLargeBuffer<uint32_t> takeLookupGroups() { return std::move(groups_); }
  LWLargeBuffer<uint32_t> takeLookupEntries() { return grouping_.takeRunValues(); }
  LWLargeBuffer<uint32_t> takeIndex() { return std::move(scratch_); }
  // The spectrum of the entries; null when it could not be made.
  std::shared_ptr<const std::vector<LChSpectrumBand>> spectrum() const { return skipSpectrum_ ? nullptr : spectrum_; }

 private:
  enum Phase : int { Count, Scatter, Sort, Convert, Stage, Order, Finish, Phases };

  struct PhaseEnd {
    TableBuild* build;
    void operator()() noexcept { build->endPhase(); }
  };

  bool take(uint32_t* item, uint32_t items) {
    *item = next_.fetch_add(1, std::memory_order_relaxed);
    return *item < items;
  }

  void work(unsigned t) {
    LWPixelGrouping::Scratch scratch;
    std::vector<OrderKey> keys;
    std::vector<color_table_lch_entry_info> entries;
    for (int phase = 0; phase < Phases; ++phase) {
      if (failure_ == BuildFailure::None) {
        try {
          step(Phase(phase), t, scratch, keys, entries);
        } catch (const std::bad_alloc&) {
          fail(BuildFailure::Sort);
        }
      }
      barrier_.arrive_and_wait();
    }
  }

  void step(Phase phase, unsigned t, LWPixelGrouping::Scratch& scratch, std::vector<OrderKey>& keys,
            std::vector<color_table_lch_entry_info>& entries) {
    uint32_t item;
    switch (phase) {
      case Count:
        while (take(&item, grouping_.bands())) grouping_.countBand(item);
        break;
      case Scatter:
        while (take(&item, grouping_.bands())) grouping_.scatterBand(item, scratch);
        break;
      case Sort:
        while (take(&item, LWPixelGrouping::kBuckets))
          if (!grouping_.sortBucket(item, scratch)) fail(BuildFailure::Sort);
        break;
      case Convert: {
        uint32_t* hues = hueCursor_.data() + size_t(t) * kHueBuckets;
        // A chunk's colours have a range of the lookup's groups of their own.
        constexpr uint32_t kGroupsPerChunk = LChColorLookup::kGroups / kChunks;
        while (take(&item, kChunks)) {
          chunksOf_[t].push_back(item);
          uint32_t* groups = groups_ ? groups_.get() + 2 * size_t(item) * kGroupsPerChunk : nullptr;
          if (groups) std::memset(groups, 0, 2 * kGroupsPerChunk * sizeof(uint32_t));
          bool sameAlpha = true;
          for (uint32_t b = item * kChunkBuckets; b < (item + 1) * kChunkBuckets; ++b)
            grouping_.forEachRun(b, [&](uint32_t run, uint32_t key, uint32_t first, uint32_t count) {
              color_table_lch_entry_info& e = converted_[run];
              conv_.entry(key, &e);
              e.firstLocation = first;
              e.locationCount = count;
              ++hues[hueBucket(e.components[0], conv_.model)];
              if (groups) {
                const uint32_t bit = LChColorLookup::bitOf(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF) -
                                     item * kGroupsPerChunk * 32;
                groups[2 * (bit >> 5)] |= uint32_t(1) << (bit & 31);
                sameAlpha &= (key >> 24) == alpha_;
              }
            });
          if (!groups) continue;
          if (!sameAlpha) mixedAlpha_.store(true, std::memory_order_relaxed);
          // With one alpha the runs are in the order of the bits: a colour's run is the number of
          // colours before it.
          uint32_t before = grouping_.firstRunOfBucket(item * kChunkBuckets);
          for (uint32_t g = 0; g < kGroupsPerChunk; ++g) {
            groups[2 * g + 1] = before;
            before += LChColorLookup::bitCount(groups[2 * g]);
          }
        }
        break;
      }
      case Stage: {
        uint32_t* cursor = hueCursor_.data() + size_t(t) * kHueBuckets;
        for (uint32_t chunk : chunksOf_[t]) {
          const uint32_t b0 = chunk * kChunkBuckets, b1 = b0 + kChunkBuckets;
          const uint32_t end = grouping_.firstRunOfBucket(b1);
          for (uint32_t run = grouping_.firstRunOfBucket(b0); run < end; ++run) {
            runOfPlace_[cursor[hueBucket(converted_[run].components[0], conv_.model)]++] = run;
          }
        }
        break;
      }
      case Order:
        while (take(&item, kHueBuckets)) orderHueBucket(item, t, keys, entries);
        break;
      case Finish: {
        // The spectrum's groups of bands (the longer items) first, then the slices of the index.
        const uint32_t groups = skipSpectrum_ ? 0 : workers_;
        const uint32_t slices = groups_ ? 0 : LWPixelGrouping::kSlices;
        while (take(&item, groups + slices)) {
          if (item < groups)
            sumBands(bandRanges_[item], bandRanges_[item + 1]);
          else
            grouping_.indexSlice(item - groups, scratch_.get());
        }
        break;
      }
      default:
        break;
    }
  }

  // Sums the bands [lo, hi) over the hue buckets (in table order) that hold any of them.
  void sumBands(int lo, int hi) {
    for (uint32_t h = 0; h < kHueBuckets; ++h) {
      const uint32_t a = hueStart_[h], e = hueStart_[h + 1];
      if (a == e || hueBands_[h].second < lo || hueBands_[h].first >= hi) continue;
      accumulateBands(colors_.get() + a, e - a, LWIsLChModel(conv_.model), lo, hi, bandOf_.get() + a,
                      spectrum_->data());
    }
  }

  // Sorts one hue bucket's entries by hue, lightness, chroma (equal ones by first location).
  // Also notes each entry's spectrum band, and the lowest and highest band of the hue bucket.
  void orderHueBucket(uint32_t h, unsigned t, std::vector<OrderKey>& keys,
                      std::vector<color_table_lch_entry_info>& entries) {
    const uint32_t a = hueStart_[h], e = hueStart_[h + 1];
    if (a == e) return;
    const uint32_t m = e - a;
    keys.resize(m);
    entries.resize(m);
    for (uint32_t i = 0; i < m; ++i) entries[i] = converted_[runOfPlace_[a + i]];
    for (uint32_t i = 0; i < m; ++i) {
      const float* c = entries[i].components;
      keys[i] = OrderKey{uint64_t(orderedBits(c[0])) << 32 | orderedBits(c[2]),
                         uint64_t(orderedBits(c[1])) << 32 | entries[i].firstLocation, i};
    }
    std::sort(keys.begin(), keys.end());
    for (uint32_t i = 0; i < m; ++i) {
      const uint32_t from = keys[i].place;
      colors_[a + i] = entries[from];
      grouping_.setRunValue(runOfPlace_[a + from], a + i);
    }
    if (skipSpectrum_) return;
    uint32_t* counts = bandCount_.data() + size_t(t) * kLChSpectrumBandCount;
    const bool radians = LWIsLChModel(conv_.model);
    uint16_t low = kNoBand, high = 0;
    for (uint32_t i = a; i < e; ++i) {
      double hue = 0.0;
      const int band = spectrumBandOf(colors_[i], radians, &hue);
      bandOf_[i] = band < 0 ? kNoBand : uint16_t(band);
      if (band < 0) continue;
      ++counts[band];
      low = std::min(low, uint16_t(band));
      high = std::max(high, uint16_t(band));
    }
    hueBands_[h] = {low, high};
  }

  void fail(BuildFailure f) {
    BuildFailure none = BuildFailure::None;
    failure_.compare_exchange_strong(none, f);
  }

  void endPhase() noexcept {
    next_.store(0, std::memory_order_relaxed);
    const Phase ended = Phase(phase_++);
    if (failure_ != BuildFailure::None) return;
    try {
      endPhase(ended);
    } catch (const std::bad_alloc&) {
      if (ended >= Order) skipSpectrum_ = true;
      else fail(BuildFailure::Entries);
    }
  }

  void endPhase(Phase ended) {
    switch (ended) {
      case Count:
        grouping_.startScatter();
        break;
      case Sort: {
        if (!grouping_.startRuns()) {
          fail(BuildFailure::Runs);
          break;
        }
        const size_t k = size_t(count());
        converted_ = LWLargeBuffer<color_table_lch_entry_info>(std::max<size_t>(k, 1));
        colors_ = LWLargeBuffer<color_table_lch_entry_info>(std::max<size_t>(k, 1));
        runOfPlace_ = LWLargeBuffer<uint32_t>(std::max<size_t>(k, 1));
        if (!converted_ || !colors_ || !runOfPlace_) fail(BuildFailure::Entries);
        // The spectrum is an extra, which the table does without when memory is short.
        bandOf_ = LWLargeBuffer<uint16_t>(std::max<size_t>(k, 1));
        if (!bandOf_) skipSpectrum_ = true;
        // Without memory for the lookup, the table gets the index.
        if (wantLookup_) groups_ = LWLargeBuffer<uint32_t>(2 * size_t(LChColorLookup::kGroups));
        break;
      }
      case Convert: {
        if (mixedAlpha_.load(std::memory_order_relaxed)) groups_.reset();
        // The colours' keys have been read: without an index the scratch is not needed any more.
        if (groups_) scratch_.reset();
        // Hue bucket h starts after the smaller ones; within it, each thread's share after the ones before.
        uint32_t sum = 0;
        for (uint32_t h = 0; h < kHueBuckets; ++h) {
          hueStart_[h] = sum;
          for (unsigned t = 0; t < workers_; ++t) {
            uint32_t& c = hueCursor_[size_t(t) * kHueBuckets + h];
            const uint32_t n = c;
            c = sum;
            sum += n;
          }
        }
        hueStart_[kHueBuckets] = sum;
        break;
      }
      case Order: {
        converted_.reset();
        if (skipSpectrum_) break;
        // Groups of consecutive bands, each with about an equal share of the entries.
        uint64_t total = 0;
        std::vector<uint64_t> perBand(kLChSpectrumBandCount, 0);
        for (unsigned t = 0; t < workers_; ++t)
          for (uint32_t b = 0; b < kLChSpectrumBandCount; ++b) perBand[b] += bandCount_[t * kLChSpectrumBandCount + b];
        for (uint64_t c : perBand) total += c;
        bandRanges_[0] = 0;
        uint64_t sum = 0;
        unsigned group = 1;
        for (uint32_t b = 0; b < kLChSpectrumBandCount && group < workers_; ++b) {
          sum += perBand[b];
          while (group < workers_ && sum * workers_ >= total * group) bandRanges_[group++] = int(b + 1);
        }
        while (group <= workers_) bandRanges_[group++] = int(kLChSpectrumBandCount);
        spectrum_ = std::make_shared<std::vector<LChSpectrumBand>>(kLChSpectrumBandCount, LChSpectrumBand{});
        break;
      }
      default:
        break;
    }
  }

  const Converter& conv_;
  const unsigned workers_;
  LWLargeBuffer<uint32_t> scratch_;  // the sort keys, then the index (without a lookup)
  LWPixelGrouping grouping_;
  bool wantLookup_ = false;
  uint8_t alpha_ = 255;                    // the first pixel's
  std::atomic<bool> mixedAlpha_{false};    // some colour's alpha is not alpha_
  LWLargeBuffer<uint32_t> groups_;         // the lookup's (LChColorLookup::groups)
  LWLargeBuffer<color_table_lch_entry_info> converted_;  // in the order of the colours' runs
  LWLargeBuffer<color_table_lch_entry_info> colors_;     // by hue bucket, then sorted
  LWLargeBuffer<uint32_t> runOfPlace_;                   // the run of each entry in colors_
  std::vector<std::vector<uint32_t>> chunksOf_;          // the chunks each thread converted
  std::vector<uint32_t> hueCursor_;                      // (threads x kHueBuckets) counts, then places
  std::vector<uint32_t> hueStart_;                       // kHueBuckets + 1
  LWLargeBuffer<uint16_t> bandOf_;                       // each entry's spectrum band
  std::vector<std::pair<uint16_t, uint16_t>> hueBands_;  // kHueBuckets: their lowest and highest band
  std::vector<uint32_t> bandCount_;                      // (threads x bands)
  std::vector<int> bandRanges_;                          // threads + 1: the groups of bands
  std::shared_ptr<std::vector<LChSpectrumBand>> spectrum_;
  bool skipSpectrum_ = false;
  std::atomic<uint32_t> next_{0};
  int phase_ = 0;
  std::atomic<BuildFailure> failure_{BuildFailure::None};
  LWBarrier<PhaseEnd> barrier_;
};

}  // namespace

LChColorTable createLChColorTableWithImageGamma(const BitmapImageRep& rep, double gamma, int64_t model) {
  return createLChColorTableWithOptions(rep, gamma, model, LChColorTableOptions{});
}

LChColorTable createLChColorTableWithOptions(const BitmapImageRep& rep, double gamma, int64_t model,
                                             const LChColorTableOptions& options) {
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(rep, &o, gamma))
    return failed(model, LChColorTableStatus::NotDescribable, "The image is not an 8- or 16-bit grey or RGB image.\n",
                  false);
  LChColorTable table;
  table.colorSpaceModel = model;
  table.status = LChColorTableStatus::Built;
  if (o.pixelsWide <= 0 || o.pixelsHigh <= 0) return table;

  Converter conv;
  conv.model = model;
  conv.premultiplied = o.hasAlpha && o.alphaPremultiplied;
  conv.gamma = o.gamma;
  if (LWIsLChModel(model)) {
    if (o.repColorSpaceModel != int64_t(ColorSpace::Model::RGB) || !LWRGBToXYZMatrixFromColorSpace(&conv.m, o.colorSpace))
      return failed(model, LChColorTableStatus::NotDescribable,
                    "The image's colour space gives no RGB-to-XYZ matrix for the LCh models.\n", false);
  }
  for (int v = 0; v < 256; ++v) {
    ColorRecord c = LWMakeRGBAFromBytes(v, v, v, 255);
    LWPowInverseGammaRGB(&c, conv.gamma);
    conv.linear[v] = c.c[0];
  }

  // Locations are 32-bit byte offsets and counts 32-bit numbers.
  const uint64_t n = uint64_t(o.pixelsWide) * uint64_t(o.pixelsHigh);
  const uint64_t lastByte = uint64_t(o.pixelsHigh - 1) * uint64_t(o.bytesPerRow) +
                            uint64_t(o.pixelsWide - 1) * uint64_t(o.bytesPerPixel);
  if (n >= (uint64_t(1) << 32) || lastByte >= (uint64_t(1) << 32))
    return failed(model, LChColorTableStatus::TooLarge,
                  "The image is too large for a colour table: its pixel data passes 4 GB.\n", true);

  auto storage = std::make_shared<LChColorTable::Storage>();
  storage->locations = LWLargeBuffer<uint32_t>(size_t(n));
  if (!storage->locations)
    return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for pixel location table\n", true);
  // The grouping's scratch, which becomes the index when the table has no lookup.
  LWLargeBuffer<uint32_t> scratch{size_t(n)};
  if (!scratch)
    return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for sortable pixel table\n", true);
  const unsigned most = options.workers ? options.workers : LWProcessorCount();
  const unsigned workers = options.workers ? options.workers : unsigned(std::clamp<uint64_t>(n / 65536, 1, most));
  TableBuild build(o, conv, workers, storage->locations.get(), std::move(scratch));
  build.run();
  switch (build.failure()) {
    case BuildFailure::None:
      break;
    case BuildFailure::Sort:
      return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for sortable pixel table\n", true);
    case BuildFailure::Runs:
      return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for rgb color table\n", true);
    case BuildFailure::Entries:
      return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for final color table\n", true);
  }
  const uint64_t k = build.count();
  storage->colors = build.takeColors();
  storage->spectrum = build.spectrum();
  storage->count = k;
  storage->model = model;

  if (build.hasLookup()) {
    storage->lookupGroups = build.takeLookupGroups();
    storage->lookupEntries = build.takeLookupEntries();
    LChColorLookup& lookup = table.colorLookup;
    lookup.groups = storage->lookupGroups.get();
    lookup.entries = storage->lookupEntries.get();
    lookup.none = uint32_t(k);
    lookup.alpha = build.alpha();
  } else {
    storage->entryOfPixel = build.takeIndex();
  }

  table.count = k;
  table.colors = storage->colors.get();
  table.entryOfPixel = storage->entryOfPixel.get();
  table.locations = storage->locations.get();
  table.locationCount = n;
  table.storage = std::move(storage);
  return table;
}

LChSpectrum createLChSpectrumFromLChColorTable(const BitmapImageRep&, const LChColorTable& table) {
  return createLChSpectrumFromLChColorTable(table);
}

LChSpectrum createLChSpectrumFromLChColorTable(const LChColorTable& table) {
  LChSpectrum spectrum;
  // A table from createLChColorTable already holds its spectrum, made by the builder's threads.
  if (const LChColorTable::Storage* st = table.storage.get();
      st && st->spectrum && table.colors == st->colors.get() && table.count == st->count && table.colorSpaceModel == st->model) {
    spectrum.count = kLChSpectrumBandCount;
    spectrum.bands = st->spectrum->data();
    spectrum.storage = st->spectrum;
    return spectrum;
  }
  std::shared_ptr<std::vector<LChSpectrumBand>> bands;
  try {
    bands = std::make_shared<std::vector<LChSpectrumBand>>(kLChSpectrumBandCount, LChSpectrumBand{});
  } catch (const std::bad_alloc&) {
    return spectrum;
  }
  accumulateBands(table.colors, table.count, LWIsLChModel(table.colorSpaceModel), 0, int(kLChSpectrumBandCount),
                  nullptr, bands->data());
  spectrum.count = kLChSpectrumBandCount;
  spectrum.bands = bands->data();
  spectrum.storage = std::move(bands);
  return spectrum;
}

std::vector<color_table_lch_entry_info> createLChColorSpectrumFromColorTable(const BitmapImageRep&,
                                                                             const color_table_lch_entry_info* colors,
                                                                             uint64_t count) {
  std::vector<color_table_lch_entry_info> out;
  try {
    out.assign(kLChSpectrumBandCount, color_table_lch_entry_info{});
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (uint64_t i = 0; colors && i < count; ++i) {
    const color_table_lch_entry_info& e = colors[i];
    if (!std::isfinite(e.components[0])) continue;
    const double degrees = std::floor(LWWrapIntoRange(LWRadiansToDegrees(e.components[0]), 0.0, 360.0) + 0.5);
    const size_t band = degrees >= 0.0 && degrees < 360.0 ? size_t(degrees) : 0;
    color_table_lch_entry_info& o = out[band];
    const uint64_t n = o.locationCount;
    const uint64_t k = e.locationCount;
    if (n + k == 0) continue;
    const float fk = float(k), fn = float(n), total = float(n + k);
    o.components[0] = float(LWDegreesToRadians(double(band)));
    o.components[1] = (e.components[1] * fk + o.components[1] * fn) / total;
    o.components[2] = (e.components[2] * fk + o.components[2] * fn) / total;
    o.locationCount = uint32_t(std::min<uint64_t>(n + k, 0xFFFFFFFFu));
  }
  return out;
}

uint64_t LWColorTableEntryOfPixel(const LChColorTable& table, const PixelManipulationOffsets& o, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= o.pixelsWide || y >= o.pixelsHigh ||
      uint64_t(o.pixelsWide) * uint64_t(o.pixelsHigh) != table.locationCount)
    return table.count;
  if (table.entryOfPixel) return table.entryOfPixel[uint64_t(y) * uint64_t(o.pixelsWide) + uint64_t(x)];
  if (!table.colorLookup) return table.count;
  uint8_t px[4];
  LWReadPixelRGBA8(px, x, y, &o);
  return px[3] == table.colorLookup.alpha ? table.colorLookup.entryOfColor(px[0], px[1], px[2]) : table.count;
}

void LWFreeLChColorTable(LChColorTable* table) {
  if (!table) return;
  table->storage.reset();
  table->colors = nullptr;
  table->locations = nullptr;
  table->entryOfPixel = nullptr;
  table->colorLookup = LChColorLookup{};
  table->count = 0;
  table->locationCount = 0;
  table->status = LChColorTableStatus::Empty;
  table->error.clear();
}

void LWFreeLChSpectrum(LChSpectrum* spectrum) {
  if (!spectrum) return;
  spectrum->storage.reset();
  spectrum->bands = nullptr;
  spectrum->count = 0;
}

int LWCompareColorTableEntries(const void* a, const void* b) {
  const float* x = static_cast<const color_table_lch_entry_info*>(a)->components;
  const float* y = static_cast<const color_table_lch_entry_info*>(b)->components;
  for (int c : {0, 2, 1})
    if (int r = compareFloats(x[c], y[c])) return r;
  return 0;
}

int LWComparePixelKeys(const void* a, const void* b) {
  const auto* x = static_cast<const color_table_pixel_key*>(a);
  const auto* y = static_cast<const color_table_pixel_key*>(b);
  if (x->key != y->key) return x->key < y->key ? -1 : 1;
  if (x->location != y->location) return x->location < y->location ? -1 : 1;
  return 0;
}

int LWPixelKeysDiffer(const void* a, const void* b) {
  return static_cast<const color_table_pixel_key*>(a)->key != static_cast<const color_table_pixel_key*>(b)->key;
}
