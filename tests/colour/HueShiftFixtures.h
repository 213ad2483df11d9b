// Small synthetic bitmaps, their colour tables and hue-shift records for the engine tests,
// and a capture of the workers' lines on standard output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BitmapImageRep+ColorTable.h"
#include "BitmapImageRep.h"
#include "HueShiftParameters.h"
#include "LWColorGamut.h"

namespace hsfix {

inline constexpr double kGamma = 1.0 / 2.2;

inline BitmapImageRep::Layout layout(int64_t w, int64_t h, int64_t bits, bool alpha, bool premultiplied = false,
                                     int64_t bytesPerRow = 0, bool planar = false) {
  BitmapImageRep::Layout l;
  l.pixelsWide = w;
  l.pixelsHigh = h;
  l.bitsPerSample = bits;
  l.samplesPerPixel = alpha ? 4 : 3;
  l.hasAlpha = alpha;
  l.bitmapFormat = alpha && !premultiplied ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : uint64_t(0);
  l.bytesPerRow = bytesPerRow;
  l.isPlanar = planar;
  return l;
}

// Address of sample s (red, green, blue, alpha) of pixel (x, y); alpha last, interleaved or planar.
inline uint8_t* sampleAt(BitmapImageRep& rep, int64_t x, int64_t y, int s) {
  const int64_t bytes = rep.bitsPerSample() / 8;
  if (rep.isPlanar()) return rep.bitmapData() + s * rep.bytesPerPlane() + y * rep.bytesPerRow() + x * bytes;
  return rep.bitmapData() + y * rep.bytesPerRow() + (x * rep.samplesPerPixel() + s) * bytes;
}

inline void setPixel(BitmapImageRep& rep, int64_t x, int64_t y, const uint16_t v[4]) {
  for (int s = 0; s < rep.samplesPerPixel(); ++s) {
    uint8_t* p = sampleAt(rep, x, y, s);
    if (rep.bitsPerSample() == 8) *p = uint8_t(v[s] >> 8);
    else std::memcpy(p, &v[s], 2);
  }
}

// A picture of a few colours of every kind (saturated, pale, dark, grey, transparent), each used
// by several pixels; premultiplied bitmaps get consistent premultiplied samples.
inline std::shared_ptr<BitmapImageRep> palettePicture(const BitmapImageRep::Layout& l, uint32_t seed = 1) {
  auto rep = BitmapImageRep::create(l, nullptr);
  std::mt19937 rng(seed);
  struct C {
    double r, g, b, a;
  };
  std::vector<C> palette = {{0.9, 0.2, 0.1, 1.0},  {0.8, 0.6, 0.2, 1.0},  {0.3, 0.7, 0.3, 0.5},
                            {0.2, 0.4, 0.9, 1.0},  {0.6, 0.3, 0.8, 0.8},  {0.5, 0.5, 0.5, 1.0},
                            {0.95, 0.9, 0.85, 1.0}, {0.1, 0.05, 0.02, 1.0}, {0.7, 0.1, 0.4, 0.0},
                            {0.4, 0.35, 0.3, 1.0},  {0.0, 0.8, 0.8, 0.25}, {1.0, 1.0, 1.0, 1.0}};
  const bool premultiplied = l.hasAlpha && !(l.bitmapFormat & BitmapImageRep::AlphaNonpremultiplied);
  const double scale = l.bitsPerSample == 8 ? 255.0 : 65535.0;
  for (int64_t y = 0; y < l.pixelsHigh; ++y) {
    for (int64_t x = 0; x < l.pixelsWide; ++x) {
      const C c = palette[rng() % palette.size()];
      const double a = l.hasAlpha ? c.a : 1.0;
      const double k = premultiplied ? a : 1.0;
      uint16_t v[4] = {uint16_t(c.r * k * scale + 0.5), uint16_t(c.g * k * scale + 0.5), uint16_t(c.b * k * scale + 0.5),
                       uint16_t(a * scale + 0.5)};
      if (l.bitsPerSample == 8)
        for (uint16_t& s : v) s = uint16_t(s << 8);
      setPixel(*rep, x, y, v);
    }
  }
  return rep;
}

// Random samples: every pixel its own colour.
inline std::shared_ptr<BitmapImageRep> noisePicture(const BitmapImageRep::Layout& l, uint32_t seed = 2) {
  auto rep = BitmapImageRep::create(l, nullptr);
  std::mt19937 rng(seed);
  for (uint64_t i = 0; i < rep->totalBytes(); ++i) rep->bitmapData()[i] = uint8_t(rng());
  return rep;
}

inline const LWColorGamut* gamut(uint64_t model) {
  static const auto uv = LWColorGamut::fromColorSpace(ColorSpace::sRGB(), 0);
  static const auto ab = LWColorGamut::fromColorSpace(ColorSpace::sRGB(), 1);
  return model == 1 ? ab.get() : uv.get();
}

// A 0.1..0.45-turn hue range with falloffs of 0.1, the upper saturation and lower brightness
// partly selected, a target of 0.7 with both modifiers: every kind of weight occurs.
inline HueShiftParameters parametersFor(const BitmapImageRep& rep, uint64_t model) {
  HueShiftParameters p;
  p.imageGamma = kGamma;
  p.colorSpaceModel = model;
  p.colorGamut = model < 2 ? gamut(model) : nullptr;
  p.targetHue = 0.7;
  p.targetSatModifier = 0.3;
  p.chromaFactor = 1.4;
  p.targetBriModifier = -0.2;
  p.hueLowerFalloff = 0.0, p.hueLower = 0.1, p.hueUpper = 0.45, p.hueUpperFalloff = 0.55;
  p.satLowerFalloff = 0.0, p.satLower = 0.0, p.satUpper = 0.6, p.satUpperFalloff = 1.0;
  p.briLowerFalloff = 0.0, p.briLower = 0.2, p.briUpper = 1.0, p.briUpperFalloff = 1.0;
  if (rep.bitsPerSample() == 8) {
    LWSetHueShiftColorTable(&p, createLChColorTableWithImageGamma(rep, kGamma, int64_t(model)), rep, kGamma);
  }
  return p;
}

// Everything selected.
inline void selectAll(HueShiftParameters* p) {
  p->hueLowerFalloff = 0.0, p->hueLower = 0.0, p->hueUpper = 1.0, p->hueUpperFalloff = 1.0;
  p->satLowerFalloff = 0.0, p->satLower = 0.0, p->satUpper = 1.0, p->satUpperFalloff = 1.0;
  p->briLowerFalloff = 0.0, p->briLower = 0.0, p->briUpper = 1.0, p->briUpperFalloff = 1.0;
}

// Red across hue 0 with saturation and brightness partly selected, darkened and desaturated, hue
// kept through grey and blended from the falloff hues: every step of the lanes' blend.
inline void selectRedAcrossZeroThroughGrey(HueShiftParameters* p) {
  selectAll(p);
  p->hueLowerFalloff = 330.0 / 360, p->hueLower = 345.0 / 360, p->hueUpper = 15.0 / 360, p->hueUpperFalloff = 40.0 / 360;
  p->satLowerFalloff = 0.05, p->satLower = 0.3;
  p->briUpper = 0.7, p->briUpperFalloff = 0.9;
  p->targetBriModifier = -0.3;
  p->targetSatModifier = -0.4;
  p->preserveHue = true;
  p->blendToFalloffHues = true;
}

inline void attachMask(HueShiftParameters* p, const std::vector<uint8_t>& mask, int64_t w, int64_t h, int64_t row) {
  p->exMaskData = mask.data();
  p->exMaskBytesPerRow = uint64_t(row);
  p->exMaskPixelsWide = uint64_t(w);
  p->exMaskPixelsHigh = uint64_t(h);
}

inline std::vector<uint8_t> bytesOf(const BitmapImageRep& rep) {
  return std::vector<uint8_t>(rep.bitmapData(), rep.bitmapData() + rep.totalBytes());
}

// The "thread: N" lines printed while f runs.
template <class F>
std::vector<std::string> workerLines(F f) {
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < out.size()) {
    const size_t nl = out.find('\n', at);
    lines.push_back(out.substr(at, nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return lines;
}

}  // namespace hsfix
