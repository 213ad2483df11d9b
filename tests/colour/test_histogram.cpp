// Tests of the colour histogram, median cut, colour spectrum and dominant colours on small
// synthetic bitmaps.
#include "BitmapImageRep+Histogram.h"
#include "TestBitmaps.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

namespace {

using test_bitmaps::filledBitmap;

std::shared_ptr<BitmapImageRep> solid(int64_t w, int64_t h, uint8_t r, uint8_t g, uint8_t b) {
  return filledBitmap(w, h, 3, [&](int64_t, int64_t, uint8_t* p) { p[0] = r, p[1] = g, p[2] = b; });
}

TEST(ColorHistogram, OneColour) {
  const auto rep = solid(4, 3, 200, 30, 10);
  int64_t count = 0;
  std::vector<ColorHistogramEntry> h = LWComputeColorHistogram(rep.get(), &count);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].count, 12u);
  EXPECT_EQ(h[0].a, 255);
  const auto map = LWMedianCutColormap(h, count, 12, 8);
  ASSERT_EQ(map.size(), 8u);
  EXPECT_EQ(map[0].r, 200);
  EXPECT_EQ(map[0].count, 12u);
  for (size_t i = 1; i < 8; ++i) EXPECT_EQ(map[i].count, 0u);

  ColorRecord table[8] = {};
  int64_t wanted = 8;
  fillHSBColorTable(*rep, table, &wanted);
  EXPECT_EQ(wanted, 1);
  EXPECT_NEAR(table[0].c[2], 200.0 / 255.0, 1e-12);  // HSB brightness
  EXPECT_EQ(table[0].c[3], 12.0);
}

TEST(ColorHistogram, AlphaWeightsAndTransparency) {
  // Three pixels at alpha 128 count as 384 / 255 = 1; transparent pixels are left out.
  const auto rep = filledBitmap(4, 1, 4, [](int64_t x, int64_t, uint8_t* p) {
    p[0] = 10, p[1] = 20, p[2] = 30, p[3] = x < 3 ? 128 : 0;
  });
  int64_t count = 0;
  const auto h = LWComputeColorHistogram(rep.get(), &count);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].count, 1u);

  const auto clear = filledBitmap(3, 3, 4, [](int64_t, int64_t, uint8_t* p) { p[0] = 9, p[3] = 0; });
  testing::internal::CaptureStderr();
  EXPECT_TRUE(LWComputeColorHistogram(clear.get(), &count).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nzero colors specified for histogram");
  EXPECT_TRUE(LWComputeColorHistogram(nullptr, &count).empty());
  EXPECT_TRUE(LWComputeColorHistogram(rep.get(), nullptr).empty());
  EXPECT_EQ(dominantHue(*clear), -1.0);
}

TEST(ColorHistogram, SixteenBitSamplesCountByTheirHighByte) {
  auto rep = test_bitmaps::bitmap(3, 1, 16, 3, false);
  ASSERT_TRUE(rep);
  auto* s = reinterpret_cast<uint16_t*>(rep->bitmapData());
  const uint16_t values[9] = {0x1234, 0x5600, 0x9A00, 0x12FF, 0x5611, 0x9A22, 0xFF00, 0, 0};
  std::copy(values, values + 9, s);
  int64_t count = 0;
  const auto h = LWComputeColorHistogram(rep.get(), &count);
  ASSERT_EQ(count, 2);  // the first two pixels share their high bytes
  uint64_t most = 0;
  for (const auto& e : h) most = std::max(most, e.count);
  EXPECT_EQ(most, 2u);
}

TEST(ColorHistogram, GreyBitmapsKeyOnTheGreyByte) {
  const auto rep = filledBitmap(6, 1, 1, [](int64_t x, int64_t, uint8_t* p) { p[0] = uint8_t(x % 3 * 100); });
  int64_t count = 0;
  const auto h = LWComputeColorHistogram(rep.get(), &count);
  ASSERT_EQ(count, 3);
  for (const auto& e : h) {
    EXPECT_EQ(e.r, e.g);
    EXPECT_EQ(e.g, e.b);
    EXPECT_EQ(e.count, 2u);
  }
}

