// A bitmap's colours summarised: a hash of its distinct colours, a histogram, a median-cut
// palette, a 361-band hue spectrum in CIE Luv, the dominant hue and dominant colours.
#include "BitmapImageRep+Histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "BitmapImageRep+PixelAccess.h"
#include "LWCIEConversions.h"
#include "LWColorDifference.h"
#include "LWColorMath.h"
#include "LWColorSpaceMatrices.h"
#include "LWDeviceColorModels.h"

namespace {

// Boils a bitmap down to ever shorter colour summaries, along two routes that share their first
// step. LWComputeColorHistogram walks the pixels into a hash and flattens it bucket by bucket.
// From there dominantHue and fillHSBColorTable hand the histogram to LWMedianCutColormap, which
// sorts it in place, while createColorSpectrum averages it into hue bands that
// createDominantColorsWithCount then ranks, merges and trims. A failure travels upwards as an
// empty result: a null hash gives an empty histogram, and that gives -1, an empty spectrum or an
// untouched table. Between calls only the gamma table is kept.
constexpr int kBands = 361;
// Rounded hues fill bands 0 to 359, so the neutral band must stay the last index, kBands - 1.
constexpr int kNeutralBand = 360;
constexpr int64_t kMaxPaletteSize = int64_t(1) << 24;

void report(const char* message) { std::fputs(message, stderr); }

// Hue in degrees [0, 360), chroma / 100 and lightness / 100 of a band's mean Luv.
void setPolar(ColorSpectrumBand& band) {
  // The Lab conversion serves for Luv because both take chroma and angle from their last two
  // coordinates in the same way. The angle is in radians.
  const ColorRecord lch = LWLabToLCh(ColorRecord{{band.L, band.u, band.v, band.alpha}});
  band.hue = LWWrapIntoRange(LWRadiansToDegrees(lch.c[2]), 0.0, 360.0);
  band.chroma = lch.c[1] / 100.0;
  band.lightness = lch.c[0] / 100.0;
}

ColorRecord luv(const ColorSpectrumBand& b) { return ColorRecord{{b.L, b.u, b.v, 1.0}}; }

}  // namespace

const std::array<double, 256>& LWSharedGammaTable() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    // Indexed by an 8-bit sample, which saves a pow per channel: 128 gives (128 / 255)^2.2, about
    // 0.22.
    for (int i = 0; i < 256; ++i) t[size_t(i)] = std::pow(i / 255.0, 2.2);
    return t;
  }();
  return table;
}

// Chains are indices into one node array rather than pointers, so they survive the array's growth.
// *count is meaningful only when the result is not null.
std::unique_ptr<LWColorHash> LWComputeColorHash(const BitmapImageRep& bitmap, int64_t* count) {
  std::unique_ptr<LWColorHash> hash;
  try {
    hash = std::make_unique<LWColorHash>();
    // 0 is a valid node index, so an empty bucket needs -1.
    hash->buckets.assign(LWColorHash::kBuckets, -1);
  } catch (const std::bad_alloc&) {
    report("\nout of memory allocating hash table");
    return nullptr;
  }
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(bitmap, &o, 0.45454545454545453)) return nullptr;
  if (count) *count = 0;
  const bool rgb = o.samplesPerPixel == 3 || o.samplesPerPixel == 4;
  const bool alpha = o.hasAlpha;
  // Column by column, not row by row: the order in which colours first appear orders the nodes
  // of a bucket, hence the histogram, hence which of two entries tied on a channel the median cut
  // puts in which box. Another walk can give another palette for the same image.
  try {
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      for (int64_t y = 0; y < o.pixelsHigh; ++y) {
        uint8_t p[4];
        LWReadPixelRGBA8(p, x, y, &o);
        // The weight is tested before the lookup, so a fully transparent pixel neither makes a
        // node nor raises *count.
        const uint64_t weight = alpha ? p[3] : 1;
        if (weight == 0) continue;
        const uint8_t r = p[0], g = rgb ? p[1] : p[0], b = rgb ? p[2] : p[0];
        // The sum is at most 255 * 90047 = 22,961,985, which fits 32 bits; (1, 1, 1) gives 90047 %
        // 65536 = 24511. A grey value is its own bucket, so grey images have no collisions.
        const size_t bucket = rgb ? (33023u * r + 30013u * g + 27011u * b) % LWColorHash::kBuckets : r;
        int32_t n = hash->buckets[bucket];
        while (n >= 0) {
          const ColorHashNode& node = hash->nodes[size_t(n)];
          if (node.r == r && (!rgb || (node.g == g && node.b == b))) break;
          n = node.next;
        }
        if (n >= 0) {
          hash->nodes[size_t(n)].count += weight;
          continue;
        }
        // The new node takes the bucket's old head as its next before the line below makes it the
        // head. Reversing the two steps would link the node to itself.
        hash->nodes.push_back(ColorHashNode{r, g, b, 255, weight, hash->buckets[bucket]});
        hash->buckets[bucket] = int32_t(hash->nodes.size() - 1);
        if (count) ++*count;
      }
    }
  } catch (const std::bad_alloc&) {
    report("\nout of memory computing hash table");
    return nullptr;
  }
  if (alpha) {
    // Dividing after the walk lets partial pixels add up: two at alpha 128 give 256 / 255 = 1, but
    // a single one gives 0. Such a colour keeps its node and its place in *count, so later steps
    // must cope with a count of 0.
    for (ColorHashNode& node : hash->nodes) node.count /= 255;  // opaque-pixel equivalents
  }
  return hash;
}

