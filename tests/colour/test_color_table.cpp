// The colour table and spectrum: grouping of pixels, per-colour conversion, ordering
// (NaN included), band routing and weighted means, and the refusals.
#include "BitmapImageRep+ColorTable.h"
#include "BitmapImageRep+PixelAccess.h"
#include "LWCIEConversions.h"
#include "LWColorMath.h"
#include "LWColorSpaceMatrices.h"
#include "LWColorPacking.h"
#include "LWDeviceColorModels.h"
#include "LWTransferCurves.h"
#include "TestBitmaps.h"
#include "TestProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace {

using F = BitmapImageRep::FormatFlags;
using test_bitmaps::bitmap;
using test_bitmaps::layout;

// A table over hand-made entries, for the spectrum.
LChColorTable tableOf(int64_t model, std::vector<color_table_lch_entry_info> entries) {
  // The storage object owns the buffer and t.colors only points into it. Handing the shared
  // pointer to the table keeps the entries alive after this function returns.
  auto storage = std::make_shared<LChColorTable::Storage>();
  storage->colors = LWLargeBuffer<color_table_lch_entry_info>(entries.size());
  std::copy(entries.begin(), entries.end(), storage->colors.get());
  LChColorTable t;
  t.colorSpaceModel = model;
  t.count = entries.size();
  t.colors = storage->colors.get();
  t.status = LChColorTableStatus::Built;
  t.storage = storage;
  return t;
}

// Components are in table order: hue, chroma, lightness, alpha and a fifth that stays 0. Every
// entry starts at location 0, as the spectrum tests use only the count, which serves as the
// entry's weight.
color_table_lch_entry_info entry(float hue, float chroma, float lightness, float alpha, uint32_t count) {
  return {{hue, chroma, lightness, alpha, 0}, 0, count};
}

// Hues of the LCh models are radians in single precision, while the HSB entries further down give
// theirs as a fraction of a turn.
float deg(double d) { return float(LWDegreesToRadians(d)); }

}  // namespace

TEST(LChColorTable, GroupsEveryPixelOnceAndConvertsEachColourLikeOnePixel) {
  // 7 x 5 RGBA, straight and premultiplied, with padded rows, a few colours repeated;
  // two colours differ only by alpha.
  const uint8_t palette[6][4] = {{255, 0, 0, 255}, {10, 200, 30, 255}, {10, 200, 30, 128},
                                 {0, 0, 0, 0},     {90, 90, 90, 255}, {40, 20, 200, 77}};
  for (uint64_t format : {uint64_t(F::AlphaNonpremultiplied), uint64_t(0)}) {
    // Seven pixels take 28 bytes and the row has 32, so four bytes of each row belong to no pixel
    // and must not show up among the locations.
    auto rep = bitmap(7, 5, 8, 4, true, format, 32);
    for (int64_t y = 0; y < 5; ++y)
      for (int64_t x = 0; x < 7; ++x) {
        uint8_t px[4];
        // A row alternates between two colours three places apart: row 0 uses 0 and 3, row 1 uses
        // 5 and 2, row 2 uses 4 and 1. All six therefore occur.
        std::memcpy(px, palette[(x * 3 + y * 5) % 6], 4);
        // A premultiplied sample can't exceed its alpha, so (40, 20, 200, 77) is stored as (40,
        // 20, 77, 77). The six colours stay distinct after this, and the count of 6 below holds
        // for both formats.
        if (!(format & F::AlphaNonpremultiplied))
          for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::min<int>(px[k], px[3]));
        std::memcpy(rep->bitmapData() + y * 32 + x * 4, px, 4);
      }
    for (int64_t model : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(::testing::Message() << "model " << model << " format " << format);
      const double gamma = 1 / 2.2;
      LChColorTable t = createLChColorTableWithImageGamma(*rep, gamma, model);
      ASSERT_TRUE(t.built()) << t.error;
      EXPECT_EQ(t.colorSpaceModel, model);
      EXPECT_EQ(t.count, 6u);
      ASSERT_EQ(t.locationCount, 35u);
      // A set drops duplicates, so 35 locations that equal the expected set of 35 offsets mean
      // that each pixel is listed exactly once.
      std::set<uint32_t> all(t.locations, t.locations + 35);
      std::set<uint32_t> expected;
      for (int64_t y = 0; y < 5; ++y)
        for (int64_t x = 0; x < 7; ++x) expected.insert(uint32_t(y * 32 + x * 4));
      EXPECT_EQ(all, expected) << "locations are a permutation of all pixels";

      // The offsets must carry the same gamma as the table, or the single pixels read below would
      // not match the entries.
      const PixelManipulationOffsets o = pixelManipulationOffsetsWithImageGamma(*rep, gamma);
      uint64_t next = 0;
      for (uint64_t i = 0; i < t.count; ++i) {
        const color_table_lch_entry_info& e = t.colors[i];
        // Neighbours may compare equal: the two colours that differ only by alpha have the same
        // hue, chroma and lightness.
        if (i > 0) {
          EXPECT_LE(LWCompareColorTableEntries(&t.colors[i - 1], &e), 0) << "sorted";
        }
        next += e.locationCount;
        ASSERT_LE(uint64_t(e.firstLocation) + e.locationCount, 35u);
        for (uint32_t j = 0; j < e.locationCount; ++j) {
          const uint32_t loc = t.locations[e.firstLocation + j];
          if (j > 0) {
            EXPECT_LT(t.locations[e.firstLocation + j - 1], loc) << "ascending within a colour";
          }
          // A location is a byte offset, row padding included. Offset 68 is 2 * 32 + 4, which is x
          // = 1, y = 2.
          const int64_t x = (loc % 32) / 4, y = loc / 32;
          ASSERT_NE(t.entryOfPixel, nullptr) << "alphas differ: the table has an index of every pixel";
          // Unlike the locations, this index counts pixels and knows no padding, so its stride is
          // the width 7 and not the 32 bytes of a row.
          EXPECT_EQ(t.entryOfPixel[y * 7 + x], i) << "the pixel index names the pixel's entry";
          EXPECT_EQ(LWColorTableEntryOfPixel(t, o, x, y), i);
          // The expected components come from reading this one pixel and converting it directly, a
          // path that doesn't go through the table's grouping.
          ColorRecord c;
          LWReadPixelLinear(&c, x, y, &o);
          float want[5] = {0, 0, 0, float(c[3]), 0};
          if (model <= 1) {
            Matrix3x3 m;
            ASSERT_TRUE(LWRGBToXYZMatrixFromColorSpace(&m, rep->colorSpace()));
            // The conversions return lightness, chroma, hue, while the entries hold hue first and
            // lightness third. That is why elements 2 and 0 change places below.
            const ColorRecord lch = model == 0 ? LWRGBToLChuv(&m, c) : LWRGBToLChab(&m, c);
            want[0] = float(lch[2]);
            want[1] = float(lch[1]);
            want[2] = float(lch[0]);
          } else if (model == 2) {
            const HCLColorRecord h = LWRGBToHCL(c);
            // Only this model fills the fifth component, with the saturation; for the others it
            // has to stay 0.
            const float v[5] = {float(h.hue), float(h.chroma), float(h.luma), float(h.alpha), float(h.saturation)};
            std::copy(v, v + 5, want);
          } else {
            const ColorRecord d = model == 3 ? LWRGBToHSB(c) : LWRGBToHSL(c);
            for (int k = 0; k < 3; ++k) want[k] = float(d[k]);
          }
          for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(e.components[k], want[k]) << "component " << k;
        }
      }
      // The counts of all entries add up to the number of pixels, so no entry claims more or fewer
      // than its share.
      EXPECT_EQ(next, 35u);
    }
  }
}

