// A bitmap's colours summarised: a hash of its distinct colours, a histogram, a median-cut
// palette, a 361-band hue spectrum in CIE Luv, the dominant hue and dominant colours.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "BitmapImageRep.h"
#include "LWColorRecords.h"

// One distinct colour of the hash; a is always 255.
struct ColorHashNode {
  uint8_t r, g, b, a;
  uint64_t count;
  int32_t next;  // the next node of the bucket (newest first), -1 at the end
};

// 65,536 buckets of singly linked nodes, held in one array.
struct LWColorHash {
  static constexpr size_t kBuckets = 65536;
  std::vector<int32_t> buckets;  // first node of each bucket, -1 when empty
  std::vector<ColorHashNode> nodes;
};

// A histogram entry, and a palette (colormap) entry, whose a is then 0.
struct ColorHistogramEntry {
  uint8_t r, g, b, a;
  uint64_t count;
};

// A run of consecutive histogram entries.
struct MedianCutBox {
  int64_t first;
  int64_t entries;
  int64_t total;
};

struct ColorSpectrumBand {
  double L, u, v, alpha;  // mean Luv; alpha 1 once the band has a colour
  uint64_t count;
  double hue;        // degrees
  double chroma;     // C / 100
  double lightness;  // L / 100
};

struct ColorSpectrum {
  uint64_t count = 0;
  std::vector<ColorSpectrumBand> bands;
};

// pow(i / 255, 2.2) for i = 0..255: built once, on first use, from any thread; lives for the process.
const std::array<double, 256>& LWSharedGammaTable();

// The distinct colours of an 8-bit reading of the bitmap with their pixel counts (alpha-weighted and
// divided by 255 when it has alpha; fully transparent pixels are left out). nullptr when the bitmap
// cannot be read or memory runs out (a message on standard error). *count gets the number of colours.
std::unique_ptr<LWColorHash> LWComputeColorHash(const BitmapImageRep& bitmap, int64_t* count);
// The hash as count entries, bucket by bucket; empty (with a message) when count < 1 or memory runs out.
std::vector<ColorHistogramEntry> LWColorHistogramFromHash(const LWColorHash& hash, int64_t count);
// Hash and histogram in one; empty when either argument is null or a step fails.
std::vector<ColorHistogramEntry> LWComputeColorHistogram(const BitmapImageRep* bitmap, int64_t* count);

// A palette of paletteSize entries from boxes split at the pixel-weighted median of their widest
// luminance-weighted channel, most common first; unused entries are black with count 0. Reorders the
// histogram's entries. Empty for a palette size below 1 or above 2^24, or fewer entries than stated.
std::vector<ColorHistogramEntry> LWMedianCutColormap(std::vector<ColorHistogramEntry>& histogram, int64_t entries,
                                                     int64_t totalPixels, int64_t paletteSize);

void LWFreeColorSpectrum(ColorSpectrum* spectrum);
// count x (chroma + 0.5 lightness).
double LWColorSpectrumBandScore(const ColorSpectrumBand& band);
// Strict weak orders for std::sort and friends: true when a goes before b.
bool LWCompareSpectrumBandScores(const ColorSpectrumBand& a, const ColorSpectrumBand& b);  // higher score first
bool LWCompareBoxTotals(const MedianCutBox& a, const MedianCutBox& b);                      // larger first
bool LWCompareColormapCounts(const ColorHistogramEntry& a, const ColorHistogramEntry& b);   // larger first
bool LWCompareRed(const ColorHistogramEntry& a, const ColorHistogramEntry& b);
bool LWCompareGreen(const ColorHistogramEntry& a, const ColorHistogramEntry& b);
bool LWCompareBlue(const ColorHistogramEntry& a, const ColorHistogramEntry& b);
// Every band with pixels, to standard error.
void LWPrintColorSpectrum(const std::vector<ColorSpectrumBand>& bands);

// The HSL hue (fraction of a turn) of the most common colour of the 8-colour palette; -1 when the
// histogram or palette cannot be made.
double dominantHue(const BitmapImageRep& bitmap);
// Palette colours as (hue, saturation, brightness, pixel count); *count (wanted on entry) is lowered to
// the number of distinct colours. Nothing changes when the histogram cannot be made.
void fillHSBColorTable(const BitmapImageRep& bitmap, ColorRecord* table, int64_t* count);
// 361 bands: one per whole degree of Luv hue and the last for neutral colours; {0, empty} on failure.
ColorSpectrum createColorSpectrum(const BitmapImageRep& bitmap);
// At most min(n, 361) dominant colours, most important first: neighbouring bands merged when both are
// neutral (chroma below minSaturation) or their u-v distance is below deltaE, then bands under half a
// percent of the pixels dropped. minLuminosity takes no part.
ColorSpectrum createDominantColorsWithCount(const BitmapImageRep& bitmap, int64_t n, double minSaturation,
                                            double minLuminosity, double deltaE);