std::vector<ColorHistogramEntry> LWColorHistogramFromHash(const LWColorHash& hash, int64_t count) {
  std::vector<ColorHistogramEntry> h;
  if (count < 1) {
    report("\nzero colors specified for histogram");
    return h;
  }
  try {
    h.reserve(size_t(count));
    for (int32_t head : hash.buckets) {
      // count is a cap as well as the reservation: once it is reached, this test ends every
      // remaining chain at once.
      for (int32_t n = head; n >= 0 && h.size() < size_t(count); n = hash.nodes[size_t(n)].next) {
        const ColorHashNode& node = hash.nodes[size_t(n)];
        h.push_back(ColorHistogramEntry{node.r, node.g, node.b, node.a, node.count});
      }
    }
  } catch (const std::bad_alloc&) {
    report("\nout of memory generating histogram");
    h.clear();
  }
  return h;
}

// If every pixel is fully transparent, the hash has no nodes and *count is 0, so the result is
// empty and callers treat it as a failure.
std::vector<ColorHistogramEntry> LWComputeColorHistogram(const BitmapImageRep* bitmap, int64_t* count) {
  if (!bitmap || !count) return {};
  const std::unique_ptr<LWColorHash> hash = LWComputeColorHash(*bitmap, count);
  if (!hash) return {};
  return LWColorHistogramFromHash(*hash, *count);
}

