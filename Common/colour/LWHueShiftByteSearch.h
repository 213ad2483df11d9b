// The 8-bit sample of a linear value as the shift writes it, found among the thresholds where
// each byte begins (HueShiftByteThresholds) rather than by a pow.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "LWColorMath.h"
#include "LWColorPacking.h"
#include "LWHueShiftWorkers.h"

namespace lw_hueshift {


// A channel's byte the plain way.
inline uint8_t byteByPow(double v, double gamma) {
  double x = std::pow(v, gamma);
  LWClampInPlace(&x, 0.0, 1.0);
  return uint8_t(lw_detail::roundToScale(x, 255.0));
}

inline uint64_t bitsOf(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return u;
}
inline double valueOfBits(uint64_t u) {
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

inline uint8_t byteOf(double v, const HueShiftByteThresholds& t) {
  if (!(v >= 0.0) || t.window == 0.0) return byteByPow(v, t.gamma);
  // The last start at or below v (the starts ascend).
  unsigned b = 0;
  const uint64_t k = (bitsOf(v) >> HueShiftByteThresholds::kKeyShift) - t.guessKey0;  // wraps below the keys
  if (k < t.guessKeys) {
    b = t.firstByte[k];
    while (b < 255 && t.start[b + 1] <= v) ++b;
  } else if (v >= t.start[1]) {
    for (unsigned step = 128; step > 0; step >>= 1)
      if (t.start[b + step] <= v) b += step;
  }
  if ((b > 0 && v < t.start[b] * (1.0 + t.window)) || (b < 255 && v >= t.start[b + 1] * (1.0 - t.window)))
    return byteByPow(v, t.gamma);
  return uint8_t(b);
}


// byteOf, or false when v lies so near where a byte begins that a value a few ulps away might
// get the next one: the caller then takes the exact way.
inline bool byteOfSure(double v, const HueShiftByteThresholds& t, uint8_t* out) {
  if (!(v >= 0.0) || t.guessKeys == 0) return false;
  unsigned b = 0;
  const uint64_t k = (bitsOf(v) >> HueShiftByteThresholds::kKeyShift) - t.guessKey0;
  if (k < t.guessKeys) {
    b = t.firstByte[k];
    while (b < 255 && t.start[b + 1] <= v) ++b;
  } else if (v >= t.start[1]) {
    for (unsigned step = 128; step > 0; step >>= 1)
      if (t.start[b + step] <= v) b += step;
  }
  constexpr double kRelative = 1e-9, kAbsolute = 1e-12;
  if (b > 0 && v < t.start[b] * (1.0 + kRelative) + kAbsolute) return false;
  if (b < 255 && v >= t.start[b + 1] * (1.0 - kRelative) - kAbsolute) return false;
  *out = uint8_t(b);
  return true;
}

}  // namespace lw_hueshift
