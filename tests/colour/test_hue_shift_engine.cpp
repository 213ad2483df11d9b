// The hue-shift engine: both paths against a plain per-pixel shift, worker counts and ways of
// sharing the writes, display modes, the exclusion mask, destinations and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "BitmapImageRep+HueShift.h"
#include "BitmapImageRep+PixelAccess.h"
#include "HueShiftFixtures.h"
#include "LWCIEConversions.h"
#include "LWColorMath.h"
#include "LWColorSpaceMatrices.h"
#include "LWHueShiftSelection.h"
#include "LWHueShiftWorkers.h"
#include "LWVectorMath.h"

using namespace hsfix;

namespace {

// Runs the engine inside workerLines, which collects the lines the workers print. The result is
// null when the engine refuses, and it is dest itself when dest was fit to be written, so tests
// compare pointers as well as pixels.
std::shared_ptr<BitmapImageRep> shift(const std::shared_ptr<BitmapImageRep>& src, const HueShiftParameters& p,
                                      const std::shared_ptr<BitmapImageRep>& dest = nullptr, uint64_t workers = 0,
                                      HueShiftTableWrites writes = HueShiftTableWrites::Automatic) {
  std::shared_ptr<BitmapImageRep> out;
  workerLines([&] { out = hueShiftWithOptions(src, p, dest, HueShiftOptions{workers, writes}); });
  return out;
}

// The model's record of a linear RGB colour and back, as a plain per-pixel shift does it.
struct PlainShift {
  // 0 is LCh from Luv, 1 LCh from Lab, 2 HCL, 3 HSB and 4 HSL, as the branches of run() choose
  // them.
  uint64_t model;
  HueShiftParameters p;  // normalised
  Matrix3x3 toXyz{}, fromXyz{};

  explicit PlainShift(const HueShiftParameters& params) : model(params.colorSpaceModel), p(params) {
    // Only this copy is normalised; the tests hand the engine their own record as it is, so the
    // engine has to reach the same normalised values itself.
    LWNormalizeHueShiftParameters(&p);
    LWRGBToXYZMatrixFromColorSpace(&toXyz, ColorSpace::sRGB());
    // Without a gamut fromXyz stays all zeros. That does no harm in models 2 to 4, which use
    // neither matrix, but models 0 and 1 need a gamut to get back to RGB.
    if (p.colorGamut) p.colorGamut->copy_XYZ_to_RGB_matrix(&fromXyz);
  }

  // Shifts one linear colour; false when it is not selected. asFloats: the colour table's precision.
  bool run(ColorRecord linear, bool asFloats, bool clampHCL, ColorRecord* rgb) const {
    // The colour table holds its components as floats. Rounding each one through float before the
    // shift repeats that loss; without it a result near a rounding boundary could differ by one in
    // a byte.
    auto f = [&](double v) { return asFloats ? double(float(v)) : v; };
    double w = 0;
    if (model < 2) {
      ColorRecord c = model == 0 ? LWRGBToLChuv(&toXyz, linear) : LWRGBToLChab(&toXyz, linear);
      for (double& v : c.c) v = f(v);
      // The LWShift functions change the colour in place and return its weight, so the conversion
      // back to RGB must come after this call.
      w = LWShiftLChColor(&c, &p, true);
      *rgb = model == 0 ? LWLChuvToRGB(&fromXyz, c) : LWLChabToRGB(&fromXyz, c);
    } else if (model == 2) {
      HCLColorRecord c = LWRGBToHCL(linear);
      // The record's fields run hue, chroma, luma, alpha, saturation. All five are rounded,
      // because the table stores the saturation as a fifth component instead of working it out
      // again.
      c = HCLColorRecord{f(c.hue), f(c.chroma), f(c.luma), f(c.alpha), f(c.saturation)};
      w = LWShiftHCLColor(&c, &p, true);
      *rgb = LWHCLToRGB(c);
      // The comparison with the 16-bit row path asks for this clamp; the one with the 8-bit table
      // path goes straight on to gamma and bytes.
      if (clampHCL) LWClampRGBA(rgb);
    } else {
      ColorRecord c = model == 3 ? LWRGBToHSB(linear) : LWRGBToHSL(linear);
      for (double& v : c.c) v = f(v);
      w = model == 3 ? LWShiftHSBColor(&c, &p, true) : LWShiftHSLColor(&c, &p, true);
      *rgb = model == 3 ? LWHSBToRGB(c) : LWHSLToRGB(c);
    }
    // A weight of 0 means not selected, and callers then ignore rgb. A NaN weight also compares
    // false and counts as not selected.
    return w > 0.0;
  }
};

struct Layout {
  const char* name;
  int64_t bits;
  bool alpha, premultiplied;
  // Extra bytes after the samples of each row; 0 asks for the default row length.
  int64_t rowPadding;
  bool planar;
};

BitmapImageRep::Layout make(const Layout& k, int64_t w, int64_t h) {
  const int64_t spp = k.alpha ? 4 : 3;
  // The row length is given in bytes and only for padded layouts. With 23 RGB pixels of 8 bits and
  // 5 bytes of padding it is 23 * 3 * 1 + 5 = 74. A planar row holds one sample per pixel, so
  // there the width is not multiplied by spp.
  const int64_t row = k.rowPadding ? (k.planar ? w : w * spp) * (k.bits / 8) + k.rowPadding : 0;
  return layout(w, h, k.bits, k.alpha, k.premultiplied, row, k.planar);
}

// Every way the 8-bit writes can be shared, and the choice left to the workers.
const HueShiftTableWrites kWaysOfWriting[] = {HueShiftTableWrites::Automatic, HueShiftTableWrites::Bands,
                                              HueShiftTableWrites::ByEntry, HueShiftTableWrites::ByPixel,
                                              HueShiftTableWrites::Patches};

const Layout kLayouts8[] = {{"RGB", 8, false, false, 0, false},
                            {"RGBA straight", 8, true, false, 0, false},
                            {"RGBA premultiplied", 8, true, true, 0, false},
                            {"RGB padded rows", 8, false, false, 5, false},
                            {"RGBA planar", 8, true, false, 0, true}};
// The padding here is an even number of bytes, which keeps the 16-bit samples of every row on
// two-byte boundaries.
const Layout kLayouts16[] = {{"RGB", 16, false, false, 0, false},
                             {"RGBA straight", 16, true, false, 0, false},
                             {"RGBA premultiplied", 16, true, true, 0, false},
                             {"RGB padded rows", 16, false, false, 6, false}};

}  // namespace

