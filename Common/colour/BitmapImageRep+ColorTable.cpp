// Building the colour table and spectrum: pixels grouped by colour (LWPixelGrouping), each
// distinct colour converted once on several threads, entries ordered through hue buckets.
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

// An entry's place in the order: hue, lightness, chroma, then first location, compared as two
// unsigned numbers rather than float by float.
struct OrderKey {
  uint64_t major;  // hue, lightness
  uint64_t minor;  // chroma, first location
  uint32_t index;
  bool operator<(const OrderKey& o) const { return major != o.major ? major < o.major : minor < o.minor; }
};

// Orders the entries by hue, lightness, chroma (equal ones by first location, so every run
// gives the same table): one counting pass into hue buckets, then the buckets sorted on threads.
bool orderEntries(const color_table_lch_entry_info* in, size_t k, int64_t model, color_table_lch_entry_info* out) {
  if (k == 0) return true;
  std::vector<uint32_t> start(kHueBuckets + 1, 0);
  LWLargeBuffer<OrderKey> order{k};
  if (!order) return false;
  for (size_t i = 0; i < k; ++i) ++start[hueBucket(in[i].components[0], model) + 1];
  for (uint32_t b = 0; b < kHueBuckets; ++b) start[b + 1] += start[b];
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (size_t i = 0; i < k; ++i) {
    const float* c = in[i].components;
    order[next[hueBucket(c[0], model)]++] =
        OrderKey{uint64_t(orderedBits(c[0])) << 32 | orderedBits(c[2]),
                 uint64_t(orderedBits(c[1])) << 32 | in[i].firstLocation, uint32_t(i)};
  }
  std::atomic<uint32_t> nextBucket{0};
  const unsigned threads = unsigned(std::clamp<size_t>(k / 16384, 1, LWProcessorCount()));
  LWRunOnThreads(threads, [&](unsigned, unsigned) {
    for (uint32_t b; (b = nextBucket.fetch_add(1)) < kHueBuckets;) {
      std::sort(order.get() + start[b], order.get() + start[b + 1]);
      for (uint32_t i = start[b]; i < start[b + 1]; ++i) out[i] = in[order[i].index];
    }
  });
  return true;
}

// For every pixel, the entry it belongs to. The divisions are by constants in the common layouts.
// The threads first touch their own share of the index, so that its pages are faulted in side by
// side rather than fought over, then each takes entries holding an equal share of the pixels.
bool indexPixels(const PixelManipulationOffsets& o, const color_table_lch_entry_info* colors, size_t k,
                 const uint32_t* locations, uint64_t n, uint32_t* entryOfPixel) {
  LWLargeBuffer<uint64_t> before{k + 1};  // pixels of the entries before each
  if (!before) return false;
  before[0] = 0;
  for (size_t i = 0; i < k; ++i) before[i + 1] = before[i] + colors[i].locationCount;
  LWParallelFor(size_t(n), size_t(1) << 20, [&](size_t begin, size_t end) {
    std::memset(entryOfPixel + begin, 0, (end - begin) * sizeof(uint32_t));
  });
  const uint32_t bpr = uint32_t(o.bytesPerRow), bpp = uint32_t(o.bytesPerPixel), w = uint32_t(o.pixelsWide);
  const unsigned threads = unsigned(std::clamp<uint64_t>(n >> 20, 1, LWProcessorCount()));
  auto fill = [&](auto pixelOf) {
    LWRunOnThreads(threads, [&](unsigned t, unsigned count) {
      const uint64_t* b = before.get();
      const size_t first = size_t(std::lower_bound(b, b + k, n * t / count) - b);
      const size_t last = size_t(std::lower_bound(b, b + k, n * (t + 1) / count) - b);
      for (size_t i = first; i < last; ++i) {
        const uint32_t* loc = locations + colors[i].firstLocation;
        const uint32_t* end = loc + colors[i].locationCount;
        for (; loc != end; ++loc) entryOfPixel[pixelOf(*loc)] = uint32_t(i);
      }
    });
  };
  if (uint64_t(bpr) == uint64_t(w) * bpp && bpp == 4) fill([](uint32_t l) { return l / 4; });
  else if (uint64_t(bpr) == uint64_t(w) * bpp && bpp == 3) fill([](uint32_t l) { return l / 3; });
  else
    fill([bpr, bpp, w](uint32_t l) {
      const uint32_t y = l / bpr;
      return y * w + (l - y * bpr) / bpp;
    });
  return true;
}

}  // namespace