// The boxes always divide the first entries of the histogram into adjoining runs without overlap.
// Sorting inside one box therefore never disturbs another.
std::vector<ColorHistogramEntry> LWMedianCutColormap(std::vector<ColorHistogramEntry>& histogram, int64_t entries,
                                                     int64_t totalPixels, int64_t paletteSize) {
  // No bitmap has more than 2^24 colours: a larger palette is a malformed request, not a reason to
  // allocate terabytes.
  if (paletteSize < 1 || paletteSize > kMaxPaletteSize || entries < 0 || entries > int64_t(histogram.size())) return {};
  std::vector<MedianCutBox> boxes;
  std::vector<ColorHistogramEntry> map;
  try {
    // A split leaves at least one entry on each side, so there are never more boxes than entries
    // or than palette slots.
    boxes.reserve(size_t(std::min(paletteSize, std::max<int64_t>(entries, 1))));
    map.assign(size_t(paletteSize), ColorHistogramEntry{0, 0, 0, 0, 0});
  } catch (const std::bad_alloc&) {
    report("\nout of memory making colormap");
    return {};
  }
  boxes.push_back(MedianCutBox{0, entries, totalPixels});
  while (int64_t(boxes.size()) < paletteSize) {
    // Boxes are kept largest total first, so the first match is the most populous box that can
    // still be split. A box with one entry has nothing to divide.
    auto box = std::find_if(boxes.begin(), boxes.end(), [](const MedianCutBox& b) { return b.entries >= 2 && b.total > 1; });
    if (box == boxes.end()) break;
    const auto begin = histogram.begin() + box->first, end = begin + box->entries;
    uint8_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (auto e = begin; e != end; ++e) {
      const uint8_t c[3] = {e->r, e->g, e->b};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    }
    // Ranges are weighted by each channel's share of luminance, so the widest raw range need not
    // win: ranges of 100, 40 and 200 weigh about 21.3, 28.6 and 14.4, and green is chosen. On ties
    // red goes before green and green before blue.
    const double rw = 0.212671 * (hi[0] - lo[0]), gw = 0.71516 * (hi[1] - lo[1]), bw = 0.072169 * (hi[2] - lo[2]);
    if (rw >= gw && rw >= bw) std::stable_sort(begin, end, LWCompareRed);
    else if (gw >= bw) std::stable_sort(begin, end, LWCompareGreen);
    else std::stable_sort(begin, end, LWCompareBlue);
    // The lower part takes entries until it holds half the pixels, but always leaves one behind.
    // Counts 5, 1, 1, 1 (total 8) split after the first entry into 5 and 3; counts 1, 1, 6 stop at
    // the second entry, giving 2 and 6.
    const int64_t half = box->total / 2;
    int64_t sum = 0, k = 0;
    for (auto e = begin; e != end;) {
      sum += int64_t(e->count);
      ++k;
      ++e;
      if (sum >= half || k >= box->entries - 1) break;
    }
    // Built before the box is narrowed, because it needs the old entry count and total.
    const MedianCutBox rest{box->first + k, box->entries - k, box->total - sum};
    box->entries = k;
    box->total = sum;
    boxes.push_back(rest);
    std::stable_sort(boxes.begin(), boxes.end(), LWCompareBoxTotals);
  }
  for (size_t j = 0; j < boxes.size(); ++j) {
    const MedianCutBox& box = boxes[j];
    // The box's colour is its count-weighted mean, rounded down: red 10 three times and 13 once
    // gives 43 / 4 = 10. When all its counts are 0 the slot stays black.
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int64_t i = box.first; i < box.first + box.entries; ++i) {
      const ColorHistogramEntry& e = histogram[size_t(i)];
      r += e.r * e.count;
      g += e.g * e.count;
      b += e.b * e.count;
      n += e.count;
    }
    ColorHistogramEntry& out = map[j];
    if (n > 0) {
      out.r = uint8_t(std::min<uint64_t>(r / n, 255));
      out.g = uint8_t(std::min<uint64_t>(g / n, 255));
      out.b = uint8_t(std::min<uint64_t>(b / n, 255));
    }
    // The total is what remains of the caller's totalPixels after the splits, and it can fall
    // below 0 if that was less than the sum of the counts.
    out.count = uint64_t(std::max<int64_t>(box.total, 0));
  }
  // Only the filled slots are sorted; the unused ones stay behind them.
  if (boxes.size() >= 2) std::stable_sort(map.begin(), map.begin() + int64_t(boxes.size()), LWCompareColormapCounts);
  return map;
}

void LWFreeColorSpectrum(ColorSpectrum* spectrum) {
  if (!spectrum) return;
  spectrum->bands.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  spectrum->bands.shrink_to_fit();
  spectrum->count = 0;
}

// Colourfulness outweighs lightness: 100 pixels at chroma 0.4 and lightness 0.6 score 70, while
// 100 grey pixels of the same lightness score 30.
double LWColorSpectrumBandScore(const ColorSpectrumBand& band) {
  return double(band.count) * (band.chroma + 0.5 * band.lightness);
}

bool LWCompareSpectrumBandScores(const ColorSpectrumBand& a, const ColorSpectrumBand& b) {
  return LWColorSpectrumBandScore(a) > LWColorSpectrumBandScore(b);
}