// One computation per distinct colour gives every pixel the bytes a per-pixel shift gives it.
TEST(HueShiftEngine, ColorTablePathEqualsPerPixelShift) {
  for (const Layout& k : kLayouts8) {
    for (uint64_t model = 0; model < 5; ++model) {
      // The palette repeats colours over the 391 pixels, so one table entry has many locations to
      // be written, which is where the ways of sharing the writes differ.
      auto src = palettePicture(make(k, 23, 17), 7);
      const HueShiftParameters p = parametersFor(*src, model);
      for (HueShiftTableWrites writes : kWaysOfWriting) {
        SCOPED_TRACE(::testing::Message() << "way of writing " << int(writes));
        auto out = shift(src, p, nullptr, 0, writes);
        ASSERT_TRUE(out) << k.name;
        const PlainShift plain(p);
        PixelManipulationOffsets so;
        ASSERT_TRUE(initializePixelManipulationOffsets(*src, &so, kGamma));
        // Counts selected pixels, so that a selection that matched nothing cannot pass as a
        // success.
        int changed = 0;
        for (int64_t y = 0; y < src->pixelsHigh(); ++y) {
          for (int64_t x = 0; x < src->pixelsWide(); ++x) {
            uint8_t in[4], got[4], want[4];
            LWReadPixelRGBA8(in, x, y, &so);
            ColorRecord c = LWMakeRGBAFromBytes(in[0], in[1], in[2], in[3]);
            // Premultiplication applies to the gamma-encoded values, so it is undone before
            // linearising; on the way back the gamma comes first and the premultiplying second.
            // Swapping either pair would change the colours of translucent pixels.
            if (k.premultiplied) LWUnpremultiplyRGBA(&c);
            LWPowInverseGammaRGB(&c, kGamma);
            ColorRecord rgb;
            // Unselected pixels must keep their exact bytes, not bytes that went through linear
            // light and back.
            std::memcpy(want, in, 4);
            if (plain.run(c, true, false, &rgb)) {
              LWPowGammaRGB(&rgb, kGamma);
              if (k.premultiplied) LWPremultiplyRGBA(&rgb);
              LWRGBAToBytes(rgb.c, want);
              ++changed;
            }
            PixelManipulationOffsets oo;
            initializePixelManipulationOffsets(*out, &oo, kGamma);
            LWReadPixelRGBA8(got, x, y, &oo);
            // Layouts without alpha have three stored samples, so the fourth value that the reader
            // delivers is not compared.
            for (int i = 0; i < (k.alpha ? 4 : 3); ++i)
              ASSERT_EQ(got[i], want[i]) << k.name << " model " << model << " at " << x << "," << y << " sample " << i;
          }
        }
        EXPECT_GT(changed, 0) << k.name << " model " << model;
        // Bytes between rows come from the source too.
        if (k.rowPadding) {
          // Bytes of a row that hold samples: 23 * 24 / 8 = 69 in the padded layout, which leaves
          // 5 of its 74 bytes to compare.
          const uint64_t used = uint64_t(src->pixelsWide() * src->bitsPerPixel() / 8);
          for (int64_t y = 0; y < src->pixelsHigh(); ++y)
            EXPECT_EQ(std::memcmp(out->bitmapData() + y * src->bytesPerRow() + used,
                                  src->bitmapData() + y * src->bytesPerRow() + used, src->bytesPerRow() - used), 0);
        }
      }
    }
  }
}

// Every pixel of a 16-bit image, with a partial exclusion mask, as a plain per-pixel shift
// through the pixel readers and writers gives it.
TEST(HueShiftEngine, RowPathEqualsPerPixelShift) {
  for (const Layout& k : kLayouts16) {
    // Runs 0 to 4 take noise and runs 5 to 9 the palette, so run % 5 sends both kinds of picture
    // through each model.
    for (uint64_t run = 0; run < 10; ++run) {
      // Noise, and a few colours repeated (the row workers remember repeated pixels).
      const uint64_t model = run % 5;
      auto src = run < 5 ? noisePicture(make(k, 29, 13), uint32_t(model + 3)) : palettePicture(make(k, 29, 13), 9);
      HueShiftParameters p = parametersFor(*src, model);
      std::vector<uint8_t> mask(29 * 13);
      // Every third pixel takes the full shift; the others get i * 37 modulo 256, for example 259
      // - 256 = 3 at i = 7, so neighbouring pixels of the same colour need different blends. A
      // worker that remembered the blended result instead of the shifted colour would fail here.
      for (size_t i = 0; i < mask.size(); ++i) mask[i] = i % 3 == 0 ? 255 : uint8_t(i * 37);
      attachMask(&p, mask, 29, 13, 29);
      auto out = shift(src, p);
      ASSERT_TRUE(out) << k.name;
      // Starting from a copy means that pixels skipped below are expected to arrive as they were.
      auto want = src->copy();
      const PlainShift plain(p);
      PixelManipulationOffsets so, wo;
      ASSERT_TRUE(initializePixelManipulationOffsets(*src, &so, kGamma));
      ASSERT_TRUE(initializePixelManipulationOffsets(*want, &wo, kGamma));
      for (int64_t y = 0; y < src->pixelsHigh(); ++y) {
        for (int64_t x = 0; x < src->pixelsWide(); ++x) {
          ColorRecord linear, rgb, blended;
          LWReadPixelLinear(&linear, x, y, &so);
          if (!plain.run(linear, false, true, &rgb)) continue;
          // At 16 bits the mask mixes source and shifted colour in linear light, with 0 keeping
          // the source and 255 taking the shift. The 8-bit table path mixes encoded bytes instead,
          // as WriteColorToLocations shows.
          LWBlendColorRecords(&blended, &linear, &rgb, mask[y * 29 + x] / 255.0);
          LWWritePixelLinear(&blended, x, y, &wo);
        }
      }
      EXPECT_EQ(bytesOf(*out), bytesOf(*want)) << k.name << " model " << model;
    }
  }
}

