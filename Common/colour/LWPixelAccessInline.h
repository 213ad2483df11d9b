// Inline bodies of the per-pixel readers and writers: the hue-shift workers call them once
// per pixel, so they must not cost a call each. Included by BitmapImageRep+PixelAccess.h only.
#pragma once

#include "LWColorPacking.h"
#include "LWTransferCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lw_pixel {

// The sample offset is added apart from the row and column steps, so one formula serves
// interleaved and planar layouts. Nothing is checked here: x and y must lie inside the bitmap.
inline const uint8_t* pixelAt(const PixelManipulationOffsets* o, uint64_t offset, int64_t x, int64_t y) {
  return o->bitmapData + offset + y * o->bytesPerRow + x * o->bytesPerPixel;
}

inline uint16_t load16(const uint8_t* p) {
  // A sample may start at an odd address, where reading through a uint16_t pointer would be
  // undefined; memcpy has no such demand. The value is taken in the machine's own byte order.
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// One sample as an 8-bit value: 16-bit samples by their most significant byte.
inline uint8_t sample8(const PixelManipulationOffsets* o, uint64_t offset, int64_t x, int64_t y) {
  const uint8_t* p = pixelAt(o, offset, x, y);
  // The low byte is cut off, not rounded: 0x12FF gives 0x12.
  return o->bitsPerSample == 16 ? uint8_t(load16(p) >> 8) : *p;
}

// NaN becomes 0; everything else is kept within [0, 1], so a value just over 1 cannot wrap.
inline ColorRecord clampedForWriting(const ColorRecord& c) {
  ColorRecord r = c;
  // NaN needs its own test because std::clamp would hand it back unchanged, and converting it to
  // an integer is undefined.
  for (double& v : r.c) v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
  return r;
}

}  // namespace lw_pixel

inline void LWReadPixelRGBA8(uint8_t out[4], int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  out[0] = lw_pixel::sample8(o, o->redOffset, x, y);
  out[1] = lw_pixel::sample8(o, o->greenOffset, x, y);
  out[2] = lw_pixel::sample8(o, o->blueOffset, x, y);
  // Without alpha the offset is never used, and the pixel counts as opaque.
  out[3] = o->hasAlpha ? lw_pixel::sample8(o, o->alphaOffset, x, y) : 255;
}

inline void LWReadPixelRGBA16(uint16_t out[4], int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  if (o->bitsPerSample == 16) {
    out[0] = lw_pixel::load16(lw_pixel::pixelAt(o, o->redOffset, x, y));
    out[1] = lw_pixel::load16(lw_pixel::pixelAt(o, o->greenOffset, x, y));
    out[2] = lw_pixel::load16(lw_pixel::pixelAt(o, o->blueOffset, x, y));
    out[3] = o->hasAlpha ? lw_pixel::load16(lw_pixel::pixelAt(o, o->alphaOffset, x, y)) : 65535;
  } else {
    // Shifted, not scaled by 257: the same 16-bit value the original's 8-bit path gives.
    out[0] = uint16_t(*lw_pixel::pixelAt(o, o->redOffset, x, y) << 8);
    out[1] = uint16_t(*lw_pixel::pixelAt(o, o->greenOffset, x, y) << 8);
    out[2] = uint16_t(*lw_pixel::pixelAt(o, o->blueOffset, x, y) << 8);
    // A stored alpha of 255 becomes 65280 here, while a bitmap without alpha reports 65535.
    out[3] = o->hasAlpha ? uint16_t(*lw_pixel::pixelAt(o, o->alphaOffset, x, y) << 8) : 65535;
  }
}

