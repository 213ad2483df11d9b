// The colour table (every distinct colour of an image, converted into a colour model, with
// the pixels that use it) and its summary by hue, the 361-band spectrum.
#pragma once

#include "LWLargeBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One distinct colour. Models 0, 1 (LCh): hue (radians), chroma, lightness 0..100, alpha, 0.
// Model 2 (HCL): hue (turns), chroma, luma, alpha, saturation. Model 3 (HSB): hue (turns),
// saturation, brightness, alpha, 0. Model 4 (HSL): hue (turns), saturation, lightness, alpha, 0.
struct color_table_lch_entry_info {
  float components[5];
  uint32_t firstLocation;  // index of the colour's first pixel in LChColorTable::locations
  uint32_t locationCount;  // number of pixels of this colour
};

// The (key, location) pair sorted while a table is built: the key is red, green, blue,
// alpha bytes in that order (red the first byte in memory).
struct color_table_pixel_key {
  uint32_t key;
  uint32_t location;
};

enum class LChColorTableStatus : int {
  Empty = 0,          // no table asked for yet, or freed
  Built = 1,          // built; count may be 0 only for a bitmap without pixels
  NotDescribable = 2, // not a grey or RGB bitmap of 8 or 16 bits
  TooLarge = 3,       // pixel data past the 32-bit locations, or too many pixels
  OutOfMemory = 4,
};

struct LChSpectrumBand;

// An immutable table: copies share the same arrays, which live as long as any copy does.
struct LChColorTable {
  int64_t colorSpaceModel = 0;
  uint64_t count = 0;
  const color_table_lch_entry_info* colors = nullptr;  // count entries, sorted by hue, lightness, chroma
  const uint32_t* locations = nullptr;  // one byte offset (y * bytesPerRow + x * bytesPerPixel) per pixel
  uint64_t locationCount = 0;
  // Derived: the index in colors of pixel y * pixelsWide + x (locationCount of them), so that a
  // pass in pixel order can find each pixel's entry; null when it could not be had.
  const uint32_t* entryOfPixel = nullptr;
  LChColorTableStatus status = LChColorTableStatus::Empty;
  std::string error;  // set when status is neither Empty nor Built

  struct Storage {
    LWLargeBuffer<color_table_lch_entry_info> colors;
    LWLargeBuffer<uint32_t> locations;
    LWLargeBuffer<uint32_t> entryOfPixel;
    // The spectrum of the colors as built (count entries in model), when the builder made it.
    std::shared_ptr<const std::vector<LChSpectrumBand>> spectrum;
    uint64_t count = 0;
    int64_t model = 0;
  };
  std::shared_ptr<const Storage> storage;

  bool built() const { return status == LChColorTableStatus::Built; }
};

// Band b (0..359): colours whose hue rounds to b degrees; band 360: neutral colours (chroma below 0.01).
struct LChSpectrumBand {
  uint64_t pixelCount;
  float hueMin, hueMax, hueMean;  // radians
  float chromaMin, chromaMax, chromaMean;
  float lightnessMin, lightnessMax, lightnessMean;
  float alphaMin, alphaMax, alphaMean;
};

inline constexpr uint64_t kLChSpectrumBandCount = 361;

// An immutable spectrum: copies share the bands.
struct LChSpectrum {
  uint64_t count = 0;  // 361, or 0 when the bands could not be allocated
  const LChSpectrumBand* bands = nullptr;
  std::shared_ptr<const std::vector<LChSpectrumBand>> storage;
};

// Release the arrays (this copy's share of them) and leave an empty record; harmless twice.
void LWFreeLChColorTable(LChColorTable* table);
void LWFreeLChSpectrum(LChSpectrum* spectrum);

// qsort-style comparators. Entries: component 0, then 2, then 1, ascending; NaN sorts after every
// number and equal to another NaN, so the order stays strict and weak.
int LWCompareColorTableEntries(const void* a, const void* b);
// Pairs: key, then location, both unsigned, ascending.
int LWComparePixelKeys(const void* a, const void* b);
// 1 when the two pairs' keys differ.
int LWPixelKeysDiffer(const void* a, const void* b);