TEST(HueShiftEngine, WorkerCountsAndWaysOfWritingGiveTheSameBytes) {
  struct Case {
    int64_t bits;
    int mode;
    bool masked;
  };
  // The 8-bit cases go through the colour table and the 16-bit ones through the row workers.
  // Display modes 1 and 4 are compared here between worker counts, not against expected colours.
  const Case cases[] = {{8, 0, false}, {8, 0, true}, {8, 1, false}, {8, 2, true}, {8, 4, false}, {16, 0, true}, {16, 3, false}};
  for (const Case& k : cases) {
    auto src = palettePicture(layout(41, 37, k.bits, true), 11);
    HueShiftParameters p = parametersFor(*src, 0);
    p.maskToShow = k.mode;
    p.applyMaskToDisplay = true;
    p.brightnessToHighlight = 50.0;
    std::vector<uint8_t> mask(41 * 37);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 13);
    if (k.masked) attachMask(&p, mask, 41, 37, 41);
    // One worker sets the reference, so this test proves that the results agree, not that they are
    // right; the per-pixel comparisons above do that.
    const std::vector<uint8_t> reference = bytesOf(*shift(src, p, nullptr, 1));
    for (uint64_t workers : {1u, 3u, 16u}) {
      for (HueShiftTableWrites writes : kWaysOfWriting) {
        SCOPED_TRACE(::testing::Message() << k.bits << " bits, mode " << k.mode << ", " << workers
                                          << " workers, way " << int(writes));
        EXPECT_EQ(bytesOf(*shift(src, p, nullptr, workers, writes)), reference);
        // In place and into a caller's bitmap of the same format.
        auto inPlace = src->copy();
        // The shift overwrites its source here, so each round needs a fresh copy. Any pixel read
        // after it was written would be shifted twice and show up in the comparison.
        EXPECT_EQ(shift(inPlace, p, inPlace, workers, writes), inPlace);
        EXPECT_EQ(bytesOf(*inPlace), reference);
        auto other = src->copy();
        EXPECT_EQ(shift(src, p, other, workers, writes), other);
        EXPECT_EQ(bytesOf(*other), reference);
      }
    }
  }
}

// Records under which the LCh models take their batched way (fully selected colours), each
// beside partly selected ones: the brightness curve straight and bent, both modifiers, full
// desaturation, chroma to the gamut's edge, a narrow range with falloffs.
struct BatchCase {
  const char* name;
  // A plain function pointer, so the lambdas in the tables below must not capture anything. It
  // runs before the record is normalised and may leave hues outside 0 to 1.
  void (*set)(HueShiftParameters*);
};
const BatchCase kBatchCases[] = {
    {"whole circle, straight curve",
     [](HueShiftParameters* p) {
       selectAll(p);
       p->targetBriModifier = 0.0;
       p->targetSatModifier = 0.2;
       p->chromaFactor = 1.5;
     }},
    {"whole circle, bent curve",
     [](HueShiftParameters* p) {
       selectAll(p);
       p->targetBriModifier = 0.0;
       // Eleven evenly spaced points from 0 to 1. A straight curve would have 0.3 at index 3,
       // where this one has 0.38.
       const double curve[11] = {0.0, 0.15, 0.3, 0.38, 0.5, 0.55, 0.66, 0.74, 0.86, 0.93, 1.0};
       std::copy(curve, curve + 11, p->brightnessCurve);
       p->lightnessFactor = 1.3;
     }},
    {"brighter, less chroma",
     [](HueShiftParameters* p) {
       selectAll(p);
       p->targetBriModifier = 0.4;
       p->targetSatModifier = -0.3;
     }},
    {"darker, no chroma",
     [](HueShiftParameters* p) {
       selectAll(p);
       p->targetBriModifier = -0.3;
       p->targetSatModifier = -1.0;
     }},
    {"chroma to the gamut's edge",
     [](HueShiftParameters* p) {
       selectAll(p);
       p->targetSatModifier = 0.5;
       // An infinite factor asks for the edge of the gamut, not for a multiple of the chroma, so
       // it has to be handled apart from ordinary factors such as 1.5.
       p->chromaFactor = std::numeric_limits<double>::infinity();
     }},
    {"60-degree range, 20-degree falloffs",
     [](HueShiftParameters* p) {
       selectAll(p);
       // Hues are fractions of a turn, here rising from 0 to 20 degrees, full up to 80 and falling
       // to 100. A batch then holds full, partial and zero weights side by side.
       p->hueLowerFalloff = 0.0, p->hueLower = 20.0 / 360, p->hueUpper = 80.0 / 360, p->hueUpperFalloff = 100.0 / 360;
       p->targetBriModifier = 0.0;
       p->targetSatModifier = 0.2;
     }},
    {"red, across 0",
     [](HueShiftParameters* p) {
       selectAll(p);
       // The lower bound, 345 degrees, is larger than the upper one, 15 degrees; the range runs
       // upwards through 0.
       p->hueLowerFalloff = 330.0 / 360, p->hueLower = 345.0 / 360, p->hueUpper = 15.0 / 360, p->hueUpperFalloff = 30.0 / 360;
       p->targetBriModifier = 0.1;
     }},
};

// Further 8-bit records for the vector lanes of the table's entries: partly selected saturation
// and brightness, and both ways of blending a partly selected hue, to the falloff hues or not.
const BatchCase kEightBitCases[] = {
    {"red across 0, partial saturation and brightness, through grey to the falloff hues",
     selectRedAcrossZeroThroughGrey},
    {"greens to blue from the falloff hues, brightened",
     [](HueShiftParameters* p) {
       selectAll(p);
       p->hueLowerFalloff = 90.0 / 360, p->hueLower = 110.0 / 360, p->hueUpper = 170.0 / 360, p->hueUpperFalloff = 200.0 / 360;
       p->targetBriModifier = 0.25;
       p->blendToFalloffHues = true;
     }},
};