TEST(LChColorTable, OneColourImageIsOneEntryWithAscendingLocations) {
  auto rep = bitmap(5, 4, 8, 3, false);
  // Filling every byte with one value makes all 20 pixels the same colour whatever the order of
  // the samples.
  std::memset(rep->bitmapData(), 0x40, rep->totalBytes());
  LChColorTable t = createLChColorTableWithImageGamma(*rep, 1, 3);
  ASSERT_TRUE(t.built());
  ASSERT_EQ(t.count, 1u);
  EXPECT_EQ(t.colors[0].locationCount, 20u);
  EXPECT_EQ(t.colors[0].components[3], 1.0f) << "no alpha reads as opaque";
  EXPECT_TRUE(std::is_sorted(t.locations, t.locations + 20));
  // The last pixel is x = 4 in row 3. Rows are 15 bytes long, so its offset is 45 + 12 = 57.
  EXPECT_EQ(t.locations[19], uint32_t(3 * 15 + 4 * 3));
}

TEST(LChColorTable, KeysUseTheHighByteOfSixteenBitSamplesAndUnpremultiply) {
  auto deep = bitmap(2, 1, 16, 3, false);
  // Only red differs, and only in its low byte. The entry's brightness is 0x12 / 255, about
  // 0.0706; using the whole of 0x12AB would give about 0.0729.
  const uint16_t px[6] = {0x12AB, 0, 0, 0x1201, 0, 0};  // same high byte: one colour
  std::memcpy(deep->bitmapData(), px, sizeof px);
  LChColorTable t = createLChColorTableWithImageGamma(*deep, 1, 3);
  ASSERT_EQ(t.count, 1u);
  EXPECT_FLOAT_EQ(t.colors[0].components[2], float(0x12 / 255.0));

  auto pre = bitmap(1, 1, 8, 4, true);
  // Gamma 1 leaves the samples linear, so the brightness shows the division by alpha alone: 64 /
  // 128 = 0.5, not 64 / 255.
  const uint8_t p[4] = {64, 0, 0, 128};
  std::memcpy(pre->bitmapData(), p, 4);
  LChColorTable u = createLChColorTableWithImageGamma(*pre, 1, 3);
  ASSERT_EQ(u.count, 1u);
  EXPECT_FLOAT_EQ(u.colors[0].components[2], 0.5f) << "brightness of red 64/128";
}

TEST(LChColorTable, RefusesUndescribableImagesAndFreesHarmlessly) {
  auto rep = bitmap(2, 2, 8, 3, false);
  // A Lab space has no RGB reading for the samples. The refusal has its own status and leaves an
  // empty table with null arrays, not a half-filled one.
  rep->setColorSpace(test_profiles::lab());
  LChColorTable t = createLChColorTableWithImageGamma(*rep, 1, 3);
  EXPECT_EQ(t.status, LChColorTableStatus::NotDescribable);
  EXPECT_FALSE(t.built());
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.colors, nullptr);

  auto ok = bitmap(2, 2, 8, 3, false);
  LChColorTable u = createLChColorTableWithImageGamma(*ok, 1, 4);
  ASSERT_TRUE(u.built());
  // Copying a table copies the pointers and shares the storage. Freeing u twice must reset only u,
  // so the entries are still readable through copy afterwards.
  LChColorTable copy = u;
  LWFreeLChColorTable(&u);
  LWFreeLChColorTable(&u);
  EXPECT_EQ(u.count, 0u);
  EXPECT_EQ(u.colors, nullptr);
  // Freeing clears the arrays and the count but keeps the colour model.
  EXPECT_EQ(u.colorSpaceModel, 4);
  EXPECT_EQ(copy.colors[0].locationCount, 4u) << "a copy keeps the arrays alive";

  LChSpectrum s = createLChSpectrumFromLChColorTable(copy);
  // The spectrum follows the same rule as the table: a second free finds nothing left to release
  // and does no harm.
  LWFreeLChSpectrum(&s);
  LWFreeLChSpectrum(&s);
  EXPECT_EQ(s.count, 0u);
  EXPECT_EQ(s.bands, nullptr);
}