bool LWCompareBoxTotals(const MedianCutBox& a, const MedianCutBox& b) { return a.total > b.total; }
bool LWCompareColormapCounts(const ColorHistogramEntry& a, const ColorHistogramEntry& b) { return a.count > b.count; }
bool LWCompareRed(const ColorHistogramEntry& a, const ColorHistogramEntry& b) { return a.r < b.r; }
bool LWCompareGreen(const ColorHistogramEntry& a, const ColorHistogramEntry& b) { return a.g < b.g; }
bool LWCompareBlue(const ColorHistogramEntry& a, const ColorHistogramEntry& b) { return a.b < b.b; }

// The printed index is the position in the vector. It equals the hue degree only for bands still
// in createColorSpectrum's order.
void LWPrintColorSpectrum(const std::vector<ColorSpectrumBand>& bands) {
  for (size_t i = 0; i < bands.size() && i < size_t(kBands); ++i) {
    const ColorSpectrumBand& b = bands[i];
    if (b.count == 0) continue;
    std::fprintf(stderr, "\nspectrum[%ld] luv:%f,%f,%f H,C,L: %f,%f,%f qty:%lu", long(i), b.L, b.u, b.v, b.hue, b.chroma,
                 b.lightness, static_cast<unsigned long>(b.count));
  }
}

double dominantHue(const BitmapImageRep& bitmap) {
  int64_t count = 0;
  std::vector<ColorHistogramEntry> h = LWComputeColorHistogram(&bitmap, &count);
  if (h.empty()) return -1.0;
  const std::vector<ColorHistogramEntry> map = LWMedianCutColormap(h, count, bitmap.pixelsWide() * bitmap.pixelsHigh(), 8);
  if (map.empty()) return -1.0;
  // The palette is sorted most common first.
  const ColorHistogramEntry& top = map[0];
  return LWRGBToHSL(ColorRecord{{top.r / 255.0, top.g / 255.0, top.b / 255.0, 1.0}}).c[0];
}

// table needs room for *count entries as passed in. With 16 wanted and 5 distinct colours, *count
// becomes 5 and table[0] to table[4] are written.
void fillHSBColorTable(const BitmapImageRep& bitmap, ColorRecord* table, int64_t* count) {
  if (!table || !count) return;
  int64_t colors = 0;
  std::vector<ColorHistogramEntry> h = LWComputeColorHistogram(&bitmap, &colors);
  if (h.empty()) return;
  if (colors < *count) *count = colors;
  const std::vector<ColorHistogramEntry> map =
      LWMedianCutColormap(h, colors, bitmap.pixelsWide() * bitmap.pixelsHigh(), *count);
  for (size_t i = 0; i < map.size(); ++i) {
    const ColorHistogramEntry& e = map[i];
    table[i] = LWRGBToHSB(ColorRecord{{e.r / 255.0, e.g / 255.0, e.b / 255.0, 1.0}});
    table[i].c[3] = double(e.count);
  }
}

ColorSpectrum createColorSpectrum(const BitmapImageRep& bitmap) {
  const std::array<double, 256>& gamma = LWSharedGammaTable();
  int64_t count = 0;
  const std::vector<ColorHistogramEntry> h = LWComputeColorHistogram(&bitmap, &count);
  if (h.empty()) return {};
  ColorSpectrum spectrum;
  try {
    spectrum.bands.assign(kBands, ColorSpectrumBand{});
  } catch (const std::bad_alloc&) {
    report("\nout of memory making color spectrum");
    return {};
  }
  for (const ColorHistogramEntry& e : h) {
    const uint64_t q = e.count;
    if (q == 0) continue;
    const ColorRecord rgb{{gamma[e.r], gamma[e.g], gamma[e.b], e.a / 255.0}};
    const ColorRecord c = LWXYZToLuv(LWLinearSRGBToXYZ(rgb));
    const ColorRecord lch = LWLabToLCh(c);
    const double l = lch.c[0] / 100.0, chroma = lch.c[1] / 100.0;
    const double hue = LWWrapIntoRange(LWRadiansToDegrees(lch.c[2]), 0.0, 360.0);
    // The neutral threshold falls with lightness and turns negative near white, so a colour whose
    // chroma is only rounding is neutral too.
    const double t = l < 0.0 ? 1.0 : 0.01 / (l + 0.01) - 0.01;
    // At l = 0.05 the threshold is about 0.157, so a chroma of 0.1 is neutral; at l = 0.5 it is
    // about 0.0096, and the same chroma counts as a hue.
    const bool neutral = t > chroma || chroma < 1e-6;
    int band = neutral ? kNeutralBand : int(std::floor(hue + 0.5));
    // A hue of 359.6 rounds to 360, which is degree 0 again and must not land in the neutral band.
    if (band == 360 && !neutral) band = 0;
    ColorSpectrumBand& b = spectrum.bands[size_t(band)];
    const uint64_t S = b.count + q;
    // A running mean: a band of 3 pixels at L 50 joined by 1 pixel at L 70 becomes 0.75 * 50 +
    // 0.25 * 70 = 55. b.count must keep its old value until the means are done.
    const float wb = float(b.count) / float(S), wc = float(q) / float(S);
    b.L = wb * b.L + wc * c.c[0];
    b.u = neutral ? 0.0 : wb * b.u + wc * c.c[1];
    b.v = neutral ? 0.0 : wb * b.v + wc * c.c[2];
    b.alpha = 1.0;
    b.count = S;
  }
  for (ColorSpectrumBand& b : spectrum.bands) setPolar(b);
  // Counts the bands, empty ones included, not the colours found.
  spectrum.count = kBands;
  return spectrum;
}