// A smooth picture widened to 16 bits with ±128 of dither, so that nearly every pixel has its
// own value; 8-bit pictures get the noise alone.
std::shared_ptr<BitmapImageRep> ditheredPicture(const BitmapImageRep::Layout& l, uint32_t seed) {
  auto rep = BitmapImageRep::create(l, nullptr);
  // The fixed seed and the standard's defined output of this generator make the picture the same
  // in each run.
  std::mt19937 rng(seed);
  PixelManipulationOffsets o;
  initializePixelManipulationOffsets(*rep, &o, kGamma);
  for (int64_t y = 0; y < l.pixelsHigh; ++y) {
    for (int64_t x = 0; x < l.pixelsWide; ++x) {
      const double base[4] = {double(x) / double(l.pixelsWide), double(y) / double(l.pixelsHigh),
                              0.5 + 0.5 * std::sin(0.3 * double(x + y)), 1.0};
      uint16_t v[4];
      for (int c = 0; c < 4; ++c) {
        // Gives -128 to 128 for the colours and nothing for alpha, which stays opaque. In a
        // picture 61 wide, red at x = 30 is 32230 before the dither and lies between 32102 and
        // 32358 after it.
        const int dither = c < 3 ? int(rng() % 257) - 128 : 0;
        // The clamp has to come before the cast: at x = 0 a dither of -5 would otherwise wrap to
        // 65531 and turn a dark sample bright.
        v[c] = uint16_t(std::clamp(int(std::lround(base[c] * 65535.0)) + dither, 0, 65535));
      }
      setPixel(*rep, x, y, v);
    }
  }
  return rep;
}

// The batched LCh shift gives each colour the weight of the one-colour function and a shifted
// colour within rounding of it (the same when the pows are not taken in vector lanes).
TEST(HueShiftBatch, LChBatchMatchesOneColourShift) {
  std::mt19937 rng(5);
  // L, C and h cover the model's coordinates directly, with the hue in radians, so many of these
  // colours lie outside the RGB gamut.
  std::uniform_real_distribution<double> L(0.0, 100.0), C(0.0, 150.0), h(-kLWPi, kLWPi);
  for (uint64_t model : {0u, 1u}) {
    for (const BatchCase& k : kBatchCases) {
      HueShiftParameters p;
      p.colorSpaceModel = model;
      p.colorGamut = gamut(model);
      p.targetHue = 0.7;
      k.set(&p);
      LWNormalizeHueShiftParameters(&p);
      // The constants are derived from the record, so they must be taken after normalising and are
      // stale once the record changes. The Unchecked functions rely on both steps having been
      // done.
      const LWHueShiftConstants konst = LWHueShiftConstantsOf(&p);
      for (int round = 0; round < 20; ++round) {
        LWLChColorBatch b;
        // Counts cycle through capacity, one less and two less, so the code for an incomplete
        // group of lanes runs as well.
        b.count = LWLChColorBatch::kCapacity - size_t(round % 3);  // a partial batch too
        ColorRecord want[LWLChColorBatch::kCapacity];
        double weights[LWLChColorBatch::kCapacity];
        for (size_t i = 0; i < b.count; ++i) {
          b.colors[i] = want[i] = ColorRecord{{L(rng), C(rng), h(rng), 1.0}};
          // The one-colour function changes want[i] in place, while b.colors[i] keeps the same
          // starting colour for the batch.
          weights[i] = LWShiftLChColorUnchecked(&want[i], &p, konst, true);
        }
        LWShiftLChColorsUnchecked(&b, &p, konst);
        for (size_t i = 0; i < b.count; ++i) {
          SCOPED_TRACE(::testing::Message() << k.name << ", model " << model << ", colour " << i);
          // Weights must match exactly even in vector lanes, because a weight that slipped from 0
          // to a tiny value would turn an unselected colour into a selected one.
          ASSERT_EQ(b.weights[i], weights[i]);
          for (int c = 0; c < 4; ++c) {
            // The tolerance grows with the value, about 1e-9 at 100, and the added 1 keeps it
            // usable near 0. Without lanes both routes must give identical doubles.
            if (LWVectorMathInLanes()) ASSERT_NEAR(b.colors[i].c[c], want[i].c[c], 1e-11 * (1.0 + std::fabs(want[i].c[c])));
            else ASSERT_EQ(b.colors[i].c[c], want[i].c[c]);
          }
        }
      }
    }
  }
}

// The entries left out of the candidate runs are those the hue range cannot select, in every
// model, for ranges across 0, beyond a turn and with falloffs equal to their bounds.
TEST(HueShiftBatch, CandidateEntriesHoldEverySelectedOne) {
  struct Range {
    double lf, lo, up, uf;
    bool narrow;  // fewer than all entries are candidates
  };
  // The third range is 0.7 to 0.8 once brought into one turn, and the fourth is 0.4 to 0.6. The
  // last spans 1.15 - 0.1 = 1.05 turns with its falloffs, so it covers the circle and leaves
  // nothing out.
  const Range ranges[] = {{0.0, 20.0 / 360, 80.0 / 360, 100.0 / 360, true}, {0.9, 0.95, 0.05, 0.1, true},
                          {-0.3, -0.3, -0.2, -0.2, true},                     {2.4, 2.45, 2.5, 2.6, true},
                          {0.0, 0.0, 1.0, 1.0, false},                        {0.1, 0.2, 0.8, 1.15, false}};
  auto src = noisePicture(layout(53, 41, 8, false), 31);
  for (uint64_t model = 0; model < 5; ++model) {
    for (const Range& r : ranges) {
      HueShiftParameters p = parametersFor(*src, model);
      selectAll(&p);
      // Set after selectAll, so that the hue bounds are what narrows the selection.
      p.hueLowerFalloff = r.lf, p.hueLower = r.lo, p.hueUpper = r.up, p.hueUpperFalloff = r.uf;
      LWNormalizeHueShiftParameters(&p);
      std::vector<std::pair<uint64_t, uint64_t>> runs;
      const LChColorTable& t = p.colorTable;
      // False means that every entry is a candidate and runs is not to be consulted.
      const bool some = LWHueShiftCandidateEntries(p, t.colors, t.count, &runs);
      SCOPED_TRACE(::testing::Message() << "model " << model << ", range " << r.lf << ".." << r.uf);
      EXPECT_EQ(some, r.narrow);
      if (!some) continue;
      uint64_t candidates = 0;
      for (uint64_t e = 0; e < t.count; ++e) {
        bool inRun = false;
        // Runs are half-open: last is the first entry after the run.
        for (const auto& [first, last] : runs) inRun |= e >= first && e < last;
        candidates += inRun;
        // Entries inside a run are only possible matches and may still weigh 0. The error that
        // matters is the other one: a selected entry left out would leave its pixels unshifted.
        if (inRun) continue;
        const float* c = t.colors[e].components;
        double w;
        if (model < 2) {
          // For the LCh models the table stores hue, chroma, lightness, with the hue first, while
          // the record wants lightness first, so the components are turned round. The other models
          // keep their order.
          ColorRecord lch{{c[2], c[1], c[0], c[3]}};
          w = LWShiftLChColor(&lch, &p, false);
        } else if (model == 2) {
          HCLColorRecord hcl{c[0], c[1], c[2], c[3], c[4]};
          w = LWShiftHCLColor(&hcl, &p, false);
        } else {
          ColorRecord d{{c[0], c[1], c[2], c[3]}};
          w = model == 3 ? LWShiftHSBColor(&d, &p, false) : LWShiftHSLColor(&d, &p, false);
        }
        ASSERT_EQ(w, 0.0) << "entry " << e << " hue " << c[0];
      }
      EXPECT_LT(candidates, t.count);
    }
  }
}