TEST(MedianCut, SplitsAtTheWeightedMedianAndSortsByCount) {
  // 60 pixels of dark green, 30 of mid green, 10 of light green: the green range is the widest.
  const auto rep = filledBitmap(10, 10, 3, [](int64_t x, int64_t y, uint8_t* p) {
    const int64_t i = y * 10 + x;
    p[0] = 0, p[2] = 0;
    p[1] = i < 60 ? 40 : (i < 90 ? 120 : 240);
  });
  int64_t count = 0;
  auto h = LWComputeColorHistogram(rep.get(), &count);
  ASSERT_EQ(count, 3);
  const auto three = LWMedianCutColormap(h, count, 100, 3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].g, 40);
  EXPECT_EQ(three[0].count, 60u);
  EXPECT_EQ(three[1].g, 120);
  EXPECT_EQ(three[2].g, 240);
  const auto two = LWMedianCutColormap(h, count, 100, 2);
  EXPECT_EQ(two[0].count, 60u);
  EXPECT_EQ(two[1].g, (120 * 30 + 240 * 10) / 40);  // the count-weighted mean
  EXPECT_TRUE(LWMedianCutColormap(h, count, 100, 0).empty());
  EXPECT_TRUE(LWMedianCutColormap(h, count + 1, 100, 4).empty());
  EXPECT_TRUE(LWMedianCutColormap(h, count, 100, (int64_t(1) << 24) + 1).empty()) << "more than 2^24 colours";
  EXPECT_TRUE(LWMedianCutColormap(h, count, 100, int64_t(1) << 40).empty());
  EXPECT_EQ(LWMedianCutColormap(h, count, 100, 300).size(), 300u);
}

TEST(MedianCut, ColumnsOuterDecideTiesWithinABucket) {
  // (0, 10, 0) and (89, 10, 243) share a hash bucket and their green; green is the widest range.
  // Column by column, (89, 10, 243) at (0, 1) comes first, so (0, 10, 0) heads the bucket, sorts
  // first among the tied greens and gets a box of its own. Row by row it would be the other way.
  const auto rep = filledBitmap(2, 2, 4, [](int64_t x, int64_t y, uint8_t* p) {
    const uint8_t colours[4][4] = {{50, 250, 50, 255}, {0, 10, 0, 255}, {89, 10, 243, 255}, {0, 0, 0, 0}};
    std::copy_n(colours[y * 2 + x], 4, p);
  });
  int64_t count = 0;
  auto h = LWComputeColorHistogram(rep.get(), &count);
  ASSERT_EQ(count, 3);
  const auto two = LWMedianCutColormap(h, count, 3, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].count, 2u);
  EXPECT_EQ(two[0].r, (50 + 89) / 2);
  EXPECT_EQ(two[0].b, (50 + 243) / 2);
  EXPECT_EQ(two[1].r, 0);
  EXPECT_EQ(two[1].g, 10);
}

TEST(MedianCut, DominantHueIsTheMostCommonColour) {
  // Mostly blue with some red and a little green: the dominant hue is blue's, 2/3 of a turn.
  const auto rep = filledBitmap(10, 10, 3, [](int64_t x, int64_t y, uint8_t* p) {
    const int64_t i = y * 10 + x;
    p[0] = p[1] = p[2] = 0;
    if (i < 70) p[2] = 255;
    else if (i < 95) p[0] = 255;
    else p[1] = 255;
  });
  EXPECT_NEAR(dominantHue(*rep), 2.0 / 3.0, 1e-12);
}

