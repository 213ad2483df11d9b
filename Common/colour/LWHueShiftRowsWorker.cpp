// The row worker of the hue shift (16-bit images): every pixel read in linear light, shifted
// and written back, rows handed out in chunks so that every worker stays busy.
#include <cstdio>
#include <cstring>

#include "BitmapImageRep+PixelAccess.h"
#include "LWHueShiftPipeline.h"
#include "LWHueShiftWorkers.h"

using namespace lw_hueshift;

namespace {

constexpr uint64_t kRowsPerClaim = 4;

void copyRows(const HueShiftThreadArgs* args, uint64_t y0, uint64_t y1) {
  const PixelManipulationOffsets& src = args->source;
  const uint64_t bpr = uint64_t(src.bytesPerRow);
  const uint64_t planeBytes = bpr * uint64_t(src.pixelsHigh);
  const int64_t planes = src.isPlanar ? src.samplesPerPixel : 1;
  for (int64_t plane = 0; plane < planes; ++plane) {
    const uint64_t base = uint64_t(plane) * planeBytes + y0 * bpr;
    std::memcpy(args->destination.bitmapData + base, src.bitmapData + base, (y1 - y0) * bpr);
  }
}

void shiftRow(const HueShiftThreadArgs* args, const HueShiftRowSchedule& s, int64_t y) {
  const PixelManipulationOffsets& src = args->source;
  const PixelManipulationOffsets& dst = args->destination;
  const HueShiftParameters* p = &args->parameters;
  const uint64_t model = p->colorSpaceModel;
  const int mode = p->maskToShow;
  const uint8_t* maskRow = args->mask.bitmapData ? args->mask.bitmapData + uint64_t(y) * uint64_t(args->mask.bytesPerRow)
                                                  : nullptr;
  // A fresh destination already holds the source; in place it is the source.
  const bool copyUnselected = !s.copySource && dst.bitmapData != src.bitmapData;
  for (int64_t x = 0; x < src.pixelsWide; ++x) {
    ColorRecord linear;
    LWReadPixelLinear(&linear, x, y, &src);
    const double M = maskRow ? maskRow[x] / 255.0 : 1.0;
    ModelColor m = modelColorFromRGB(linear, model, &s.rgbToXyz);
    if (mode == 2 || mode == 3) {
      double w = shiftModelColor(&m, model, p, false);
      if (p->applyMaskToDisplay) w *= M;
      const double v = mode == 2 ? w : 1.0 - w;
      ColorRecord grey{{v, v, v, 1.0}};
      LWWritePixelComponents(&grey, x, y, &dst);
      continue;
    }
    ColorRecord rgb;
    if (!(shiftedDisplayColor(&m, model, p, &s.xyzToRgb, Path::Rows, &rgb) > 0.0)) {
      if (copyUnselected) LWCopyPixel(x, y, &src, &dst);
      continue;
    }
    ColorRecord out;
    LWBlendColorRecords(&out, &linear, &rgb, M);
    LWWritePixelLinear(&out, x, y, &dst);
  }
}

}  // namespace

void LWHueShiftRows(HueShiftThreadArgs* args) {
  HueShiftRowSchedule& s = *args->rows;
  for (;;) {
    const uint64_t y0 = s.nextRow.fetch_add(kRowsPerClaim, std::memory_order_relaxed);
    if (y0 >= s.rows) break;
    const uint64_t y1 = std::min(s.rows, y0 + kRowsPerClaim);
    if (s.copySource) copyRows(args, y0, y1);
    for (uint64_t y = y0; y < y1; ++y) shiftRow(args, s, int64_t(y));
  }
}

void LWHueShiftRowsThread(HueShiftThreadArgs* args) {
  std::printf("thread: %lu\n", static_cast<unsigned long>(args->index));
  LWHueShiftRows(args);
}