// pow in lanes: within a few ulps of std::pow, exact at 0 and 1, every length (the tail too).
TEST(HueShiftBatch, PowArray) {
  // The lengths lie below, at and above four, and 0 checks that an empty array is left alone.
  for (size_t n : {0u, 1u, 3u, 4u, 7u, 64u}) {
    std::vector<double> x(n), out(n);
    // 0 and 1 come first for the exact checks; the rest are i / 65, so they stay below 1 even at i
    // = 63.
    for (size_t i = 0; i < n; ++i) x[i] = i == 0 ? 0.0 : (i == 1 ? 1.0 : double(i) / 65.0);
    LWPowArray(x.data(), 1.0 / 2.2, out.data(), n);
    for (size_t i = 0; i < n; ++i) {
      const double want = std::pow(x[i], 1.0 / 2.2);
      if (i < 2) EXPECT_EQ(out[i], want);
      else EXPECT_NEAR(out[i], want, 8 * std::numeric_limits<double>::epsilon() * want) << x[i];
    }
  }
}

// Pictures of many distinct colours through the LCh models' batched ways: the 8-bit table path
// byte for byte, the 16-bit row path sample for sample, as a plain per-pixel shift gives them,
// in every way of writing and with 1, 3 and 16 workers.
TEST(HueShiftBatch, ManyColoursEqualPerPixelShift) {
  for (int64_t bits : {8, 16}) {
    for (uint64_t model : {0u, 1u}) {
      auto src = bits == 8 ? noisePicture(layout(61, 47, 8, false), 21) : ditheredPicture(layout(61, 47, 16, true), 22);
      std::vector<BatchCase> cases(std::begin(kBatchCases), std::end(kBatchCases));
      // The extra cases aim at the table's entries, so the 16-bit pictures do without them.
      if (bits == 8) cases.insert(cases.end(), std::begin(kEightBitCases), std::end(kEightBitCases));
      for (const BatchCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.name << ", " << bits << " bits, model " << model);
        HueShiftParameters p = parametersFor(*src, model);
        k.set(&p);
        const PlainShift plain(p);
        PixelManipulationOffsets so;
        ASSERT_TRUE(initializePixelManipulationOffsets(*src, &so, kGamma));
        auto want = src->copy();
        PixelManipulationOffsets wo;
        ASSERT_TRUE(initializePixelManipulationOffsets(*want, &wo, kGamma));
        int changed = 0;
        for (int64_t y = 0; y < src->pixelsHigh(); ++y) {
          for (int64_t x = 0; x < src->pixelsWide(); ++x) {
            ColorRecord linear, rgb;
            LWReadPixelLinear(&linear, x, y, &so);
            // Float rounding applies only to 8 bits, where the colours pass through the table. The
            // clamp flag has no effect in these two LCh models.
            if (!plain.run(linear, bits == 8, true, &rgb)) continue;
            ++changed;
            if (bits == 16) {
              LWWritePixelLinear(&rgb, x, y, &wo);
            } else {
              uint8_t b[4];
              LWPowGammaRGB(&rgb, kGamma);
              LWRGBAToBytes(rgb.c, b);
              // The 8-bit picture is interleaved RGB without alpha or padding in its pixels, hence
              // the step of 3; rows are found by bytesPerRow.
              for (int c = 0; c < 3; ++c) want->bitmapData()[y * want->bytesPerRow() + x * 3 + c] = b[c];
            }
          }
        }
        // Of 2867 pixels, more than 100 must be selected, otherwise the comparison would say
        // little about the batches.
        EXPECT_GT(changed, 100);
        const std::vector<uint8_t> reference = bytesOf(*want);
        for (uint64_t workers : {1u, 3u, 16u}) {
          for (HueShiftTableWrites writes : kWaysOfWriting) {
            // The ways of writing concern the table's entries; the row path is run with one of
            // them to save repeating the same work.
            if (bits == 16 && writes != HueShiftTableWrites::Bands) continue;  // one way only
            auto out = shift(src, p, nullptr, workers, writes);
            ASSERT_TRUE(out);
            EXPECT_EQ(bytesOf(*out), reference) << workers << " workers, way " << int(writes);
          }
        }
      }
    }
  }
}

TEST(HueShiftEngine, WorkShares) {
  struct Case {
    uint64_t items, processors;
    std::vector<uint64_t> shares;
  };
  // Each share gets items / processors, and the last one also takes the remainder: 10 over 4 gives
  // 2, 2, 2 and 2 + 2 = 4. There are never more shares than items, and 0 processors count as one.
  const Case cases[] = {{3, 8, {1, 1, 1}}, {10, 4, {2, 2, 2, 4}}, {1, 8, {1}}, {0, 8, {}}, {16, 16, std::vector<uint64_t>(16, 1)},
                        {7, 0, {7}}};
  for (const Case& k : cases) EXPECT_EQ(LWHueShiftWorkShares(k.items, k.processors), k.shares) << k.items;
  EXPECT_GE(LWActiveProcessorCount(), 1u);
}

