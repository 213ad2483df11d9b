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

// Which entry a colour has, for the table of a 16-bit image whose pixels all have one alpha:
// such a table keeps no index of every pixel (the shift of a 16-bit image doesn't read one).
// One bit for each red, green and blue (most significant bytes), in groups of 32, each with the
// number of colours before it; that number is where the colour's entry is found.
struct LChColorLookup {
  static constexpr uint32_t kGroups = uint32_t(1) << 19;
  const uint32_t* groups = nullptr;   // kGroups pairs: the group's 32 bits, the colours before it
  const uint32_t* entries = nullptr;  // the entry of each colour present, in the order of the bits
  uint32_t none = 0;                  // the answer for a colour the table doesn't hold: the entry count
  uint8_t alpha = 255;                // every pixel's (most significant byte)

  // The colours' order: the low 4 bits of blue, green, red, then the high 4 bits, the order the
  // builder groups them in, so that a colour's place among those present is the number of its run.
  static uint32_t bitOf(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t low = (r & 0xFu) | (g & 0xFu) << 4 | (b & 0xFu) << 8;
    return low << 12 | r >> 4 | (g >> 4) << 4 | (b >> 4) << 8;
  }
  static uint32_t bitCount(uint32_t v) {  // no call into the runtime without a popcount instruction
    v -= (v >> 1) & 0x55555555u;
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
  }
  uint32_t entryOfColor(uint32_t r, uint32_t g, uint32_t b) const {
    const uint32_t i = bitOf(r, g, b);
    const uint32_t* group = groups + 2 * (i >> 5);
    const uint32_t bit = uint32_t(1) << (i & 31);
    return group[0] & bit ? entries[group[1] + bitCount(group[0] & (bit - 1))] : none;
  }
  explicit operator bool() const { return groups != nullptr; }
};

// An immutable table: copies share the same arrays, which live as long as any copy does.
struct LChColorTable {
  int64_t colorSpaceModel = 0;
  uint64_t count = 0;
  const color_table_lch_entry_info* colors = nullptr;  // count entries, sorted by hue, lightness, chroma
  const uint32_t* locations = nullptr;  // one byte offset (y * bytesPerRow + x * bytesPerPixel) per pixel
  uint64_t locationCount = 0;
  // Derived, so that a pass in pixel order can find each pixel's entry: the index in colors of
  // pixel y * pixelsWide + x (locationCount of them). Null for an interleaved 16-bit image whose
  // pixels have one alpha: then colorLookup finds the entry from the pixel's own samples.
  // LWColorTableEntryOfPixel uses whichever the table has.
  const uint32_t* entryOfPixel = nullptr;
  LChColorLookup colorLookup;
  LChColorTableStatus status = LChColorTableStatus::Empty;
  std::string error;  // set when status is neither Empty nor Built

  struct Storage {
    LWLargeBuffer<color_table_lch_entry_info> colors;
    LWLargeBuffer<uint32_t> locations;
    LWLargeBuffer<uint32_t> entryOfPixel;
    LWLargeBuffer<uint32_t> lookupGroups;
    LWLargeBuffer<uint32_t> lookupEntries;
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

// The entry of pixel (x, y) of the table's image, described by o (as when the table was built):
// count for a pixel or colour the table doesn't hold, or when it has neither index nor lookup.
struct PixelManipulationOffsets;
uint64_t LWColorTableEntryOfPixel(const LChColorTable& table, const PixelManipulationOffsets& o, int64_t x, int64_t y);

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