TEST(LChColorTable, ComparatorsAreStrictWeakOrdersEvenWithNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The list mixes NaN hues and chromas, both zeros, a negative hue and entries equal in hue and
  // lightness, so that every stage of the comparison has to decide something.
  std::vector<color_table_lch_entry_info> e = {
      entry(0.5f, 1, 2, 1, 1), entry(nan, 1, 2, 1, 1), entry(0.5f, 0, 2, 1, 1), entry(-0.0f, 3, 1, 1, 1),
      entry(0.0f, 3, 0, 1, 1), entry(0.5f, nan, 2, 1, 1), entry(nan, 0, 0, 1, 1), entry(-1, 9, 9, 1, 1),
  };
  // std::sort has undefined behaviour when its comparison is not a strict weak order. A plain < on
  // floats breaks that with NaN, which would seem equal to every number.
  auto less = [](const color_table_lch_entry_info& a, const color_table_lch_entry_info& b) {
    return LWCompareColorTableEntries(&a, &b) < 0;
  };
  for (const auto& a : e) {
    EXPECT_FALSE(less(a, a));
    for (const auto& b : e) {
      // Swapping the arguments must give the exact negative, so the comparator has to return
      // results of matching size and not just of opposite sign.
      EXPECT_EQ(LWCompareColorTableEntries(&a, &b), -LWCompareColorTableEntries(&b, &a));
      // Transitivity is tried on every triple of the list, as a cycle through a NaN would not show
      // up in pairs.
      for (const auto& c : e)
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
    }
  }
  std::sort(e.begin(), e.end(), less);
  EXPECT_EQ(e.front().components[0], -1.0f);
  // The entry with hue +0 has lightness 0 and the one with -0 has lightness 1. If the sign of zero
  // counted, the -0 entry would come first and this would read 1.
  EXPECT_EQ(e[1].components[2], 0.0f) << "-0 and +0 are one hue, ordered by lightness";
  EXPECT_TRUE(std::isnan(e.back().components[0])) << "NaN hues last";

  // The first member of the third key has all bits set; read as a signed number it would be -1 and
  // sort before 5.
  const color_table_pixel_key k[] = {{5, 9}, {5, 10}, {0xFFFFFFFFu, 0}, {5, 9}};
  EXPECT_LT(LWComparePixelKeys(&k[0], &k[1]), 0);
  EXPECT_GT(LWComparePixelKeys(&k[2], &k[1]), 0) << "keys compare unsigned";
  EXPECT_EQ(LWComparePixelKeys(&k[0], &k[3]), 0);
  // These keys differ only in their second member. LWComparePixelKeys orders them by it, but
  // LWPixelKeysDiffer looks at the first member alone and answers 0 or 1.
  EXPECT_EQ(LWPixelKeysDiffer(&k[0], &k[1]), 0);
  EXPECT_EQ(LWPixelKeysDiffer(&k[0], &k[2]), 1);
}