// One line per worker, as many workers as work items at most.
TEST(HueShiftEngine, OneLinePerWorker) {
  auto threeColours = BitmapImageRep::create(layout(6, 2, 8, false), nullptr);
  // Samples are given as 16 bits; an 8-bit bitmap takes the high byte, so 0xff00 is 255.
  const uint16_t colours[3][4] = {{0xff00, 0, 0, 0xffff}, {0, 0xff00, 0, 0xffff}, {0, 0, 0xff00, 0xffff}};
  for (int64_t i = 0; i < 12; ++i) setPixel(*threeColours, i % 6, i / 6, colours[i % 3]);
  const HueShiftParameters p8 = parametersFor(*threeColours, 0);
  ASSERT_EQ(p8.colorTable.count, 3u);
  auto oneRow = noisePicture(layout(50, 1, 16, false));
  const HueShiftParameters p16 = parametersFor(*oneRow, 3);
  struct Case {
    std::shared_ptr<BitmapImageRep> src;
    const HueShiftParameters* p;
    uint64_t workers;
    size_t lines;
  };
  // The work items are table entries at 8 bits and rows at 16, so 8 workers shrink to 3 for three
  // colours and to 1 for a single row, while 2 workers stay 2.
  const Case cases[] = {{threeColours, &p8, 8, 3}, {threeColours, &p8, 2, 2}, {oneRow, &p16, 8, 1}};
  for (const Case& k : cases) {
    const auto lines = workerLines([&] { hueShiftWithOptions(k.src, *k.p, nullptr, HueShiftOptions{k.workers}); });
    ASSERT_EQ(lines.size(), k.lines);
    // Workers may print in any order, so each number is looked up instead of being compared by
    // position.
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_NE(std::find(lines.begin(), lines.end(), "thread: " + std::to_string(i)), lines.end());
  }
  // No work item: no worker, and the destination is the source's copy.
  HueShiftParameters empty = p8;
  // An empty table is not refused: it simply holds no work, and the result is a new bitmap with
  // the source's bytes.
  empty.colorTable = LChColorTable{};
  std::shared_ptr<BitmapImageRep> out;
  EXPECT_TRUE(workerLines([&] { out = hueShift(threeColours, empty, nullptr); }).empty());
  ASSERT_TRUE(out);
  EXPECT_NE(out, threeColours);
  EXPECT_EQ(bytesOf(*out), bytesOf(*threeColours));
}

// Modes 2 and 3: an opaque grey of the weight, or its inverse; with applyMaskToDisplay the mask
// darkens (mode 2) or lightens (mode 3) protected pixels.
TEST(HueShiftEngine, MaskDisplayModes) {
  for (int64_t bits : {8, 16}) {
    // Pixel 0 fully selected, 1 not (blue), 2 partly (on the upper saturation ramp).
    auto src = BitmapImageRep::create(layout(3, 1, bits, true), nullptr);
    // Pixels 0 and 2 are greens of hue 1/3, inside 0.3 to 0.4; pixel 1 is a blue of hue 2/3 and
    // half transparent, which checks that the display comes out opaque all the same.
    const uint16_t px[3][4] = {{0xb000, 0xcc00, 0xb000, 0xffff}, {0x3300, 0x3300, 0xcc00, 0x8000}, {0x6600, 0xcc00, 0x6600, 0xffff}};
    for (int x = 0; x < 3; ++x) setPixel(*src, x, 0, px[x]);
    HueShiftParameters p = parametersFor(*src, 3);
    p.hueLowerFalloff = 0.25, p.hueLower = 0.3, p.hueUpper = 0.4, p.hueUpperFalloff = 0.45;
    p.satLowerFalloff = 0.0, p.satLower = 0.0, p.satUpper = 0.6, p.satUpperFalloff = 1.0;
    p.briLowerFalloff = 0.0, p.briLower = 0.0, p.briUpper = 1.0, p.briUpperFalloff = 1.0;
    std::vector<uint8_t> mask = {255, 255, 255};
    for (bool showMask : {false, true}) {
      for (uint8_t protect : {uint8_t(255), uint8_t(0), uint8_t(128)}) {
        mask[0] = protect;
        // Only pixel 0 gets a changing mask byte. The mask is attached again after each change, so
        // the record holds the current bytes.
        attachMask(&p, mask, 3, 1, 3);
        p.applyMaskToDisplay = showMask;
        for (int mode : {2, 3}) {
          p.maskToShow = mode;
          auto out = shift(src, p);
          ASSERT_TRUE(out);
          PixelManipulationOffsets o;
          initializePixelManipulationOffsets(*out, &o, kGamma);
          ColorRecord c[3];
          for (int x = 0; x < 3; ++x) LWReadPixelComponents(&c[x], x, 0, &o);
          // Weights from the linear saturation: 1 up to 0.6, then a ramp to 0 at 1.
          auto weight = [&](int x) {
            if (x == 1) return 0.0;
            ColorRecord c = LWMakeRGBAFromBytes(px[x][0] >> 8, px[x][1] >> 8, px[x][2] >> 8, 255);
            LWPowInverseGammaRGB(&c, kGamma);
            // The ramp falls from 1 at saturation 0.6 to 0 at 1, so the weight is (1 - s) / 0.4,
            // cut off at 1. A linear saturation of 0.8 would give 0.5.
            return std::min(1.0, (1.0 - LWRGBToHSB(c).c[1]) / 0.4);
          };
          const double m0 = showMask ? protect / 255.0 : 1.0;
          double want[3];
          for (int x = 0; x < 3; ++x) {
            const double w = weight(x) * (x == 0 ? m0 : 1.0);
            // The mask scales the weight before the inversion. For pixel 0 with mask byte 128,
            // mode 2 shows 128 / 255 = 0.502 and mode 3 shows 0.498; with byte 0 they show black
            // and white.
            want[x] = mode == 2 ? w : 1.0 - w;
          }
          // These guards make sure that the chosen pixels still give one full and one truly
          // partial weight, whatever gamma the fixture uses.
          ASSERT_EQ(weight(0), 1.0);
          ASSERT_GT(weight(2), 0.1);
          ASSERT_LT(weight(2), 0.9);
          const double tol = bits == 8 ? 1.0 / 255 : 1e-4;
          for (int x = 0; x < 3; ++x) {
            EXPECT_NEAR(c[x].c[0], want[x], tol) << bits << " bits, mode " << mode << ", pixel " << x;
            EXPECT_EQ(c[x].c[0], c[x].c[1]);
            EXPECT_EQ(c[x].c[1], c[x].c[2]);
            EXPECT_EQ(c[x].c[3], 1.0);
          }
        }
      }
    }
  }
}

