// Pixel access: the layout description, per-pixel readers and writers, and the read-out of
// one pixel in every colour form.
#include "BitmapImageRep+PixelAccess.h"

#include "LWCIEConversions.h"
#include "LWColorPacking.h"
#include "LWColorSpaceMatrices.h"
#include "LWDeviceColorModels.h"
#include "LWMatrix3x3.h"
#include "LWTransferCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline const uint8_t* at(const PixelManipulationOffsets* o, uint64_t offset, int64_t x, int64_t y) {
  return o->bitmapData + offset + y * o->bytesPerRow + x * o->bytesPerPixel;
}

inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// One sample as an 8-bit value: 16-bit samples by their most significant byte.
inline uint8_t sample8(const PixelManipulationOffsets* o, uint64_t offset, int64_t x, int64_t y) {
  const uint8_t* p = at(o, offset, x, y);
  return o->bitsPerSample == 16 ? uint8_t(load16(p) >> 8) : *p;
}

// NaN becomes 0; everything else is kept within [0, 1], so a value just over 1 cannot wrap.
inline ColorRecord clampedForWriting(const ColorRecord& c) {
  ColorRecord r = c;
  for (double& v : r.c) v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
  return r;
}

}  // namespace

bool initializePixelManipulationOffsets(const BitmapImageRep& rep, PixelManipulationOffsets* o, double gamma) {
  *o = PixelManipulationOffsets{};
  o->rep = &rep;
  o->colorSpace = rep.colorSpace();
  o->repColorSpaceModel = o->colorSpace ? int64_t(o->colorSpace->model()) : int64_t(ColorSpace::Model::Other);
  o->pixelsWide = rep.pixelsWide();
  o->pixelsHigh = rep.pixelsHigh();
  o->bitsPerSample = rep.bitsPerSample();
  o->samplesPerPixel = rep.samplesPerPixel();
  o->bytesPerRow = rep.bytesPerRow();
  o->bitsPerPixel = rep.bitsPerPixel();
  o->bytesPerPixel = o->bitsPerPixel / 8;
  o->hasAlpha = rep.hasAlpha();
  o->bitmapFormat = rep.bitmapFormat();
  o->alphaPremultiplied = o->hasAlpha && !(o->bitmapFormat & BitmapImageRep::AlphaNonpremultiplied);
  o->isPlanar = rep.isPlanar();
  o->numberOfPlanes = rep.numberOfPlanes();
  o->bitmapData = const_cast<uint8_t*>(rep.bitmapData());
  rep.getBitmapDataPlanes(o->planes);
  // NaN compares false both ways: it ends at 1/3 like anything too small.
  o->gamma = gamma >= 1.0 / 3.0 ? std::min(1.0, gamma) : 1.0 / 3.0;

  if (uint64_t(o->repColorSpaceModel) >= 2) return false;
  if (o->bitsPerSample != 8 && o->bitsPerSample != 16) return false;
  if (!o->bitmapData) return false;

  const bool alphaFirst = o->bitmapFormat & BitmapImageRep::AlphaFirst;
  // Sample index of each channel, in the order the samples lie.
  uint64_t red = 0, green = 0, blue = 0, grey = 0, alpha = 0;
  switch (o->samplesPerPixel) {
    case 1: break;
    case 2:
      if (alphaFirst) { alpha = 0; grey = 1; } else { grey = 0; alpha = 1; }
      break;
    case 3:
      red = 0; green = 1; blue = 2;
      alpha = (!o->isPlanar && o->bytesPerPixel == 4) ? 3 : 0;
      break;
    case 4:
      if (alphaFirst) { alpha = 0; red = 1; green = 2; blue = 3; } else { red = 0; green = 1; blue = 2; alpha = 3; }
      break;
    default: return false;
  }
  // Grey images read and write their grey sample through the colour offsets too.
  if (o->samplesPerPixel <= 2) red = green = blue = grey;

  uint64_t scale = 1;
  if (o->isPlanar) {
    auto plane = [&](uint64_t i) { return uint64_t(o->planes[i] - o->planes[0]); };
    red = plane(red); green = plane(green); blue = plane(blue); grey = plane(grey); alpha = plane(alpha);
  } else {
    scale = uint64_t(o->bitsPerSample + 7) / 8;
  }
  o->redOffset = red * scale;
  o->greenOffset = green * scale;
  o->blueOffset = blue * scale;
  o->grayOffset = grey * scale;
  o->alphaOffset = alpha * scale;
  o->valid = true;
  return true;
}

