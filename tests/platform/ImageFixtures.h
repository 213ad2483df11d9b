// Small synthetic bitmaps and ICC profiles for the image file tests, plus sample access
// by logical channel whatever the layout.
#pragma once

#include "BitmapImageRep.h"
#include "ColorSpace.h"

#include <lcms2.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fixtures {

// Copies the arguments unchecked, so a test can also describe a layout that no bitmap could have.
inline BitmapImageRep::Layout layout(int64_t w, int64_t h, int64_t bps, int64_t spp, bool alpha, uint64_t format = 0,
                                     bool planar = false, int64_t row = 0) {
  BitmapImageRep::Layout l;
  l.pixelsWide = w; l.pixelsHigh = h; l.bitsPerSample = bps; l.samplesPerPixel = spp;
  l.hasAlpha = alpha; l.bitmapFormat = format; l.isPlanar = planar; l.bytesPerRow = row;
  return l;
}

// Address of logical sample s (colour 0.., alpha last) of pixel (x, y).
inline uint8_t* sampleAddress(const BitmapImageRep& rep, int64_t x, int64_t y, int64_t s) {
  const int64_t spp = rep.samplesPerPixel();
  int64_t physical = s;
  // With alpha first, logical RGBA 0, 1, 2, 3 maps to physical 1, 2, 3, 0: alpha moves to the
  // front and each colour shifts up by one.
  if (rep.hasAlpha() && (rep.bitmapFormat() & BitmapImageRep::AlphaFirst)) physical = (s == spp - 1) ? 0 : s + 1;
  const int64_t bytes = rep.bitsPerSample() / 8;
  uint8_t* planes[5];
  rep.getBitmapDataPlanes(planes);
  // A plane holds one sample per pixel, so x advances by one sample here, but by a whole pixel in
  // the interleaved case below. There, 16-bit RGBA with x = 2 and physical 1 lies (2 * 4 + 1) * 2
  // = 18 bytes into the row.
  if (rep.isPlanar()) return planes[physical] + y * rep.bytesPerRow() + x * bytes;
  return planes[0] + y * rep.bytesPerRow() + (x * spp + physical) * bytes;
}

inline uint32_t sample(const BitmapImageRep& rep, int64_t x, int64_t y, int64_t s) {
  const uint8_t* p = sampleAddress(rep, x, y, s);
  if (rep.bitsPerSample() == 8) return *p;
  uint16_t v;
  // Any depth other than 8 is read as 16 bits in native byte order; memcpy avoids an unaligned
  // access.
  std::memcpy(&v, p, 2);
  return v;
}

inline void setSample(BitmapImageRep& rep, int64_t x, int64_t y, int64_t s, uint32_t v) {
  uint8_t* p = sampleAddress(rep, x, y, s);
  if (rep.bitsPerSample() == 8) {
    *p = uint8_t(v);
  } else {
    // Narrowing keeps the low bits, so callers must bring v into range first: 65536 would be
    // stored as 0.
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
  }
}

// An RGB profile other than sRGB (Adobe RGB primaries, D65, gamma 2.2), so a kept profile is recognisable.
inline std::shared_ptr<const ColorSpace> adobeLikeSpace() {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {g, g, g};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  // The three channels share this one curve, so it is freed once; the profile keeps its own copy.
  cmsFreeToneCurve(g);
  cmsUInt32Number n = 0;
  // With no buffer the call only reports the size needed, which the second call then fills.
  cmsSaveProfileToMem(p, nullptr, &n);
  std::vector<uint8_t> bytes(n);
  cmsSaveProfileToMem(p, bytes.data(), &n);
  cmsCloseProfile(p);
  return ColorSpace::fromICC(bytes);
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that can't be opened gives an empty vector, not an error.
inline std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fixtures