TEST(LChSpectrum, RoutesColoursIntoTheirBands) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LChColorTable lch = tableOf(0, {
      entry(deg(10), 0.005f, 50, 1, 4),      // grey: band 360, hue 0
      entry(deg(359.6), 20, 40, 1, 1),       // band 0 as -0.4 degrees
      entry(deg(0.4), 30, 60, 0.5f, 3),      // band 0 too
      entry(deg(90), 10, 10, 0, 100),        // transparent: left out
      entry(deg(-90), 10, 30, 1, 2),         // -90 degrees is band 270
      entry(nan, 10, 30, 1, 5),              // not a number: neutral, never outside the bands
  });
  LChSpectrum s = createLChSpectrumFromLChColorTable(lch);
  // One band for each whole degree from 0 to 359, and band 360 for colours without a usable hue.
  ASSERT_EQ(s.count, 361u);
  const LChSpectrumBand& grey = s.bands[360];
  // The grey entry brings 4 pixels and the NaN entry 5. A NaN hue turned into a band number could
  // point anywhere, so it has to be caught before that.
  EXPECT_EQ(grey.pixelCount, 9u);
  EXPECT_EQ(grey.hueMin, 0.0f);
  EXPECT_EQ(grey.hueMax, 0.0f);
  // Means are weighted by pixel count: (200 + 150) / 9 is about 38.9, where a plain mean of the
  // two entries would be 40.
  EXPECT_FLOAT_EQ(grey.lightnessMean, (50 * 4 + 30 * 5) / 9.0f);
  const LChSpectrumBand& red = s.bands[0];
  EXPECT_EQ(red.pixelCount, 4u);
  // 359.6 degrees is recorded as -0.4, next to the hues just above zero. The mean is then (-0.4 +
  // 3 * 0.4) / 4 = 0.2 degrees; without the shift it would be about 90.
  EXPECT_NEAR(red.hueMin, LWDegreesToRadians(-0.4), 1e-6);
  EXPECT_NEAR(red.hueMax, LWDegreesToRadians(0.4), 1e-6);
  EXPECT_NEAR(red.hueMean, (LWDegreesToRadians(-0.4) + 3 * LWDegreesToRadians(0.4)) / 4, 1e-6);
  EXPECT_FLOAT_EQ(red.chromaMean, (20 + 3 * 30) / 4.0f);
  EXPECT_FLOAT_EQ(red.alphaMin, 0.5f);
  EXPECT_FLOAT_EQ(red.alphaMean, (1 + 3 * 0.5f) / 4);
  // The hundred transparent pixels at 90 degrees leave no trace, and an empty band reads 0 rather
  // than the starting value of a search for the maximum.
  EXPECT_EQ(s.bands[90].pixelCount, 0u);
  EXPECT_EQ(s.bands[90].chromaMax, 0.0f);
  EXPECT_EQ(s.bands[270].pixelCount, 2u);

  // Model 3 gives the hue in turns: 0.25 * 360 is band 90, and 1.0 is 360 degrees, which must wrap
  // to band 0 and not land in the neutral band. The band's mean hue is still in radians.
  LChColorTable hsb = tableOf(3, {entry(0.25f, 0.5f, 0.5f, 1, 1), entry(1.0f, 0.5f, 0.5f, 1, 1)});
  LChSpectrum t = createLChSpectrumFromLChColorTable(hsb);
  EXPECT_EQ(t.bands[90].pixelCount, 1u) << "a quarter turn";
  EXPECT_EQ(t.bands[0].pixelCount, 1u) << "a whole turn is red";
  EXPECT_NEAR(t.bands[90].hueMean, kLWPi / 2, 1e-6);

  // The cut is chroma below 0.01 in double: the float nearest 0.01 is just below it.
  LChColorTable edge = tableOf(0, {entry(deg(200), 0.01f, 50, 1, 1), entry(deg(200), 0.0101f, 50, 1, 1)});
  LChSpectrum e = createLChSpectrumFromLChColorTable(edge);
  EXPECT_EQ(e.bands[360].pixelCount, 1u);
  EXPECT_EQ(e.bands[200].pixelCount, 1u);

  // A table without entries still gives the full set of bands, so a caller can index them without
  // looking at the table first.
  LChSpectrum empty = createLChSpectrumFromLChColorTable(LChColorTable{});
  ASSERT_EQ(empty.count, 361u);
  for (uint64_t b = 0; b < 361; ++b) EXPECT_EQ(empty.bands[b].pixelCount, 0u);
}

TEST(LChSpectrum, HueSortedSpectrumAveragesPerDegree) {
  // 45.2 and 44.9 both round to 45 and share a band. Weighted by 1 and 3 pixels, their chroma is
  // 130 / 4 = 32.5 and their lightness 260 / 4 = 65.
  const std::vector<color_table_lch_entry_info> colours = {entry(deg(45.2), 10, 20, 1, 1), entry(deg(44.9), 40, 80, 1, 3),
                                                           entry(deg(359.7), 5, 5, 0, 2)};
  auto rep = bitmap(1, 1, 8, 3, false);
  std::vector<color_table_lch_entry_info> out = createLChColorSpectrumFromColorTable(*rep, colours.data(), 3);
  ASSERT_EQ(out.size(), 361u);
  EXPECT_EQ(out[45].locationCount, 4u);
  // The hue is the band's own whole degree, not the weighted mean of its colours, which would be
  // 44.975.
  EXPECT_FLOAT_EQ(out[45].components[0], deg(45));
  EXPECT_FLOAT_EQ(out[45].components[1], (10 + 3 * 40) / 4.0f);
  EXPECT_FLOAT_EQ(out[45].components[2], (20 + 3 * 80) / 4.0f);
  EXPECT_EQ(out[0].locationCount, 2u) << "no alpha test, 359.7 degrees is band 0";
  EXPECT_EQ(out[360].locationCount, 0u);
}