LChColorTable createLChColorTableWithImageGamma(const BitmapImageRep& rep, double gamma, int64_t model) {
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
  std::vector<LWColorRun> runs;
  bool runsFailed = false;
  if (!LWGroupPixelsByColor(o, storage->locations.get(), &runs, &runsFailed))
    return failed(model, LChColorTableStatus::OutOfMemory,
                  runsFailed ? "Couldn't get memory for rgb color table\n" : "Couldn't get memory for sortable pixel table\n",
                  true);
  const size_t k = runs.size();
  LWLargeBuffer<color_table_lch_entry_info> converted{k};
  storage->colors = LWLargeBuffer<color_table_lch_entry_info>(k);
  if (k > 0 && (!converted || !storage->colors))
    return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for final color table\n", true);

  // Convert each distinct colour once, then order the entries.
  LWParallelFor(k, 8192, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      color_table_lch_entry_info& e = converted[i];
      conv.entry(runs[i].key, &e);
      e.firstLocation = runs[i].first;
      e.locationCount = runs[i].count;
    }
  });
  if (!orderEntries(converted.get(), k, model, storage->colors.get()))
    return failed(model, LChColorTableStatus::OutOfMemory, "Couldn't get memory for final color table\n", true);

  // The index is an aid to the hue shift, which does without it when memory is short.
  storage->entryOfPixel = LWLargeBuffer<uint32_t>(size_t(n));
  if (storage->entryOfPixel &&
      !indexPixels(o, storage->colors.get(), k, storage->locations.get(), n, storage->entryOfPixel.get()))
    storage->entryOfPixel = LWLargeBuffer<uint32_t>();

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
  std::shared_ptr<std::vector<LChSpectrumBand>> bands;
  try {
    bands = std::make_shared<std::vector<LChSpectrumBand>>(kLChSpectrumBandCount, LChSpectrumBand{});
  } catch (const std::bad_alloc&) {
    return spectrum;
  }
  const bool radians = LWIsLChModel(table.colorSpaceModel);
  for (uint64_t i = 0; i < table.count; ++i) {
    const color_table_lch_entry_info& e = table.colors[i];
    const float alpha = e.components[3];
    if (alpha == 0.0f) continue;
    const float chroma = e.components[1];
    const float lightness = e.components[2];
    double hue = 0.0;
    uint64_t band = 360;
    // A hue or chroma that is not a number has no band of its own: it counts as neutral.
    if (double(chroma) >= 0.01 && std::isfinite(e.components[0])) {
      hue = radians ? LWWrapIntoRange(e.components[0], 0.0, kLWTwoPi)
                    : LWTurnsToRadians(LWWrapIntoRange(e.components[0], 0.0, 1.0));
      const double degrees = std::floor(LWWrapIntoRange(LWRadiansToDegrees(hue), 0.0, 360.0) + 0.5);
      band = degrees >= 0.0 && degrees < 360.0 ? uint64_t(degrees) : 0;
      if (degrees >= 360.0) hue -= kLWTwoPi;  // just below 360 degrees: band 0, as a small negative angle
    }
    LChSpectrumBand& b = (*bands)[size_t(band)];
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

void LWFreeLChColorTable(LChColorTable* table) {
  if (!table) return;
  table->storage.reset();
  table->colors = nullptr;
  table->locations = nullptr;
  table->entryOfPixel = nullptr;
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