ColorSpectrum createDominantColorsWithCount(const BitmapImageRep& bitmap, int64_t n, double minSaturation,
                                            double /*minLuminosity*/, double deltaE) {
  ColorSpectrum spectrum = createColorSpectrum(bitmap);
  if (spectrum.bands.empty()) return {};
  std::vector<ColorSpectrumBand>& bands = spectrum.bands;
  // Ranking first makes the stronger band of a pair absorb the weaker one.
  std::stable_sort(bands.begin(), bands.end(), LWCompareSpectrumBandScores);

  uint64_t total = 0;
  for (size_t i = 0; i < bands.size(); ++i) {
    ColorSpectrumBand& a = bands[i];
    if (a.count == 0) continue;
    for (size_t j = i + 1; j < bands.size(); ++j) {
      ColorSpectrumBand& b = bands[j];
      if (b.count == 0) continue;
      const bool aNeutral = a.chroma < minSaturation, bNeutral = b.chroma < minSaturation;
      if (aNeutral != bNeutral) continue;
      // Written as a negated "less than" so that a NaN distance also prevents the merge. a moves
      // as it absorbs bands, so later candidates are measured against its new mean.
      if (!aNeutral && !(LWChromaDistance(luv(a), luv(b)) < deltaE)) continue;
      const uint64_t S = a.count + b.count;
      const double wa = double(a.count) / double(S), wb = double(b.count) / double(S);
      a.L = wa * a.L + wb * b.L;
      if (aNeutral) {
        a.u = a.v = 0.0;
        a.hue = a.chroma = 0.0;
        a.lightness = a.L / 100.0;
      } else {
        a.u = wa * a.u + wb * b.u;
        a.v = wa * a.v + wb * b.v;
      }
      a.alpha = 1.0;
      a.count = S;
      if (!aNeutral) setPolar(a);
      // Emptying b keeps its pixels from being merged or added to total a second time.
      b = ColorSpectrumBand{};
    }
    total += a.count;
  }
  if (total > 0) {
    for (ColorSpectrumBand& b : bands) {
      // The share is taken of the full total, which does not shrink as bands go: of 10,000 pixels,
      // a band of 49 is dropped and one of 51 stays.
      if (b.count > 0 && float(b.count) / float(total) < 0.005f) b = ColorSpectrumBand{};
    }
  }
  // Merging and dropping changed the scores, so the order has to be made again.
  std::stable_sort(bands.begin(), bands.end(), LWCompareSpectrumBandScores);
  // A negative n becomes 0, and the upper limit keeps bands[i] below within the vector.
  const size_t k = size_t(std::clamp<int64_t>(n, 0, kBands));
  ColorSpectrum result;
  if (k == 0) return result;
  for (size_t i = 0; i < k && bands[i].count > 0; ++i) result.bands.push_back(bands[i]);
  result.count = result.bands.size();
  return result;
}