TEST(ColorSpectrum, BandsOfHueAndTheNeutralBand) {
  // A grey goes to band 360; a pure red to the band of its Luv hue (about 12 degrees).
  const auto greyRep = solid(2, 2, 128, 128, 128);
  const ColorSpectrum grey = createColorSpectrum(*greyRep);
  ASSERT_EQ(grey.count, 361u);
  EXPECT_EQ(grey.bands[360].count, 4u);
  EXPECT_NEAR(grey.bands[360].L, 116.0 * std::cbrt(std::pow(128 / 255.0, 2.2)) - 16.0, 0.05);
  for (uint8_t white : {255, 0}) EXPECT_EQ(createColorSpectrum(*solid(1, 1, white, white, white)).bands[360].count, 1u);

  const ColorSpectrum red = createColorSpectrum(*solid(3, 1, 255, 0, 0));
  int band = -1;
  for (int i = 0; i < 361; ++i) {
    if (red.bands[size_t(i)].count) band = i;
  }
  EXPECT_NEAR(band, 12, 1);  // sRGB red: h(uv) = 12.2 degrees
  EXPECT_NEAR(red.bands[size_t(band)].chroma, 1.792, 0.01);  // C*uv of sRGB red: 179.0
  EXPECT_EQ(red.bands[size_t(band)].alpha, 1.0);
  EXPECT_EQ(createColorSpectrum(*filledBitmap(2, 2, 4, [](int64_t, int64_t, uint8_t* p) { p[3] = 0; })).count, 0u);
}

TEST(DominantColors, MergesNeighboursAndKeepsTheMostImportant) {
  // Two close reds in different hue bands, one blue and a grey.
  const auto rep = filledBitmap(10, 10, 3, [](int64_t x, int64_t y, uint8_t* p) {
    const int64_t i = y * 10 + x;
    if (i < 40) p[0] = 255, p[1] = 0, p[2] = 0;
    else if (i < 60) p[0] = 255, p[1] = 60, p[2] = 30;  // three bands away, u-v distance 19
    else if (i < 90) p[0] = 0, p[1] = 0, p[2] = 255;
    else p[0] = p[1] = p[2] = 128;
  });
  const ColorSpectrum all = createDominantColorsWithCount(*rep, 10, 0.05, 0.0, 20.0);
  ASSERT_EQ(all.count, 3u);
  ASSERT_EQ(all.bands.size(), 3u);
  EXPECT_EQ(all.bands[0].count, 60u);  // the reds, merged
  EXPECT_EQ(all.bands[1].count, 30u);  // blue
  EXPECT_EQ(all.bands[2].count, 10u);  // grey
  for (size_t i = 1; i < all.bands.size(); ++i) {
    EXPECT_GE(LWColorSpectrumBandScore(all.bands[i - 1]), LWColorSpectrumBandScore(all.bands[i]));
  }
  const ColorSpectrum one = createDominantColorsWithCount(*rep, 1, 0.05, 0.0, 20.0);
  ASSERT_EQ(one.count, 1u);
  EXPECT_EQ(one.bands[0].count, 60u);
  EXPECT_EQ(createDominantColorsWithCount(*rep, 0, 0.05, 0.0, 20.0).count, 0u);
  EXPECT_EQ(createDominantColorsWithCount(*rep, 10, 0.05, 0.0, 0.1).count, 4u);  // nothing close enough
}

TEST(ColorHistogram, SharedGammaTableIsBuiltOnce) {
  const double* seen[4] = {};
  std::thread threads[4];
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&, i] { seen[i] = LWSharedGammaTable().data(); });
  for (auto& t : threads) t.join();
  for (const double* p : seen) EXPECT_EQ(p, LWSharedGammaTable().data());
  EXPECT_EQ(LWSharedGammaTable()[255], 1.0);
  EXPECT_NEAR(LWSharedGammaTable()[128], std::pow(128 / 255.0, 2.2), 1e-15);
}

TEST(ColorHistogram, ComparatorsAreStrictWeakOrders) {
  ColorSpectrumBand a{}, b{};
  a.count = 10, a.chroma = 0.5;   // score 5
  b.count = 10, b.chroma = 0.45;  // score 4.5: less than 1 apart, still ordered
  EXPECT_TRUE(LWCompareSpectrumBandScores(a, b));
  EXPECT_FALSE(LWCompareSpectrumBandScores(b, a));
  EXPECT_FALSE(LWCompareSpectrumBandScores(a, a));
}

}  // namespace