// Gives the samples as stored: still gamma-encoded and, where the bitmap says so, premultiplied.
// LWReadPixelLinear undoes both.
inline void LWReadPixelComponents(ColorRecord* out, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  if (o->bitsPerSample == 16) {
    *out = LWMakeRGBAFromShorts(lw_pixel::load16(lw_pixel::pixelAt(o, o->redOffset, x, y)), lw_pixel::load16(lw_pixel::pixelAt(o, o->greenOffset, x, y)),
                                lw_pixel::load16(lw_pixel::pixelAt(o, o->blueOffset, x, y)),
                                o->hasAlpha ? lw_pixel::load16(lw_pixel::pixelAt(o, o->alphaOffset, x, y)) : 65535);
  } else {
    *out = LWMakeRGBAFromBytes(*lw_pixel::pixelAt(o, o->redOffset, x, y), *lw_pixel::pixelAt(o, o->greenOffset, x, y),
                               *lw_pixel::pixelAt(o, o->blueOffset, x, y), o->hasAlpha ? *lw_pixel::pixelAt(o, o->alphaOffset, x, y) : 255);
  }
}

inline void LWReadPixelLinear(ColorRecord* out, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  LWReadPixelComponents(out, x, y, o);
  // This must precede the decoding: alpha was multiplied into the encoded values, and the curve is
  // not linear, so swapping the two steps would change the colour.
  if (o->hasAlpha && o->alphaPremultiplied) LWUnpremultiplyRGBA(out);
  LWPowInverseGammaRGB(out, o->gamma);
}

inline void LWWritePixelComponents(ColorRecord* c, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  // Clamping works on a copy, so the caller's record keeps its out-of-range values.
  const ColorRecord v = lw_pixel::clampedForWriting(*c);
  uint8_t* base = o->bitmapData + y * o->bytesPerRow + x * o->bytesPerPixel;
  if (o->bitsPerSample == 16) {
    uint16_t r, g, b, a;
    LWRGBAToShortsSeparate(&r, &g, &b, &a, v);
    lw_pixel::store16(base + o->redOffset, r);
    lw_pixel::store16(base + o->greenOffset, g);
    lw_pixel::store16(base + o->blueOffset, b);
    // Alpha is converted along with the colours but dropped when the bitmap has none, so no byte
    // outside the colour samples is touched.
    if (o->hasAlpha) lw_pixel::store16(base + o->alphaOffset, a);
  } else {
    uint8_t r, g, b, a;
    LWRGBAToBytesSeparate(&r, &g, &b, &a, v);
    base[o->redOffset] = r;
    base[o->greenOffset] = g;
    base[o->blueOffset] = b;
    if (o->hasAlpha) base[o->alphaOffset] = a;
  }
}

// Mirrors LWReadPixelLinear in reverse order: encode, then premultiply. Both steps work in place,
// so afterwards *c no longer holds linear values, and writing the same record again would encode
// it twice.
inline void LWWritePixelLinear(ColorRecord* c, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  LWPowGammaRGB(c, o->gamma);
  if (o->hasAlpha && o->alphaPremultiplied) LWPremultiplyRGBA(c);
  LWWritePixelComponents(c, x, y, o);
}

inline void LWCopyPixel(int64_t x, int64_t y, const PixelManipulationOffsets* src, const PixelManipulationOffsets* dst) {
  // When either side lacks alpha, only three samples are copied and the destination's alpha, if it
  // has one, keeps its old value.
  const bool alpha = src->hasAlpha && dst->hasAlpha;
  const uint64_t s[4] = {src->redOffset, src->greenOffset, src->blueOffset, src->alphaOffset};
  const uint64_t d[4] = {dst->redOffset, dst->greenOffset, dst->blueOffset, dst->alphaOffset};
  uint8_t* to = dst->bitmapData + y * dst->bytesPerRow + x * dst->bytesPerPixel;
  for (int i = 0; i < (alpha ? 4 : 3); ++i) {
    const uint8_t* from = lw_pixel::pixelAt(src, s[i], x, y);
    // Samples move as stored, with no gamma or premultiplication step, so both bitmaps must agree
    // on those for the colour to stay the same.
    if (src->bitsPerSample == dst->bitsPerSample) {
      std::memcpy(to + d[i], from, size_t(src->bitsPerSample / 8));
    } else if (dst->bitsPerSample == 16) {  // depths differ: never copy more bytes than a sample holds
      lw_pixel::store16(to + d[i], uint16_t(*from << 8));
    } else {
      // The reverse of the widening above: 0xAB becomes 0xAB00 and comes back as 0xAB.
      to[d[i]] = uint8_t(lw_pixel::load16(from) >> 8);
    }
  }
}
