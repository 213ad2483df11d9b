// Small bitmaps for tests: layouts from their few fields, bitmaps filled pixel by pixel, and
// sample access by logical channel (colours first, alpha last) whatever the layout.
#pragma once

#include "BitmapImageRep.h"
#include "ColorSpace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace test_bitmaps {

// w x h pixels; a row of 0 is the tightest stride.
inline BitmapImageRep::Layout layout(int64_t w, int64_t h, int64_t bps, int64_t spp, bool alpha, uint64_t format = 0,
                                     bool planar = false, int64_t row = 0) {
  BitmapImageRep::Layout l;
  l.pixelsWide = w; l.pixelsHigh = h; l.bitsPerSample = bps; l.samplesPerPixel = spp;
  l.hasAlpha = alpha; l.bitmapFormat = format; l.isPlanar = planar; l.bytesPerRow = row;
  return l;
}

// A zero-filled interleaved sRGB bitmap.
inline std::shared_ptr<BitmapImageRep> bitmap(int64_t w, int64_t h, int64_t bps, int64_t spp, bool alpha,
                                              uint64_t format = 0, int64_t row = 0) {
  return BitmapImageRep::create(layout(w, h, bps, spp, alpha, format, false, row), nullptr);
}

// An 8-bit bitmap of 1 or 2 (grey, in the generic grey space) or 3 or 4 (RGB, sRGB) samples,
// straight alpha with 2 or 4, whose pixel bytes fill(x, y, pixel) sets.
template <typename Fill>
std::shared_ptr<BitmapImageRep> filledBitmap(int64_t w, int64_t h, int64_t spp, Fill fill) {
  const bool alpha = spp == 4 || spp == 2;
  auto rep = BitmapImageRep::create(
      layout(w, h, 8, spp, alpha, alpha ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : 0),
      spp < 3 ? ColorSpace::genericGray() : nullptr);
  if (!rep) {
    ADD_FAILURE() << "no " << w << " x " << h << " bitmap of " << spp << " samples";
    return rep;
  }
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) fill(x, y, rep->bitmapData() + y * rep->bytesPerRow() + x * spp);
  }
  return rep;
}

// Address of logical sample s (colour 0.., alpha last) of pixel (x, y).
inline uint8_t* sampleAddress(const BitmapImageRep& rep, int64_t x, int64_t y, int64_t s) {
  const int64_t spp = rep.samplesPerPixel();
  int64_t physical = s;
  if (rep.hasAlpha() && (rep.bitmapFormat() & BitmapImageRep::AlphaFirst)) physical = (s == spp - 1) ? 0 : s + 1;
  const int64_t bytes = rep.bitsPerSample() / 8;
  uint8_t* planes[5];
  rep.getBitmapDataPlanes(planes);
  if (rep.isPlanar()) return planes[physical] + y * rep.bytesPerRow() + x * bytes;
  return planes[0] + y * rep.bytesPerRow() + (x * spp + physical) * bytes;
}

inline uint32_t sample(const BitmapImageRep& rep, int64_t x, int64_t y, int64_t s) {
  const uint8_t* p = sampleAddress(rep, x, y, s);
  if (rep.bitsPerSample() == 8) return *p;
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void setSample(BitmapImageRep& rep, int64_t x, int64_t y, int64_t s, uint32_t v) {
  uint8_t* p = sampleAddress(rep, x, y, s);
  if (rep.bitsPerSample() == 8) {
    *p = uint8_t(v);
  } else {
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
  }
}

// Same size, layout and alpha, and the same bytes in every row (the padding at the rows' ends apart).
inline bool samePixelBytes(const BitmapImageRep& a, const BitmapImageRep& b) {
  if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh() || a.bitsPerSample() != b.bitsPerSample() ||
      a.samplesPerPixel() != b.samplesPerPixel() || a.hasAlpha() != b.hasAlpha() ||
      a.alphaPremultiplied() != b.alphaPremultiplied())
    return false;
  const int64_t rowBytes = a.pixelsWide() * a.samplesPerPixel() * a.bitsPerSample() / 8;
  for (int64_t y = 0; y < a.pixelsHigh(); ++y)
    if (std::memcmp(a.bitmapData() + y * a.bytesPerRow(), b.bitmapData() + y * b.bytesPerRow(), size_t(rowBytes)))
      return false;
  return true;
}

}  // namespace test_bitmaps
