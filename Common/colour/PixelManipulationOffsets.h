// Where the samples of a bitmap's pixels lie in memory: one description that every
// per-pixel reader and writer takes, so none of them asks the bitmap anything.
#pragma once

#include "BitmapImageRep.h"
#include "ColorSpace.h"

#include <cstdint>
#include <memory>

struct PixelManipulationOffsets {
  // The bitmap described; the caller keeps it alive (and its buffer in place) while the description is used.
  const BitmapImageRep* rep = nullptr;
  // Usable: a grey or RGB colour space and 1 to 4 samples of 8 or 16 bits.
  bool valid = false;
  int64_t pixelsWide = 0;
  int64_t pixelsHigh = 0;
  int64_t bitsPerSample = 0;
  int64_t samplesPerPixel = 0;
  int64_t bytesPerRow = 0;
  int64_t bitsPerPixel = 0;
  // Pixel stride in bytes; within one plane for planar data.
  int64_t bytesPerPixel = 0;
  bool hasAlpha = false;
  // BitmapImageRep::AlphaFirst, BitmapImageRep::AlphaNonpremultiplied.
  uint64_t bitmapFormat = 0;
  bool alphaPremultiplied = false;
  bool isPlanar = false;
  int64_t numberOfPlanes = 0;
  std::shared_ptr<const ColorSpace> colorSpace;
  // The colour space's own model: 0 grey, 1 RGB, 2 other.
  int64_t repColorSpaceModel = 0;
  // The image gamma, clamped to [1/3, 1].
  double gamma = 1.0;
  // Bytes from a pixel's first byte (interleaved) or from bitmapData (planar).
  uint64_t redOffset = 0;
  uint64_t greenOffset = 0;
  uint64_t blueOffset = 0;
  uint64_t grayOffset = 0;
  uint64_t alphaOffset = 0;
  // Plane 0. Writable: writers may only be used on a bitmap the caller owns.
  uint8_t* bitmapData = nullptr;
  uint8_t* planes[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};