TEST(LChColorTable, LargeImagesGroupOnSeveralThreadsLikeOnOne) {
  // 700 x 500 RGBA: random colours, plus colours crowded into a few buckets, with varying alpha
  // or one alpha, so that both the small and the radix bucket sorts run, with and without the
  // alpha pass.
  for (bool oneAlpha : {false, true}) {
    SCOPED_TRACE(oneAlpha ? "one alpha" : "alphas differ");
    auto rep = bitmap(700, 500, 8, 4, true, F::AlphaNonpremultiplied);
    // A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same picture on
    // every run and platform.
    uint32_t seed = 12345;
    auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int64_t i = 0; i < 700 * 500; ++i) {
      // Pixel i is addressed as 4 * i, which relies on rows of exactly 2800 bytes without padding.
      // The loc / 4 further down relies on it too.
      uint8_t* p = rep->bitmapData() + 4 * i;
      const uint32_t r = rnd();
      if (i % 2) {
        p[0] = uint8_t(r >> 8); p[1] = uint8_t(r >> 16); p[2] = uint8_t(r >> 24); p[3] = 255;
      } else if (!oneAlpha) {
        // Three reds, one green and five blues make 15 colours, each with alpha 250, 251 or 252.
        // About half the pixels thus fall into at most 45 groups.
        p[0] = uint8_t(0x10 * ((r >> 8) % 3)); p[1] = 0x20; p[2] = uint8_t(0x10 * ((r >> 12) % 5));
        p[3] = uint8_t(250 + (r >> 20) % 3);
      } else {
        // Every top 4 bits, low bits 0 or 1 in red: one bucket, every digit of its sort.
        p[0] = uint8_t(0x10 * ((r >> 8) % 16) + (r >> 31)); p[1] = uint8_t(0x10 * ((r >> 12) % 16));
        // With two values for the low bit of red this gives up to 16 * 2 * 16 * 16 = 8192 colours,
        // all opaque like the odd pixels, so the image has a single alpha.
        p[2] = uint8_t(0x10 * ((r >> 16) % 16)); p[3] = 255;
      }
    }
    LChColorTable t = createLChColorTableWithImageGamma(*rep, 1, 3);
    ASSERT_TRUE(t.built()) << t.error;
    ASSERT_EQ(t.locationCount, 350000u);
    std::vector<bool> seen(350000, false);
    uint64_t total = 0;
    std::set<uint32_t> keys;
    for (uint64_t i = 0; i < t.count; ++i) {
      const color_table_lch_entry_info& e = t.colors[i];
      total += e.locationCount;
      uint32_t key;
      std::memcpy(&key, rep->bitmapData() + t.locations[e.firstLocation], 4);
      // The four bytes of a pixel serve as its identity. An insert that fails would mean that the
      // grouping had split one colour over two entries.
      EXPECT_TRUE(keys.insert(key).second) << "each colour is one entry";
      for (uint32_t j = 0; j < e.locationCount; ++j) {
        const uint32_t loc = t.locations[e.firstLocation + j];
        ASSERT_EQ(loc % 4, 0u);
        ASSERT_FALSE(seen[loc / 4]);
        seen[loc / 4] = true;
        uint32_t other;
        std::memcpy(&other, rep->bitmapData() + loc, 4);
        // Every pixel of an entry must match the entry's first pixel byte for byte, so no two
        // colours were merged.
        ASSERT_EQ(other, key);
        if (j > 0) {
          ASSERT_LT(t.locations[e.firstLocation + j - 1], loc);
        }
      }
    }
    EXPECT_EQ(total, 350000u);
    EXPECT_EQ(keys.size(), t.count);
    // The same table on every run.
    LChColorTable again = createLChColorTableWithImageGamma(*rep, 1, 3);
    ASSERT_EQ(again.count, t.count);
    // Comparing bytes is stricter than comparing floats: it also covers firstLocation and the
    // counts, and it tells -0 from +0. The order in which threads finish must not show in any of
    // them.
    EXPECT_EQ(0, std::memcmp(again.colors, t.colors, t.count * sizeof(color_table_lch_entry_info)));
    // Only an image with one alpha gets the colour lookup that the rest of the loop examines.
    if (!oneAlpha) continue;
    // The same picture at 16 bits: its colour lookup counts on the colours' order in the sort.
    auto wide = bitmap(700, 500, 16, 4, true, F::AlphaNonpremultiplied);
    for (int64_t i = 0; i < 700 * 500 * 4; ++i) {
      // Multiplying by 257 repeats the byte in both halves, 0x12 becoming 0x1212. Grouping goes by
      // the high byte, so the wide image must have as many colours as the narrow one.
      const uint16_t v = uint16_t(rep->bitmapData()[i] * 257);
      std::memcpy(wide->bitmapData() + 2 * i, &v, 2);
    }
    LChColorTable w = createLChColorTableWithImageGamma(*wide, 1, 3);
    ASSERT_TRUE(w.built()) << w.error;
    ASSERT_TRUE(w.colorLookup);
    ASSERT_EQ(w.count, t.count);
    PixelManipulationOffsets o;
    ASSERT_TRUE(initializePixelManipulationOffsets(*wide, &o, 1));
    for (uint64_t i = 0; i < w.count; ++i) {
      const color_table_lch_entry_info& e = w.colors[i];
      for (uint32_t j = 0; j < e.locationCount; ++j) {
        const uint32_t loc = w.locations[e.firstLocation + j];
        // A pixel is four samples of two bytes, hence the division by 8. Each lookup has to lead
        // back to the entry that lists the pixel.
        ASSERT_EQ(LWColorTableEntryOfPixel(w, o, (loc % o.bytesPerRow) / 8, loc / o.bytesPerRow), i);
      }
    }
  }
}

