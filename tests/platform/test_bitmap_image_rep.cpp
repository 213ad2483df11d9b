// BitmapImageRep: layout checks, strides, planes and exact copies.
// Impossible layouts are refused when the bitmap is made; copies keep every byte and get a new serial.
#include "BitmapImageRep.h"
#include "TestBitmaps.h"

#include <gtest/gtest.h>

using test_bitmaps::layout;

TEST(BitmapImageRep, StridesAndPlanes) {
  struct Case { BitmapImageRep::Layout l; int64_t row, bpp, planes; };
  const Case cases[] = {
      {layout(5, 3, 8, 4, true), 20, 32, 1},
      {layout(5, 3, 16, 3, false), 30, 48, 1},
      {layout(5, 3, 8, 1, false), 5, 8, 1},
      {layout(5, 3, 16, 4, true, 0, true), 10, 16, 4},
      {layout(5, 3, 8, 3, false, 0, false, 32), 32, 24, 1},
  };
  for (const Case& c : cases) {
    auto rep = BitmapImageRep::create(c.l, nullptr);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->bytesPerRow(), c.row);
    EXPECT_EQ(rep->bitsPerPixel(), c.bpp);
    EXPECT_EQ(rep->numberOfPlanes(), c.planes);
    EXPECT_EQ(rep->totalBytes(), uint64_t(c.row * 3 * c.planes));
    EXPECT_EQ(*rep->colorSpace(), *ColorSpace::sRGB());
  }
}

TEST(BitmapImageRep, RefusesImpossibleLayouts) {
  const BitmapImageRep::Layout bad[] = {
      layout(0, 3, 8, 4, true),   layout(5, 3, 12, 4, true),    layout(5, 3, 8, 5, true),
      layout(5, 3, 8, 3, true),   layout(5, 3, 8, 3, false, 0, false, 10),
      layout(70000, 70000, 8, 4, true),  // 18 GB: past the 32-bit offsets
      // A stride of 2^33 bytes over 2^31 rows: 2^64 bytes, which wraps around to 0.
      layout(4, int64_t(1) << 31, 8, 4, true, 0, false, int64_t(1) << 33),
      // Four planes of 2^62 bytes each: 2^64 again.
      layout(4, int64_t(1) << 29, 16, 4, true, 0, true, int64_t(1) << 33),
  };
  for (const auto& l : bad) {
    std::string error;
    EXPECT_FALSE(BitmapImageRep::create(l, nullptr, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(BitmapImageRep, CopyKeepsLayoutAndBytesWithANewSerial) {
  auto rep = BitmapImageRep::create(layout(4, 2, 16, 4, true, 0, true), ColorSpace::genericGray());
  ASSERT_TRUE(rep);
  for (uint64_t i = 0; i < rep->totalBytes(); ++i) rep->bitmapData()[i] = uint8_t(i * 7);
  rep->setSize(2, 1);
  auto copy = rep->copy();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->serial(), rep->serial());
  EXPECT_EQ(copy->bytesPerRow(), rep->bytesPerRow());
  EXPECT_EQ(copy->isPlanar(), true);
  EXPECT_EQ(copy->width(), 2);
  EXPECT_EQ(*copy->colorSpace(), *ColorSpace::genericGray());
  EXPECT_EQ(0, memcmp(copy->bitmapData(), rep->bitmapData(), rep->totalBytes()));
  uint8_t* planes[5];
  copy->getBitmapDataPlanes(planes);
  EXPECT_EQ(planes[3], copy->bitmapData() + 3 * copy->bytesPerPlane());
  EXPECT_EQ(planes[4], nullptr);
}