// Exclusion-mask bytes in mode 0: 0 keeps the source (byte for byte at 8 bits), 255 takes the
// shifted colour, 128 lies about halfway.
TEST(HueShiftEngine, ExclusionMaskBytes) {
  for (int64_t bits : {8, 16}) {
    auto src = palettePicture(layout(12, 12, bits, false), 5);
    HueShiftParameters p = parametersFor(*src, 3);
    selectAll(&p);
    const auto free = shift(src, p);
    ASSERT_TRUE(free);
    for (uint8_t m : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
      // Rows of 16 bytes for 12 pixels, so the mask must be walked by its own stride and not by
      // the image's width.
      std::vector<uint8_t> mask(12 * 16, m);
      attachMask(&p, mask, 12, 12, 16);
      const auto out = shift(src, p);
      ASSERT_TRUE(out);
      PixelManipulationOffsets so, fo, oo;
      initializePixelManipulationOffsets(*src, &so, kGamma);
      initializePixelManipulationOffsets(*free, &fo, kGamma);
      initializePixelManipulationOffsets(*out, &oo, kGamma);
      for (int64_t i = 0; i < 144; ++i) {
        uint16_t s[4], f[4], o[4];
        LWReadPixelRGBA16(s, i % 12, i / 12, &so);
        LWReadPixelRGBA16(f, i % 12, i / 12, &fo);
        LWReadPixelRGBA16(o, i % 12, i / 12, &oo);
        for (int c = 0; c < 3; ++c) {
          if (m == 0 && bits == 8) { EXPECT_EQ(o[c], s[c]); }
          if (m == 0 && bits == 16) { EXPECT_NEAR(o[c], s[c], 1); }  // the source, re-encoded
          if (m == 255) { EXPECT_EQ(o[c], f[c]); }
          if (m == 128) {
            const int lo = std::min(s[c], f[c]), hi = std::max(s[c], f[c]);
            // A blend in linear light lies between its ends, and so does its encoding (±1 rounding).
            EXPECT_TRUE(o[c] >= lo - 1 && o[c] <= hi + 1) << bits << " bits: " << o[c] << " outside " << lo << ".." << hi;
            // When the ends lie closer together, rounding alone can put the blend on one of them,
            // so strict betweenness is asked only of wider pairs.
            if (hi - lo > 514) { EXPECT_TRUE(o[c] > lo + 1 && o[c] < hi - 1) << bits << " bits: " << o[c] << " is an end"; }
            // At 8 bits the mix is done on encoded bytes with integer division: 100 and 200 give
            // (100 * 127 + 200 * 128) / 255 = 150.
            if (bits == 8) { EXPECT_EQ(o[c] >> 8, ((s[c] >> 8) * 127 + (f[c] >> 8) * 128) / 255); }
          }
        }
      }
    }
  }
}

// With a caller's bitmap of the same format, a 16-bit image's unselected pixels arrive unchanged.
TEST(HueShiftEngine, UnselectedSixteenBitPixelsArriveExactly) {
  auto src = noisePicture(layout(31, 9, 16, true, false));
  HueShiftParameters p = parametersFor(*src, 0);
  // The destination starts with noise from another seed, so unselected pixels are right only if
  // they were really copied from the source.
  auto dest = noisePicture(src->layout(), 99);
  ASSERT_EQ(shift(src, p, dest), dest);
  PixelManipulationOffsets so;
  initializePixelManipulationOffsets(*src, &so, kGamma);
  const PlainShift plain(p);
  int unselected = 0;
  for (int64_t y = 0; y < 9; ++y) {
    for (int64_t x = 0; x < 31; ++x) {
      ColorRecord linear, rgb;
      LWReadPixelLinear(&linear, x, y, &so);
      if (plain.run(linear, false, true, &rgb)) continue;
      ++unselected;
      // Raw sample bytes are compared, because a trip through linear light could move a 16-bit
      // value by one.
      for (int s = 0; s < 4; ++s) EXPECT_EQ(std::memcmp(sampleAt(*dest, x, y, s), sampleAt(*src, x, y, s), 2), 0);
    }
  }
  EXPECT_GT(unselected, 0);
}

TEST(HueShiftEngine, DestinationChoice) {
  auto src = palettePicture(layout(8, 8, 8, false), 3);
  const HueShiftParameters p = parametersFor(*src, 3);
  const auto before = bytesOf(*src);
  auto wrongSize = BitmapImageRep::create(layout(9, 8, 8, false), nullptr);
  auto out = shift(src, p, wrongSize);
  ASSERT_TRUE(out);
  // A bitmap of the wrong size is neither used nor treated as an error: the result goes to a new
  // one, and both the offered bitmap and the source stay as they were.
  EXPECT_NE(out, wrongSize);
  EXPECT_NE(out, src);
  EXPECT_EQ(bytesOf(*wrongSize), std::vector<uint8_t>(wrongSize->totalBytes(), 0));
  EXPECT_EQ(bytesOf(*src), before);
  EXPECT_NE(bytesOf(*out), before);
  // This comes last because it overwrites src, which the checks above still need.
  EXPECT_EQ(shift(src, p, src), src);
  EXPECT_EQ(bytesOf(*src), bytesOf(*out));
}