PixelManipulationOffsets pixelManipulationOffsetsWithImageGamma(const BitmapImageRep& rep, double gamma) {
  PixelManipulationOffsets o;
  initializePixelManipulationOffsets(rep, &o, gamma);
  return o;
}

bool LWPixelFormatsMatch(const PixelManipulationOffsets* a, const PixelManipulationOffsets* b) {
  return a->pixelsWide == b->pixelsWide && a->pixelsHigh == b->pixelsHigh && a->bitsPerSample == b->bitsPerSample &&
         a->samplesPerPixel == b->samplesPerPixel && a->bytesPerRow == b->bytesPerRow &&
         a->bytesPerPixel == b->bytesPerPixel && a->hasAlpha == b->hasAlpha && a->bitmapFormat == b->bitmapFormat &&
         a->alphaPremultiplied == b->alphaPremultiplied && a->isPlanar == b->isPlanar &&
         a->numberOfPlanes == b->numberOfPlanes;
}

void LWReadPixelRGBA8(uint8_t out[4], int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  out[0] = sample8(o, o->redOffset, x, y);
  out[1] = sample8(o, o->greenOffset, x, y);
  out[2] = sample8(o, o->blueOffset, x, y);
  out[3] = o->hasAlpha ? sample8(o, o->alphaOffset, x, y) : 255;
}

void LWReadPixelRGBA16(uint16_t out[4], int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  if (o->bitsPerSample == 16) {
    out[0] = load16(at(o, o->redOffset, x, y));
    out[1] = load16(at(o, o->greenOffset, x, y));
    out[2] = load16(at(o, o->blueOffset, x, y));
    out[3] = o->hasAlpha ? load16(at(o, o->alphaOffset, x, y)) : 65535;
  } else {
    // Shifted, not scaled by 257: the same 16-bit value the original's 8-bit path gives.
    out[0] = uint16_t(*at(o, o->redOffset, x, y) << 8);
    out[1] = uint16_t(*at(o, o->greenOffset, x, y) << 8);
    out[2] = uint16_t(*at(o, o->blueOffset, x, y) << 8);
    out[3] = o->hasAlpha ? uint16_t(*at(o, o->alphaOffset, x, y) << 8) : 65535;
  }
}

void LWReadPixelComponents(ColorRecord* out, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  if (o->bitsPerSample == 16) {
    *out = LWMakeRGBAFromShorts(load16(at(o, o->redOffset, x, y)), load16(at(o, o->greenOffset, x, y)),
                                load16(at(o, o->blueOffset, x, y)),
                                o->hasAlpha ? load16(at(o, o->alphaOffset, x, y)) : 65535);
  } else {
    *out = LWMakeRGBAFromBytes(*at(o, o->redOffset, x, y), *at(o, o->greenOffset, x, y),
                               *at(o, o->blueOffset, x, y), o->hasAlpha ? *at(o, o->alphaOffset, x, y) : 255);
  }
}

void LWReadPixelLinear(ColorRecord* out, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  LWReadPixelComponents(out, x, y, o);
  if (o->hasAlpha && o->alphaPremultiplied) LWUnpremultiplyRGBA(out);
  LWPowInverseGammaRGB(out, o->gamma);
}

