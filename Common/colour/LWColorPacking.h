// Packing colours into 8- and 16-bit samples and back. NaN gives 0 and every
// component is clamped before it becomes an integer.
#pragma once

#include <cstdint>

#include "LWColorRecords.h"

namespace lw_detail {
// trunc(c * scale + 0.5), clamped to [0, scale]; NaN gives 0.
inline uint32_t roundToScale(double c, double scale) {
  const double x = c * scale + 0.5;
  if (!(x >= 1.0)) return 0;
  return x >= scale ? uint32_t(scale) : uint32_t(x);
}
}  // namespace lw_detail

// Round half up.
inline void LWRGBAToBytes(const double c[4], uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(lw_detail::roundToScale(c[i], 255.0));
}
inline void LWRGBAToShorts(const double c[4], uint16_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = uint16_t(lw_detail::roundToScale(c[i], 65535.0));
}
// a may be null and is then skipped.
inline void LWRGBAToBytesSeparate(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, ColorRecord c) {
  *r = uint8_t(lw_detail::roundToScale(c.c[0], 255.0));
  *g = uint8_t(lw_detail::roundToScale(c.c[1], 255.0));
  *b = uint8_t(lw_detail::roundToScale(c.c[2], 255.0));
  if (a) *a = uint8_t(lw_detail::roundToScale(c.c[3], 255.0));
}
inline void LWRGBAToShortsSeparate(uint16_t* r, uint16_t* g, uint16_t* b, uint16_t* a, ColorRecord c) {
  *r = uint16_t(lw_detail::roundToScale(c.c[0], 65535.0));
  *g = uint16_t(lw_detail::roundToScale(c.c[1], 65535.0));
  *b = uint16_t(lw_detail::roundToScale(c.c[2], 65535.0));
  if (a) *a = uint16_t(lw_detail::roundToScale(c.c[3], 65535.0));
}

inline void LWUInt8ArrayToDoubles(const uint8_t in[4], double out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = in[i] / 255.0;
}
inline void LWUInt16ArrayToDoubles(const uint16_t in[4], double out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = in[i] / 65535.0;
}
inline void LWBytesToRGBA(int r, int g, int b, int a, double out[4]) {
  out[0] = r / 255.0;
  out[1] = g / 255.0;
  out[2] = b / 255.0;
  out[3] = a / 255.0;
}
inline void LWShortsToRGBA(int r, int g, int b, int a, double out[4]) {
  out[0] = r / 65535.0;
  out[1] = g / 65535.0;
  out[2] = b / 65535.0;
  out[3] = a / 65535.0;
}
inline ColorRecord LWMakeRGBAFromBytes(int r, int g, int b, int a) {
  return ColorRecord{{r / 255.0, g / 255.0, b / 255.0, a / 255.0}};
}
inline ColorRecord LWMakeRGBAFromShorts(int r, int g, int b, int a) {
  return ColorRecord{{r / 65535.0, g / 65535.0, b / 65535.0, a / 65535.0}};
}
// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
inline ColorRecord LWMakeRGBAFromPackedBytes(uint32_t w) {
  return ColorRecord{{(w & 0xffu) / 255.0, ((w >> 8) & 0xffu) / 255.0, ((w >> 16) & 0xffu) / 255.0,
                      ((w >> 24) & 0xffu) / 255.0}};
}
// Same layout; each component in 256 equal bins of [0, 1] (not round half up).
inline uint32_t LWPackRGBAToUInt32(ColorRecord c) {
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) {
    const double x = c.c[i] * 255.99999999999997;
    const uint32_t v = x > 0.0 ? (x >= 255.0 ? 255u : uint32_t(x)) : 0u;
    w |= v << (8 * i);
  }
  return w;
}