TEST(HueShiftEngine, RefusesWhatItCannotShift) {
  auto src = palettePicture(layout(10, 6, 8, false), 4);
  const HueShiftParameters good = parametersFor(*src, 0);
  // 77 bytes are enough for the largest mask described below, 10 * 7 = 70, so no case refers to
  // memory beyond the vector.
  std::vector<uint8_t> mask(11 * 7, 255);
  using S = HueShiftStatus;
  struct Case {
    const char* what;
    void (*spoil)(HueShiftParameters*, std::vector<uint8_t>*);
    HueShiftStatus status;
  };
  const Case cases[] = {
      {"mask too narrow", [](HueShiftParameters* p, std::vector<uint8_t>* m) { attachMask(p, *m, 9, 6, 9); },
       S::MaskDoesNotFit},
      {"mask too high", [](HueShiftParameters* p, std::vector<uint8_t>* m) { attachMask(p, *m, 10, 7, 10); },
       S::MaskDoesNotFit},
      {"mask rows too short", [](HueShiftParameters* p, std::vector<uint8_t>* m) { attachMask(p, *m, 10, 6, 8); },
       S::MaskDoesNotFit},
      {"table of another width", [](HueShiftParameters* p, std::vector<uint8_t>*) { p->colorTablePixelsWide = 11; },
       S::TableDoesNotFit},
      {"table of another stride", [](HueShiftParameters* p, std::vector<uint8_t>*) { p->colorTableBytesPerRow += 4; },
       S::TableDoesNotFit},
      {"table of another gamma", [](HueShiftParameters* p, std::vector<uint8_t>*) { p->colorTableImageGamma = 1.0; },
       S::TableDoesNotFit},
      {"table of another model", [](HueShiftParameters* p, std::vector<uint8_t>*) { p->colorSpaceModel = 1; },
       S::TableDoesNotFit},
      {"table of another image",
       [](HueShiftParameters* p, std::vector<uint8_t>*) {
         // Being static, the other picture outlives the lambda and so the table made from it.
         static auto other = palettePicture(layout(5, 5, 8, false), 8);
         // Width, stride and gamma in the record still describe src, so the refusal has to come
         // from the table's own contents.
         p->colorTable = createLChColorTableWithImageGamma(*other, kGamma, 0);
       },
       S::TableDoesNotFit},
  };
  for (const Case& k : cases) {
    HueShiftParameters p = good;
    k.spoil(&p, &mask);
    auto dest = BitmapImageRep::create(src->layout(), nullptr);
    EXPECT_EQ(shift(src, p, dest), nullptr) << k.what;
    // A refusal must come before the first write: the destination still holds its initial zeros.
    EXPECT_EQ(bytesOf(*dest), std::vector<uint8_t>(dest->totalBytes(), 0)) << k.what;
    HueShiftResult r;
    workerLines([&] { r = hueShiftWithStatus(src, p, dest); });
    EXPECT_FALSE(r.shifted()) << k.what;
    EXPECT_EQ(r.status, k.status) << k.what;
    EXPECT_EQ(r.image, nullptr) << k.what;
    EXPECT_FALSE(r.error.empty()) << k.what;
  }
  for (auto l : {layout(4, 4, 8, false), layout(4, 4, 16, true)}) {
    for (int64_t spp : {1, 2}) {
      l.samplesPerPixel = spp;
      // Two samples mean grey with alpha. Both forms are refused, as the shift needs RGB samples.
      l.hasAlpha = spp == 2;
      auto grey = BitmapImageRep::create(l, ColorSpace::genericGray());
      ASSERT_TRUE(grey);
      EXPECT_EQ(shift(grey, parametersFor(*grey, 3)), nullptr) << spp << " samples";
      EXPECT_EQ(hueShiftWithStatus(grey, parametersFor(*grey, 3), nullptr).status, S::NotShiftable) << spp << " samples";
    }
  }
  EXPECT_EQ(hueShiftWithStatus(nullptr, good, nullptr).status, S::NoImage);
  HueShiftResult ok;
  // The counterpart of the refusals: success carries an image and an empty error text.
  workerLines([&] { ok = hueShiftWithStatus(src, good, nullptr); });
  EXPECT_TRUE(ok.shifted());
  EXPECT_TRUE(ok.image);
  EXPECT_TRUE(ok.error.empty());
}

TEST(HueShiftEngine, UnusableParametersChangeNothing) {
  for (int64_t bits : {8, 16}) {
    auto src = palettePicture(layout(9, 9, bits, true), 6);
    HueShiftParameters p = parametersFor(*src, 0);
    selectAll(&p);
    // No hue can be placed between an infinite bound and one of -1e300, so nothing may be
    // selected, yet the call still returns an image. At 8 bits it must equal the source; at 16
    // bits only its existence is checked.
    p.hueUpperFalloff = std::numeric_limits<double>::infinity();
    p.hueLowerFalloff = -1e300;
    const auto out = shift(src, p);
    ASSERT_TRUE(out);
    if (bits == 8) { EXPECT_EQ(bytesOf(*out), bytesOf(*src)); }
  }
}

// Writing one entry's colour: the mask mixes gamma-encoded bytes with integer division, skips
// protected pixels in mode 0 and scales (mode 2) or inverts (mode 3) the display colour.
TEST(HueShiftEngine, WriteColorToLocations) {
  auto src = BitmapImageRep::create(layout(3, 1, 8, true), nullptr);
  const uint16_t grey[4] = {0x6400, 0x6400, 0x6400, 0xff00};
  for (int x = 0; x < 3; ++x) setPixel(*src, x, 0, grey);
  const LChColorTable table = createLChColorTableWithImageGamma(*src, kGamma, 3);
  // The three pixels share one grey, so entry 0 has three locations, one for each mask byte.
  ASSERT_EQ(table.count, 1u);
  const std::vector<uint8_t> mask = {0, 128, 255};
  PixelManipulationOffsets so, mo;
  ASSERT_TRUE(initializePixelManipulationOffsets(*src, &so, kGamma));
  // The mask offsets are filled in by hand. The cast only satisfies the pointer's type: the vector
  // is const, so the function may read these bytes but must not write them.
  mo.bitmapData = const_cast<uint8_t*>(mask.data());
  mo.bytesPerRow = 3;
  mo.pixelsWide = 3;
  mo.pixelsHigh = 1;
  const uint8_t colour[4] = {200, 40, 10, 255};
  struct Case {
    int mode;
    bool showMask;
    uint8_t red[3];  // per mask byte 0, 128, 255
  };
  // In mode 0 the mask works even with showMask off. Worked for mask byte 128: mode 0 gives 38300
  // / 255 = 150, mode 2 gives 25600 / 255 = 100, and mode 3 gives 255 - 100 = 155. Without
  // showMask, modes 2 and 3 ignore the mask and write 200 and 255 - 200 = 55.
  const Case cases[] = {{0, false, {100, (100 * 127 + 200 * 128) / 255, 200}},
                        {2, true, {0, 200 * 128 / 255, 200}},
                        {2, false, {200, 200, 200}},
                        {3, true, {255, 255 - 200 * 128 / 255, 55}},
                        {3, false, {55, 55, 55}}};
  for (const Case& k : cases) {
    auto dst = src->copy();
    PixelManipulationOffsets dof;
    ASSERT_TRUE(initializePixelManipulationOffsets(*dst, &dof, kGamma));
    LWWriteColorToLocations(colour, &table, 0, k.mode, k.showMask, so, dof, mo);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(*sampleAt(*dst, x, 0, 0), k.red[x]) << "mode " << k.mode << ", mask " << int(mask[x]);
      // Alpha is left out of both the scaling and the inversion; inverting it would make the mode
      // 3 display transparent.
      EXPECT_EQ(*sampleAt(*dst, x, 0, 3), 255);
    }
  }
}