// The table's threads share out bands of rows, buckets of colours and slices of the pixels as
// they come: the table must not depend on how many there are. Each layout takes its own road
// through the readers (three bytes a pixel, four, 16-bit samples, padded rows).
TEST(LChColorTable, OneThreeAndSixteenWorkersGiveTheSameTable) {
  struct Case {
    const char* name;
    int64_t bps, spp;
    bool alpha;
    uint64_t format;
    // Bytes per row, given only for the padded case: 640 * 3 + 13 = 1933, an odd number, so its
    // rows start at both odd and even offsets.
    int64_t row;
  };
  const Case cases[] = {
      {"rgb8", 8, 3, false, 0, 0},
      {"rgba8", 8, 4, true, F::AlphaNonpremultiplied, 0},
      {"rgba16 premultiplied", 16, 4, true, 0, 0},
      {"rgb8 padded rows", 8, 3, false, 0, 640 * 3 + 13},
      {"rgb16", 16, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rep = bitmap(640, 300, c.bps, c.spp, c.alpha, c.format, c.row);
    ASSERT_TRUE(rep);
    PixelManipulationOffsets o;
    ASSERT_TRUE(initializePixelManipulationOffsets(*rep, &o, 1));
    uint32_t seed = 99;
    auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // A smooth gradient with a little noise (colours repeat nearby), a flat block and random pixels.
    for (int64_t y = 0; y < 300; ++y)
      for (int64_t x = 0; x < 640; ++x) {
        const uint32_t r = rnd();
        // The sums stay within a byte: at most 213 + 7 for red, 149 + 3 for green and 187 for
        // blue, so the gradient never wraps.
        uint8_t px[4] = {uint8_t(x / 3 + (r >> 29)), uint8_t(y / 2 + (r >> 30)), uint8_t((x + y) / 5), 255};
        if (x > 500 && y > 200) px[0] = px[1] = px[2] = 77;
        // This comes after the flat block is painted, so about one pixel in eleven is random
        // inside the block too.
        if ((r >> 8) % 11 == 0) px[0] = uint8_t(r >> 12), px[1] = uint8_t(r >> 20), px[2] = uint8_t(r >> 24);
        // Alpha runs from 250 to 255. The samples are limited to it so that the premultiplied
        // layout holds valid pixels; the straight one gets the same treatment.
        if (c.alpha) px[3] = uint8_t(250 + (r >> 16) % 6), px[0] = std::min(px[0], px[3]), px[1] = std::min(px[1], px[3]),
                     px[2] = std::min(px[2], px[3]);
        // Writing through the offsets lets one loop fill all the layouts, whatever their sample
        // order, sample size and row length.
        const uint64_t offsets[4] = {o.redOffset, o.greenOffset, o.blueOffset, o.alphaOffset};
        for (int s = 0; s < int(c.spp); ++s) {
          uint8_t* d = o.bitmapData + offsets[s] + y * o.bytesPerRow + x * o.bytesPerPixel;
          if (c.bps == 8) *d = px[s];
          else {
            // The low byte varies with the position and has to be ignored by the grouping, while
            // the high byte carries the colour.
            const uint16_t v = uint16_t(px[s] << 8 | ((x + s) & 0xFF));
            std::memcpy(d, &v, 2);
          }
        }
      }
    for (int64_t model : {0, 3}) {
      SCOPED_TRACE(model);
      // The table built by a single worker is the reference for the others. It is checked against
      // the pixels first, since agreement between tables alone would not show that they are right.
      LChColorTable one = createLChColorTableWithOptions(*rep, 1 / 2.2, model, LChColorTableOptions{1});
      ASSERT_TRUE(one.built()) << one.error;
      // Makes sure that the picture has enough colours to give the workers something to share.
      ASSERT_GT(one.count, 1000u);
      // 16-bit samples of one alpha: a lookup from the pixel's colour; otherwise an index of every pixel.
      EXPECT_EQ(bool(one.colorLookup), c.bps == 16 && !c.alpha);
      // A table has either the index of every pixel or the colour lookup, not both.
      EXPECT_EQ(one.entryOfPixel != nullptr, !one.colorLookup);
      // Every pixel's entry is the one that lists its location.
      std::vector<bool> seen(640 * 300, false);
      for (uint64_t i = 0; i < one.count; ++i) {
        const color_table_lch_entry_info& e = one.colors[i];
        for (uint32_t j = 0; j < e.locationCount; ++j) {
          const uint32_t loc = one.locations[e.firstLocation + j];
          // The padding has to be taken out to get a pixel number: in the 1933-byte rows, location
          // 1936 is row 1, x = 1, which is pixel 641.
          const uint64_t pixel = (loc / o.bytesPerRow) * 640 + (loc % o.bytesPerRow) / o.bytesPerPixel;
          ASSERT_LT(pixel, seen.size());
          ASSERT_FALSE(seen[pixel]);
          seen[pixel] = true;
          ASSERT_EQ(LWColorTableEntryOfPixel(one, o, int64_t(pixel % 640), int64_t(pixel / 640)), i);
        }
      }
      for (unsigned workers : {3u, 16u}) {
        LChColorTable t = createLChColorTableWithOptions(*rep, 1 / 2.2, model, LChColorTableOptions{workers});
        ASSERT_TRUE(t.built()) << t.error;
        ASSERT_EQ(t.count, one.count) << workers << " workers";
        EXPECT_EQ(0, std::memcmp(t.colors, one.colors, one.count * sizeof(color_table_lch_entry_info))) << workers;
        // The locations are compared as well as the entries, because two workers could find the
        // same groups and still list a group's pixels in another order.
        EXPECT_EQ(0, std::memcmp(t.locations, one.locations, 640 * 300 * sizeof(uint32_t))) << workers;
        if (one.entryOfPixel) {
          ASSERT_NE(t.entryOfPixel, nullptr);
          EXPECT_EQ(0, std::memcmp(t.entryOfPixel, one.entryOfPixel, 640 * 300 * sizeof(uint32_t))) << workers;
        } else {
          ASSERT_TRUE(t.colorLookup);
          // The lookup has two numbers for each group and one for each colour of the table, which
          // gives the two sizes compared here.
          EXPECT_EQ(0, std::memcmp(t.colorLookup.groups, one.colorLookup.groups,
                                   2 * LChColorLookup::kGroups * sizeof(uint32_t))) << workers;
          EXPECT_EQ(0, std::memcmp(t.colorLookup.entries, one.colorLookup.entries, one.count * sizeof(uint32_t)))
              << workers;
        }
        // The builder's threads sum the spectrum in groups of bands; one pass over the entries
        // in table order (a copy of the table without the builder's storage) must agree bit for bit.
        LChColorTable bare = t;
        // Only the ownership is dropped. The pointers of bare stay valid because t still holds the
        // storage, so bare must not be used after t is gone.
        bare.storage.reset();
        const LChSpectrum built = createLChSpectrumFromLChColorTable(t);
        const LChSpectrum summed = createLChSpectrumFromLChColorTable(bare);
        ASSERT_EQ(built.count, kLChSpectrumBandCount);
        ASSERT_EQ(summed.count, kLChSpectrumBandCount);
        // Floating-point addition is not associative, so equal bits require the entries of a band
        // to be added in the same order on both paths.
        EXPECT_EQ(0, std::memcmp(built.bands, summed.bands, kLChSpectrumBandCount * sizeof(LChSpectrumBand))) << workers;
      }
    }
  }
}

// Hue, then lightness, then chroma, ties (one colour at several alphas) by first pixel, in every
// model: the order LWCompareColorTableEntries gives.
TEST(LChColorTable, EntriesOrderedByHueLightnessChromaThenFirstPixel) {
  auto rep = bitmap(300, 200, 8, 4, true, F::AlphaNonpremultiplied);
  uint32_t seed = 777;
  auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int64_t i = 0; i < 300 * 200; ++i) {
    uint8_t* p = rep->bitmapData() + 4 * i;
    const uint32_t r = rnd();
    // Every seventh pixel is grey: 8572 pixels share 256 levels and 4 alphas, so many greys recur
    // with another alpha. Those are the ties this test needs.
    const bool grey = i % 7 == 0;
    p[0] = uint8_t(r >> 8);
    p[1] = grey ? p[0] : uint8_t(r >> 16);
    p[2] = grey ? p[0] : uint8_t(r >> 24);
    // Four alphas, 252 to 255. They separate entries in the grouping but are not part of the
    // comparison.
    p[3] = uint8_t(252 + (r >> 4) % 4);
  }
  for (int64_t model : {0, 1, 2, 3, 4}) {
    LChColorTable t = createLChColorTableWithImageGamma(*rep, 1 / 2.2, model);
    ASSERT_TRUE(t.built()) << t.error;
    uint64_t ties = 0;
    for (uint64_t i = 1; i < t.count; ++i) {
      const int c = LWCompareColorTableEntries(&t.colors[i - 1], &t.colors[i]);
      ASSERT_LE(c, 0) << "model " << model << " entry " << i;
      // For equal colours the comparison can't decide, so the start of each entry's run in the
      // locations does. Without such a rule the order could change from one build to the next.
      if (c == 0) {
        ++ties;
        ASSERT_LT(t.colors[i - 1].firstLocation, t.colors[i].firstLocation) << "model " << model << " entry " << i;
      }
    }
    // Without a single tie the check above would never have run and the test would pass without
    // showing anything.
    EXPECT_GT(ties, 0u) << "model " << model;
  }
}

