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

// Turns a bitmap's layout into one flat description, from which the per-pixel readers and writers
// find their samples. It has to succeed first, since those readers check nothing;
// colorsForPixelAtX shows the order: describe, test the point, read the samples, then derive the
// other colour forms from them. The description holds bare pointers to the bitmap and its memory,
// so it must not outlive them.
bool initializePixelManipulationOffsets(const BitmapImageRep& rep, PixelManipulationOffsets* o, double gamma) {
  *o = PixelManipulationOffsets{};
  o->rep = &rep;
  o->colorSpace = rep.colorSpace();
  o->repColorSpaceModel = o->colorSpace ? int64_t(o->colorSpace->model()) : int64_t(ColorSpace::Model::Other);
  // Copied ahead of the checks below, so a rejected bitmap still leaves its size and depth here;
  // colorsForPixelAtX reports bitsPerSample even then.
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
  // Descriptions serve writers too, so const is dropped; writing through one changes rep's own
  // pixels.
  o->bitmapData = const_cast<uint8_t*>(rep.bitmapData());
  rep.getBitmapDataPlanes(o->planes);
  // NaN compares false both ways: it ends at 1/3 like anything too small.
  o->gamma = gamma >= 1.0 / 3.0 ? std::min(1.0, gamma) : 1.0 / 3.0;

  // The unsigned cast makes a negative model number huge, so one comparison lets just 0 and 1
  // through.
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
      // An interleaved three-sample pixel of 4 bytes gets its alpha offset on the fourth byte;
      // otherwise the 0 is a mere filler that coincides with red.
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
    // A planar channel's offset is the byte distance from plane 0 to its own plane, so scale stays
    // 1.
    auto plane = [&](uint64_t i) { return uint64_t(o->planes[i] - o->planes[0]); };
    red = plane(red); green = plane(green); blue = plane(blue); grey = plane(grey); alpha = plane(alpha);
  } else {
    // Sample indices become bytes: for 16-bit RGBA, (16 + 7) / 8 = 2, which puts alpha, index 3,
    // at byte 6.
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
  // The result is dropped, so callers must look at valid before using the offsets.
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

EverythingColor colorsForPixelAtX(const BitmapImageRep& rep, int64_t x, int64_t y, double gamma) {
  EverythingColor e;
  PixelManipulationOffsets o;
  const bool valid = initializePixelManipulationOffsets(rep, &o, gamma);
  e.bitsPerSample = o.bitsPerSample;
  if (!valid || x < 0 || y < 0 || x >= o.pixelsWide || y >= o.pixelsHigh) return e;

  LWReadPixelRGBA8(e.rgba8, x, y, &o);
  LWReadPixelRGBA16(e.rgba16, x, y, &o);
  LWReadPixelComponents(&e.rgba, x, y, &o);
  // These forms use the samples as stored, possibly premultiplied; the linear ones below start
  // from the unpremultiplied colour.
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
  // The polar form of u, v is the same arithmetic as that of a, b, so the Lab routine serves Luv
  // too.
  e.lchuv = LWLabToLCh(e.luv);
  e.lshuv = LWLuvToLsh(e.luv);
  return e;
}
