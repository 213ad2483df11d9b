// The vector lanes over a whole photograph (or a large picture without it) against the one-pixel
// shift: the 16-bit row path of a dithered copy, the 8-bit table path of a colour-rich copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BitmapImageRep+HueShift.h"
#include "BitmapImageRep+PixelAccess.h"
#include "DitheredCopies.h"
#include "HueShiftFixtures.h"
#include "ImageFile.h"
#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorSpaceMatrices.h"
#include "LWHueShiftRowLanes.h"
#include "LWHueShiftSelection.h"

using namespace hsfix;

namespace {

// The benchmark's photograph when it has been fetched (bench/fetch-photos), else a large picture
// of every hue at many lightnesses and saturations.
std::shared_ptr<BitmapImageRep> picture8(std::string* name) {
  const std::filesystem::path photo =
      std::filesystem::path(TINTAMAR_TEST_DATA) / ".." / ".." / "bench" / "photos" / "Elephants_5640x3172.jpg";
  if (std::filesystem::exists(photo)) {
    ImageFileResult r = readImageFile(photo.string());
    if (r.ok() && r.images.front()->bitsPerSample() == 8 && r.images.front()->samplesPerPixel() == 3) {
      *name = "the photograph";
      return r.images.front();
    }
  }
  *name = "a synthetic picture";
  auto rep8 = BitmapImageRep::create(layout(1200, 800, 8, false), nullptr);
  for (int64_t y = 0; y < 800; ++y) {
    for (int64_t x = 0; x < 1200; ++x) {
      const double hue = double(x) / 1200.0, v = 1.0 - double(y % 400) / 400.0, sat = y < 400 ? 1.0 : 0.35;
      ColorRecord rgb = LWHSBToRGB(ColorRecord{{hue, sat, v, 1.0}});
      uint16_t s[4];
      for (int c = 0; c < 3; ++c) s[c] = uint16_t(std::lround(std::clamp(rgb.c[c], 0.0, 1.0) * 255.0) << 8);
      s[3] = 0xffff;
      setPixel(*rep8, x, y, s);
    }
  }
  return rep8;
}

std::shared_ptr<BitmapImageRep> picture(std::string* name) { return dithered::sixteenBitCopy(*picture8(name), 128); }

// The one-pixel shift of every pixel, rows shared among threads: in double precision, or, for
// an 8-bit picture, at the colour table's precision (its LCh components as floats, the matrix
// from the picture's colour space, the result rounded to bytes).
std::shared_ptr<BitmapImageRep> onePixelShift(const std::shared_ptr<BitmapImageRep>& src, HueShiftParameters p,
                                              bool tablePrecision = false) {
  LWNormalizeHueShiftParameters(&p);
  Matrix3x3 toXyz, fromXyz;
  if (tablePrecision)
    LWRGBToXYZMatrixFromColorSpace(&toXyz, src->colorSpace());
  else
    p.colorGamut->copy_RGB_to_XYZ_matrix(&toXyz);
  p.colorGamut->copy_XYZ_to_RGB_matrix(&fromXyz);
  auto out = src->copy();
  PixelManipulationOffsets so, oo;
  initializePixelManipulationOffsets(*src, &so, p.imageGamma);
  initializePixelManipulationOffsets(*out, &oo, p.imageGamma);
  const bool lab = p.colorSpaceModel == 1;
  auto rows = [&](int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y) {
      for (int64_t x = 0; x < src->pixelsWide(); ++x) {
        ColorRecord linear;
        LWReadPixelLinear(&linear, x, y, &so);
        ColorRecord c = lab ? LWRGBToLChab(&toXyz, linear) : LWRGBToLChuv(&toXyz, linear);
        if (tablePrecision)
          for (double& v : c.c) v = double(float(v));
        if (!(LWShiftLChColor(&c, &p, true) > 0.0)) continue;
        ColorRecord rgb = lab ? LWLChabToRGB(&fromXyz, c) : LWLChuvToRGB(&fromXyz, c);
        if (!tablePrecision) {
          LWWritePixelLinear(&rgb, x, y, &oo);
          continue;
        }
        LWPowGammaRGB(&rgb, p.imageGamma);
        uint8_t b[4];
        LWRGBAToBytes(rgb.c, b);
        std::memcpy(out->bitmapData() + y * out->bytesPerRow() + x * 3, b, 3);
      }
    }
  };
  const int64_t n = std::max<int64_t>(1, std::min<int64_t>(16, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  const int64_t h = src->pixelsHigh();
  for (int64_t i = 0; i < n; ++i) threads.emplace_back(rows, h * i / n, h * (i + 1) / n);
  for (std::thread& t : threads) t.join();
  return out;
}

struct ToleranceCase {
  const char* name;
  uint64_t model;
  std::function<void(HueShiftParameters*)> set;
};

const ToleranceCase kToleranceCases[] = {
    {"whole circle, LCh(uv)", 0, selectAll},
    {"60-degree range with falloffs, LCh(uv)", 0,
     [](HueShiftParameters* p) {
       selectAll(p);
       p->hueLowerFalloff = 0.0, p->hueLower = 20.0 / 360, p->hueUpper = 80.0 / 360, p->hueUpperFalloff = 100.0 / 360;
     }},
    {"red across 0, partial saturation and brightness, through grey to the falloff hues, LCh(uv)", 0,
     selectRedAcrossZeroThroughGrey},
    {"greens to blue, brightened, LCh(ab)", 1,
     [](HueShiftParameters* p) {
       selectAll(p);
       p->hueLowerFalloff = 90.0 / 360, p->hueLower = 110.0 / 360, p->hueUpper = 170.0 / 360, p->hueUpperFalloff = 200.0 / 360;
       p->targetBriModifier = 0.25;
     }},
};

// Case k's parameters for src, a target of 0.55 with a stronger chroma; *gamut keeps their gamut
// (null when src's colour space has none).
HueShiftParameters parametersOf(const ToleranceCase& k, const BitmapImageRep& src,
                                std::shared_ptr<const LWColorGamut>* gamut) {
  *gamut = LWColorGamut::fromColorSpace(src.colorSpace(), int64_t(k.model));
  HueShiftParameters p;
  p.imageGamma = kGamma;
  p.colorSpaceModel = k.model;
  p.colorGamut = gamut->get();
  p.targetHue = 0.55;
  p.targetSatModifier = 0.2;
  p.chromaFactor = 1.5;
  k.set(&p);
  return p;
}

// Every sample within 1 code value (of 65535) of the double-precision shift, in every case.
TEST(HueShiftPhotographs, LanesWithinOneCodeOfOnePixelShift) {
  std::string name;
  const std::shared_ptr<BitmapImageRep> src = picture(&name);
  ASSERT_TRUE(src);
  for (const ToleranceCase& k : kToleranceCases) {
    SCOPED_TRACE(::testing::Message() << k.name << ", " << name);
    std::shared_ptr<const LWColorGamut> g;
    HueShiftParameters p = parametersOf(k, *src, &g);
    ASSERT_TRUE(g);
    const auto want = onePixelShift(src, p);
    std::shared_ptr<BitmapImageRep> got;
    workerLines([&] { got = hueShift(src, p, nullptr); });
    ASSERT_TRUE(got);
    const auto* a = reinterpret_cast<const uint16_t*>(got->bitmapData());
    const auto* b = reinterpret_cast<const uint16_t*>(want->bitmapData());
    uint64_t changed = 0, off = 0, worst = 0, worstAt = 0;
    for (uint64_t i = 0; i < src->totalBytes() / 2; ++i) {
      changed += b[i] != reinterpret_cast<const uint16_t*>(src->bitmapData())[i];
      const uint64_t d = uint64_t(std::abs(int(a[i]) - int(b[i])));
      off += d != 0;
      if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_GT(changed, src->totalBytes() / 2 / 100);
    EXPECT_LE(worst, 1u) << "sample " << worstAt << " of pixel " << worstAt / 3 << "; " << off << " samples differ";
  }
}

// Every byte of the colour-rich copy as the per-pixel shift gives it, in every case.
TEST(HueShiftPhotographs, ColourRichTablePathEqualsPerPixelShift) {
  std::string name;
  const std::shared_ptr<BitmapImageRep> base = picture8(&name);
  ASSERT_TRUE(base);
  const std::shared_ptr<BitmapImageRep> src = dithered::noisyCopy(*base, 3);
  for (const ToleranceCase& k : kToleranceCases) {
    SCOPED_TRACE(::testing::Message() << k.name << ", " << name);
    std::shared_ptr<const LWColorGamut> g;
    HueShiftParameters p = parametersOf(k, *src, &g);
    ASSERT_TRUE(g);
    LWSetHueShiftColorTable(&p, createLChColorTableWithImageGamma(*src, kGamma, int64_t(k.model)), *src, kGamma);
    const auto want = onePixelShift(src, p, true);
    std::shared_ptr<BitmapImageRep> got;
    workerLines([&] { got = hueShift(src, p, nullptr); });
    ASSERT_TRUE(got);
    const uint8_t* a = got->bitmapData();
    const uint8_t* b = want->bitmapData();
    uint64_t changed = 0, off = 0, firstAt = 0;
    for (uint64_t i = 0; i < src->totalBytes(); ++i) {
      changed += b[i] != src->bitmapData()[i];
      if (a[i] != b[i] && off++ == 0) firstAt = i;
    }
    EXPECT_GT(changed, src->totalBytes() / 100);
    EXPECT_EQ(off, 0u) << "first at byte " << firstAt << " of pixel " << firstAt / 3;
  }
}

// The lanes' encoding by table against pow: within 1e-12 relative (the lanes send a sample to the
// one-pixel way when it lies within 1e-6 of a code value's rounding edge, some 15 codes x 1e-12
// wider), at the rounding edges of every code value and across every binade down to 2^-70.
TEST(HueShiftPhotographs, EncodingByTableFollowsPow) {
  const auto g = LWColorGamut::fromColorSpace(nullptr, 0);
  ASSERT_TRUE(g);
  for (const double gamma : {1.0 / 2.2, 1.0 / 1.8, 1.0 / 2.4, 1.0}) {
    SCOPED_TRACE(::testing::Message() << "gamma " << gamma);
    HueShiftParameters p;
    p.imageGamma = kGamma;
    p.colorGamut = g.get();
    p.targetHue = 0.55;
    selectAll(&p);
    LWNormalizeHueShiftParameters(&p);
    Matrix3x3 toXyz, fromXyz;
    g->copy_RGB_to_XYZ_matrix(&toXyz);
    g->copy_XYZ_to_RGB_matrix(&fromXyz);
    auto lanes = std::make_unique<LWRowLanes>();
    if (!LWMakeRowLanes(lanes.get(), p, LWHueShiftConstantsOf(&p), toXyz, fromXyz, gamma))
      GTEST_SKIP() << "no vector lanes on this processor";
    ASSERT_TRUE(lanes->encodeByTable);
    std::vector<double> in = {0.0, 1.0, 0x1p-64, 0x1p-65, 1e-300, 4.9e-324, 0.5, 0.25, 1.0 - 0x1p-53};
    for (int s = 0; s < 65536; ++s) {
      const double edge = std::pow((s + 0.5) / 65535.0, 1.0 / gamma);
      in.insert(in.end(), {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 2.0)});
    }
    for (int i = 0; i <= 70 * 1024; ++i) in.push_back(std::exp2(-i / 1024.0));
    in.resize((in.size() + 3) / 4 * 4, 0.0);
    std::vector<double> out(in.size());
    LWEncodeInRowLanes(*lanes, in.data(), out.data(), in.size());
    double worst = 0.0, worstAt = 0.0;
    for (size_t i = 0; i < in.size(); ++i) {
      const double want = std::pow(in[i], gamma);
      const double off = want == 0.0 ? std::fabs(out[i]) : std::fabs(out[i] - want) / want;
      if (!(off <= worst)) worst = off, worstAt = in[i];
    }
    EXPECT_LE(worst, 1e-12) << "at " << worstAt;
  }
}

}  // namespace
