// The drawing side of the bitmap utilities: proportional scaling, images over brush buffers
// and drawing surfaces.
#include "BitmapImageRep+Drawing.h"
#include "BitmapImageRep+PixelAccess.h"
#include "TestBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Fills a new bitmap with one colour through the pixel writer, so one helper serves planar,
// interleaved and alpha-first layouts. The colour values are in the range of the sample depth, up
// to 255 for 8 bits and 65535 otherwise.
std::shared_ptr<BitmapImageRep> solid(int64_t w, int64_t h, int64_t bps, int64_t spp, bool alpha, uint64_t format,
                                      const uint16_t colour[4], bool planar = false) {
  auto rep = BitmapImageRep::create(test_bitmaps::layout(w, h, bps, spp, alpha, format, planar), nullptr);
  PixelManipulationOffsets o;
  // The test reads back with the same gamma of 1, so the samples can be compared directly.
  initializePixelManipulationOffsets(*rep, &o, 1);
  const double M = bps == 8 ? 255.0 : 65535.0;
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      ColorRecord c = {{colour[0] / M, colour[1] / M, colour[2] / M, colour[3] / M}};
      LWWritePixelComponents(&c, x, y, &o);
    }
  return rep;
}

}  // namespace

TEST(BitmapDrawing, ScalesProportionatelyKeepingLayoutAndColour) {
  using F = BitmapImageRep::FormatFlags;
  const uint16_t c8[4] = {200, 100, 50, 255};
  // The 8-bit colour times 257, for example 200 * 257 = 51400, whose high byte is 200 again.
  const uint16_t c16[4] = {51400, 25700, 12850, 65535};
  struct Case { int64_t w, h; double W, H; int64_t outW, outH; };
  // The smaller of the two ratios wins: 400 x 100 into 200 x 200 gives min(0.5, 2) = 0.5, so 200 x
  // 50. Enlarging works alike: 10 x 10 into 35 x 20 doubles to 20 x 20.
  const Case sizes[] = {{400, 100, 200, 200, 200, 50}, {100, 400, 200, 200, 50, 200}, {10, 10, 35, 20, 20, 20}};
  for (const Case& s : sizes) {
    for (auto rep : {solid(s.w, s.h, 8, 4, true, F::AlphaFirst, c8), solid(s.w, s.h, 16, 3, false, 0, c16, true)}) {
      // Two pixels per unit of size, so a result 200 pixels wide must report a width of 100.
      rep->setSize(double(s.w) / 2, double(s.h) / 2);
      auto out = representationScaledProportionatelyToFitWidth(*rep, s.W, s.H);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->pixelsWide(), s.outW);
      EXPECT_EQ(out->pixelsHigh(), s.outH);
      EXPECT_EQ(out->bitsPerSample(), rep->bitsPerSample());
      EXPECT_EQ(out->bitmapFormat(), rep->bitmapFormat());
      EXPECT_EQ(out->isPlanar(), rep->isPlanar());
      EXPECT_NEAR(out->width(), double(s.outW) / 2, 1e-9) << "the resolution stays";
      const auto o = pixelManipulationOffsetsWithImageGamma(*out, 1);
      uint16_t px[4];
      // The middle pixel lies away from the edges, and the reader delivers 16 bits per channel at
      // either depth. Only the high bytes are compared, with one step allowed for rounding.
      LWReadPixelRGBA16(px, s.outW / 2, s.outH / 2, &o);
      const uint16_t* want = rep->bitsPerSample() == 8 ? c8 : c16;
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(px[k] >> 8, want[k] >> (rep->bitsPerSample() == 8 ? 0 : 8), 1) << "channel " << k;
    }
  }
  auto rep = solid(4, 4, 8, 3, false, 0, c8);
  EXPECT_FALSE(representationScaledProportionatelyToFitWidth(*rep, 0, 10));
  EXPECT_FALSE(representationScaledProportionatelyToFitWidth(*rep, std::nan(""), 10));
}

TEST(BitmapDrawing, ImagesOverBuffersShareThemOrAreRefused) {
  for (uint64_t bpp : {1, 3, 4}) {
    BrushBitmap b = LWCreateBrushBitmap(5, 3, bpp);
    const QImage image = LWCreateImageFromBitmapBuffer(b);
    ASSERT_FALSE(image.isNull()) << bpp;
    // constBits() does not detach, whereas bits() could copy the pixels and defeat the comparison.
    // Because the image borrows the buffer, it must not be read once the buffer is freed.
    EXPECT_EQ(image.constBits(), b.data) << "read in place";
    EXPECT_EQ(image.bytesPerLine(), qsizetype(b.rowBytes));
    LWFreeBrushBitmap(&b);
  }
  BrushBitmap greyAlpha = LWCreateBrushBitmap(5, 3, 2);
  greyAlpha.data[2 * 1 + 0] = 90;   // pixel (1, 0): grey 90, alpha 200
  greyAlpha.data[2 * 1 + 1] = 200;
  const QImage ga = LWCreateImageFromBitmapBuffer(greyAlpha);
  ASSERT_FALSE(ga.isNull());
  EXPECT_EQ(ga.pixel(1, 0), qRgba(90, 90, 90, 200));

  BrushBitmap odd = LWCreateBrushBitmap(5, 3, 4);
  odd.bytesPerPixel = 5;
  EXPECT_TRUE(LWCreateImageFromBitmapBuffer(odd).isNull());
  // A stride of 16 covers the 15 bytes of five three-byte pixels, so the null pointer alone causes
  // this refusal. The stride of 8 in the next call is too short.
  EXPECT_TRUE(LWCreateRGBImageFromBuffer(5, 3, nullptr, 16).isNull());
  EXPECT_TRUE(LWCreateRGBImageFromBuffer(5, 3, odd.data, 8).isNull()) << "rows shorter than the pixels";

  // The bytes are in memory order, alpha first, which differs from a native 32-bit ARGB word on a
  // little-endian machine.
  const uint8_t argb[4] = {255, 1, 2, 3};
  EXPECT_EQ(LWCreateARGBImageFromBuffer(1, 1, argb, 4, false).pixel(0, 0), qRgba(1, 2, 3, 255));
}

TEST(BitmapDrawing, SurfacesStartWhiteOrClear) {
  EXPECT_EQ(LWCreateFilledGrayContext(3, 2).pixel(2, 1), qRgb(255, 255, 255));
  EXPECT_EQ(LWCreateFilledRGBContext(3, 2).pixel(0, 0), qRgb(255, 255, 255));
  // Only alpha is compared, since a fully transparent pixel has no visible colour.
  EXPECT_EQ(qAlpha(LWCreateClearRGBAContext(3, 2).pixel(1, 1)), 0);
  EXPECT_EQ(LWCreateClearARGBContext(3, 2).format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_TRUE(LWCreateFilledGrayContext(0, 2).isNull());
}