// The table of a 16-bit image whose pixels share one alpha finds each pixel's entry from its
// colour: colours it holds give their entry, others (and other alphas) the entry count. 8-bit
// images (whose index the shift reads) and planes keep the index.
TEST(LChColorTable, SixteenBitsOfOneAlphaGiveAColourLookupInsteadOfAnIndex) {
  struct Case {
    const char* name;
    int64_t bps;
    bool alpha, planar;
  };
  const Case cases[] = {{"rgba8, alpha 200", 8, true, false},
                        {"rgba16, alpha 200", 16, true, false},
                        {"rgb8 planar", 8, false, true},
                        {"rgb16 planar", 16, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rep = BitmapImageRep::create(layout(11, 6, c.bps, c.alpha ? 4 : 3, c.alpha, F::AlphaNonpremultiplied, c.planar),
                                      nullptr);
    ASSERT_TRUE(rep);
    PixelManipulationOffsets o;
    ASSERT_TRUE(initializePixelManipulationOffsets(*rep, &o, 1));
    // Colours that differ in one sample's low or high bits only (neighbours in the lookup's order).
    const uint8_t palette[5][3] = {{0, 0, 0}, {255, 255, 255}, {16, 0, 0}, {17, 0, 0}, {16, 0, 240}};
    for (int64_t y = 0; y < 6; ++y)
      for (int64_t x = 0; x < 11; ++x) {
        const uint8_t* p = palette[(x + 2 * y) % 5];
        // Every pixel has alpha 200; the layouts with three samples leave the fourth value
        // unwritten.
        const uint8_t px[4] = {p[0], p[1], p[2], 200};
        const uint64_t offsets[4] = {o.redOffset, o.greenOffset, o.blueOffset, o.alphaOffset};
        for (int s = 0; s < (c.alpha ? 4 : 3); ++s) {
          uint8_t* d = o.bitmapData + offsets[s] + y * o.bytesPerRow + x * o.bytesPerPixel;
          if (c.bps == 8) *d = px[s];
          else {
            // x * 5 + y is at most 55, so it stays within the low byte and can't disturb the
            // colour above it.
            const uint16_t v = uint16_t(px[s] << 8 | (x * 5 + y));
            std::memcpy(d, &v, 2);
          }
        }
      }
    LChColorTable t = createLChColorTableWithImageGamma(*rep, 1 / 2.2, 0);
    ASSERT_TRUE(t.built()) << t.error;
    ASSERT_EQ(t.count, 5u);
    EXPECT_EQ(bool(t.colorLookup), c.bps == 16 && !c.planar);
    EXPECT_EQ(t.entryOfPixel != nullptr, !t.colorLookup);
    for (uint64_t i = 0; i < t.count; ++i) {
      const color_table_lch_entry_info& e = t.colors[i];
      for (uint32_t j = 0; j < e.locationCount; ++j) {
        const uint32_t loc = t.locations[e.firstLocation + j];
        // Rows and columns come from the row length and the pixel step of the layout, so the same
        // arithmetic serves planar and interleaved images.
        const int64_t y = loc / o.bytesPerRow;
        const int64_t x = (loc % o.bytesPerRow) / o.bytesPerPixel;
        EXPECT_EQ(LWColorTableEntryOfPixel(t, o, x, y), i) << x << ", " << y;
      }
    }
    // Columns run from 0 to 10, so 11 is the first one outside. The entry count, one past the last
    // valid entry, stands for "not found".
    EXPECT_EQ(LWColorTableEntryOfPixel(t, o, 11, 0), t.count) << "outside the image";
    EXPECT_EQ(LWColorTableEntryOfPixel(t, o, 0, -1), t.count) << "outside the image";
    if (!t.colorLookup) continue;
    // Each of these lies one step from a colour that is present, (17, 0, 0), (16, 0, 240) and
    // black, so a search that settles for the nearest neighbour would be caught.
    EXPECT_EQ(t.colorLookup.entryOfColor(18, 0, 0), t.count) << "a colour the image doesn't have";
    EXPECT_EQ(t.colorLookup.entryOfColor(16, 0, 241), t.count);
    EXPECT_EQ(t.colorLookup.entryOfColor(0, 0, 1), t.count);
    // The same colour with another alpha is not in the table.
    uint8_t* first = o.bitmapData + o.alphaOffset;
    const int64_t x0 = 0, y0 = 0;
    // Has to be read before the alpha is overwritten: the lookup goes by what the pixel holds now,
    // so the same call gives another answer afterwards.
    const uint64_t before = LWColorTableEntryOfPixel(t, o, x0, y0);
    if (c.bps == 8) {
      *first = 199;
    } else {
      const uint16_t v = 199 << 8;
      std::memcpy(first, &v, 2);
    }
    EXPECT_EQ(LWColorTableEntryOfPixel(t, o, x0, y0), t.count);
    EXPECT_LT(before, t.count);
  }
}

TEST(LChColorTable, PlanarSixteenBitAlphaFirstImagesGroupByHighBytes) {
  auto rep = BitmapImageRep::create(layout(9, 4, 16, 4, true, F::AlphaFirst, true), nullptr);  // premultiplied
  ASSERT_TRUE(rep);
  PixelManipulationOffsets o;
  ASSERT_TRUE(initializePixelManipulationOffsets(*rep, &o, 1));
  // The first two colours have equal premultiplied samples and differ only by alpha, so they must
  // stay apart: unpremultiplied, their reds are 90 / 128 and 90 / 255.
  const uint8_t palette[3][4] = {{90, 10, 20, 128}, {90, 10, 20, 255}, {0, 0, 0, 0}};  // r, g, b, a
  for (int64_t y = 0; y < 4; ++y)
    for (int64_t x = 0; x < 9; ++x) {
      // Each row of nine holds every colour three times, which over four rows makes the 12 pixels
      // per entry expected below.
      const uint8_t* c = palette[(x + y) % 3];
      const uint64_t offsets[4] = {o.redOffset, o.greenOffset, o.blueOffset, o.alphaOffset};
      for (int s = 0; s < 4; ++s) {
        const uint16_t v = uint16_t(c[s] << 8 | (x * 7 + y) % 256);  // low bytes differ within a colour
        std::memcpy(o.bitmapData + offsets[s] + y * o.bytesPerRow + x * o.bytesPerPixel, &v, 2);
      }
    }
  LChColorTable t = createLChColorTableWithImageGamma(*rep, 0.5, 3);
  ASSERT_TRUE(t.built()) << t.error;
  ASSERT_EQ(t.count, 3u);
  std::set<uint32_t> all(t.locations, t.locations + 36);
  EXPECT_EQ(all.size(), 36u);
  // The largest location is the last pixel's offset within a plane, three rows plus 16 bytes. The
  // offset of the sample's own plane is not part of it, although alpha comes first here.
  EXPECT_EQ(*all.rbegin(), uint32_t(3 * o.bytesPerRow + 8 * 2));
  for (uint64_t i = 0; i < t.count; ++i) {
    const color_table_lch_entry_info& e = t.colors[i];
    EXPECT_EQ(e.locationCount, 12u);
    const uint32_t loc = t.locations[e.firstLocation];
    uint8_t px[4];
    LWReadPixelRGBA8(px, (loc % o.bytesPerRow) / 2, loc / o.bytesPerRow, &o);
    ColorRecord c = LWMakeRGBAFromBytes(px[0], px[1], px[2], px[3]);
    // Alpha has to be divided out before the gamma is applied. The curve is a power, so the other
    // order would bend the premultiplied value and give another colour.
    LWUnpremultiplyRGBA(&c);
    LWPowInverseGammaRGB(&c, 0.5);
    const ColorRecord hsb = LWRGBToHSB(c);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(e.components[k], float(hsb[k]));
    // Alpha is taken from the high byte and doesn't go through the gamma: 128 gives 128 / 255,
    // about 0.502.
    EXPECT_FLOAT_EQ(e.components[3], float(px[3] / 255.0));
  }
}