void LWWritePixelComponents(ColorRecord* c, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  const ColorRecord v = clampedForWriting(*c);
  uint8_t* base = o->bitmapData + y * o->bytesPerRow + x * o->bytesPerPixel;
  if (o->bitsPerSample == 16) {
    uint16_t r, g, b, a;
    LWRGBAToShortsSeparate(&r, &g, &b, &a, v);
    store16(base + o->redOffset, r);
    store16(base + o->greenOffset, g);
    store16(base + o->blueOffset, b);
    if (o->hasAlpha) store16(base + o->alphaOffset, a);
  } else {
    uint8_t r, g, b, a;
    LWRGBAToBytesSeparate(&r, &g, &b, &a, v);
    base[o->redOffset] = r;
    base[o->greenOffset] = g;
    base[o->blueOffset] = b;
    if (o->hasAlpha) base[o->alphaOffset] = a;
  }
}

void LWWritePixelLinear(ColorRecord* c, int64_t x, int64_t y, const PixelManipulationOffsets* o) {
  LWPowGammaRGB(c, o->gamma);
  if (o->hasAlpha && o->alphaPremultiplied) LWPremultiplyRGBA(c);
  LWWritePixelComponents(c, x, y, o);
}

void LWCopyPixel(int64_t x, int64_t y, const PixelManipulationOffsets* src, const PixelManipulationOffsets* dst) {
  const bool alpha = src->hasAlpha && dst->hasAlpha;
  const uint64_t s[4] = {src->redOffset, src->greenOffset, src->blueOffset, src->alphaOffset};
  const uint64_t d[4] = {dst->redOffset, dst->greenOffset, dst->blueOffset, dst->alphaOffset};
  uint8_t* to = dst->bitmapData + y * dst->bytesPerRow + x * dst->bytesPerPixel;
  for (int i = 0; i < (alpha ? 4 : 3); ++i) {
    const uint8_t* from = at(src, s[i], x, y);
    if (src->bitsPerSample == dst->bitsPerSample) {
      std::memcpy(to + d[i], from, size_t(src->bitsPerSample / 8));
    } else if (dst->bitsPerSample == 16) {  // depths differ: never copy more bytes than a sample holds
      store16(to + d[i], uint16_t(*from << 8));
    } else {
      to[d[i]] = uint8_t(load16(from) >> 8);
    }
  }
}

EverythingColor colorsForPixelAtX(const BitmapImageRep& rep, int64_t x, int64_t y, double gamma) {
  EverythingColor e;
  PixelManipulationOffsets o;
  const bool valid = initializePixelManipulationOffsets(rep, &o, gamma);
  e.bitsPerSample = o.bitsPerSample;
  if (!valid || x < 0 || y < 0 || x >= o.pixelsWide || y >= o.pixelsHigh) return e;

  LWReadPixelRGBA8(e.rgba8, x, y, &o);
  LWReadPixelRGBA16(e.rgba16, x, y, &o);
  LWReadPixelComponents(&e.rgba, x, y, &o);
  e.hsb = LWRGBToHSB(e.rgba);
  e.hsl = LWRGBToHSL(e.rgba);
  e.hcl = LWRGBToHCL(e.rgba);
  LWReadPixelLinear(&e.linearRGBA, x, y, &o);
  e.linearHSB = LWRGBToHSB(e.linearRGBA);
  e.linearHSL = LWRGBToHSL(e.linearRGBA);
  e.linearHCL = LWRGBToHCL(e.linearRGBA);
  // A grey space has no RGB-to-XYZ matrix: its CIE fields stay zero.
  Matrix3x3 m;
  if (o.repColorSpaceModel != int64_t(ColorSpace::Model::RGB) || !LWRGBToXYZMatrixFromColorSpace(&m, o.colorSpace))
    return e;
  e.xyz = LWApplyMatrixToRGBA(&m, e.linearRGBA);
  e.lab = LWXYZToLab(e.xyz);
  e.lchab = LWLabToLChFast(e.lab);
  e.luv = LWXYZToLuv(e.xyz);
  e.lchuv = LWLabToLCh(e.luv);
  e.lshuv = LWLuvToLsh(e.luv);
  return e;
}
