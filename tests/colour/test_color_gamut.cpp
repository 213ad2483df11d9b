// LWColorGamut tables and look-ups, LWLChColor, and the gamut's small helpers
// (row matrices, ray and triangle).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorSpaceMatrices.h"
#include "LWDoubleMatrix.h"
#include "LWLChColor.h"
#include "LWRayTriangle.h"
#include "TestProfiles.h"

namespace {

// Checks the gamut tables by working backwards: a chroma looked up for a hue and lightness is
// converted to linear RGB and must lie in the unit cube, while a slightly larger one must fall
// outside. Two sRGB gamuts, one in Luv and one in Lab, are built on first use and then shared as
// constants by the tests. Other tests cover bad input, refused colour spaces, the LCh colour
// object, and the matrix and ray helpers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Built once: each build fills 144,720 entries.
const LWColorGamut& srgbLuv() {
  // The static owner lives until the program ends, so the returned reference stays valid. The size
  // comes from 720 hues in half-degree steps times 201 lightness rows from 0 to 100 in steps of
  // 0.5.
  static const auto g = LWColorGamut::makeDefault();
  return *g;
}
const LWColorGamut& srgbLab() {
  static const auto g = LWColorGamut::fromColorSpace(ColorSpace::sRGB(), kColorModelLChab);
  return *g;
}

double deg(double d) { return LWDegreesToRadians(d); }

// The linear RGB of an LCh colour without the clamping of the composites.
ColorRecord unclampedRGB(const LWColorGamut& g, double L, double C, double h) {
  Matrix3x3 MI;
  g.copy_XYZ_to_RGB_matrix(&MI);
  const ColorRecord lch{{L, C, h, 1}};
  const ColorRecord xyz = g.colorSpaceModel() == kColorModelLChab ? LWLabToXYZ(LWLChToLab(lch)) : LWLuvToXYZ(LWLChToLuv(lch));
  // A clamped result would be in range whatever the chroma, and the boundary checks could then
  // never see a colour outside.
  return LWApplyMatrixToRGBA(&MI, xyz);
}

TEST(ColorGamut, MaximumChromaOfSRGBRed) {
  const ColorRecord m = srgbLuv().maxChromaForHue(deg(12));
  // Red itself has L* 53.24 and hue 12.17 degrees, but rows exist only at multiples of 0.5, so the
  // peak at 12 degrees is found on row 53.0, with a chroma a little under red's 179.04.
  EXPECT_EQ(m[0], 53.0);
  EXPECT_NEAR(m[1], 177.61, 0.02);
  EXPECT_NEAR(m[2], deg(12), 1e-12);
  EXPECT_EQ(m[3], 1.0);
  EXPECT_EQ(srgbLuv().colorSpaceModel(), kColorModelLChuv);
  EXPECT_EQ(srgbLab().colorSpaceModel(), kColorModelLChab);
  EXPECT_NE(srgbLuv().description().find("colorSpaceModel: 0"), std::string::npos);
  EXPECT_EQ(srgbLuv().description().rfind("<<LWColorGamut: ", 0), 0u);
  testing::internal::CaptureStderr();
  srgbLuv().testMaxChromaLUT();
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.rfind("Testing maxChroma LUT values...\nhue: 0.000000 rgb: ", 0), 0u);
  EXPECT_NE(out.find("Finished testing maxChroma LUT values.\n"), std::string::npos);
}

TEST(ColorGamut, LookUpsWrapHueAndStopAtTheLightnessEnds) {
  const LWColorGamut& g = srgbLuv();
  // At L = 0 and L = 100 only black and white are in gamut, so the chroma is 0 for every hue;
  // lightness beyond either end gives 0 too.
  for (double h = 0; h < kLWTwoPi; h += 0.05) {
    EXPECT_EQ(g.chromaForHue(h, 0), 0);
    EXPECT_EQ(g.chromaForHue(h, 100), 0);
    EXPECT_EQ(g.chromaForHue(h, 130), 0);
    EXPECT_EQ(g.chromaForHue(h, -4), 0);
  }
  EXPECT_DOUBLE_EQ(g.chromaForHue(kLWTwoPi + 0.1, 40), g.chromaForHue(0.1, 40));
  EXPECT_DOUBLE_EQ(g.chromaForHue(0.1 - kLWTwoPi, 40), g.chromaForHue(0.1, 40));
  // Between the last hue step and the first, and between the last two lightness rows.
  const double last = g.chromaForHue(deg(359.5), 40), first = g.chromaForHue(0, 40);
  // 359.75 degrees is midway between step 719 and step 0, so the look-up has to wrap to the first
  // hue to find its second neighbour.
  EXPECT_NEAR(g.chromaForHue(deg(359.75), 40), (last + first) / 2, 1e-9);
  // L = 99.75 is midway between row 199 and row 200. The last row holds 0, which leaves half of
  // row 199.
  EXPECT_NEAR(g.chromaForHue(deg(30), 99.75), g.chromaForHue(deg(30), 99.5) / 2, 1e-9);
  EXPECT_EQ(g.maxChromaForHue(deg(359.8))[2], 0.0);  // rounds to step 720, which is step 0
  // Bad input never indexes outside the tables.
  EXPECT_EQ(g.chromaForHue(kNaN, 50), 0);
  EXPECT_EQ(g.chromaForHue(1.0, kNaN), 0);
  // At 1e300 neighbouring doubles are much more than a turn apart, so no usable hue is left in the
  // number and it reads as hue 0.
  EXPECT_EQ(g.chromaForHue(1e300, 50), g.chromaForHue(0, 50));
  EXPECT_EQ(g.maxChromaForHue(kNaN)[1], 0);
  EXPECT_GE(g.maxChromaForHue(-1e300)[1], 0);
}

// Every stored chroma is in gamut and within a small step of its boundary, in both models.
TEST(ColorGamut, StoredChromasLieOnTheGamutBoundary) {
  for (const LWColorGamut* g : {&srgbLuv(), &srgbLab()}) {
    // The strides only sample the table, but each sample is an exact grid point, so no
    // interpolation blurs the stored value. Rows 0 and 200 are left out: their chroma is 0, and c
    // - 0.002 would be negative.
    for (int i = 0; i < 720; i += 7) {
      for (int j = 1; j < 200; j += 3) {
        const double h = deg(i * 0.5), L = j * 0.5;
        const double c = g->chromaForHue(h, L);
        // The two margins let a stored chroma lie up to 0.002 beyond the boundary or less than
        // 0.01 short of it.
        const ColorRecord in = unclampedRGB(*g, L, c - 0.002, h);
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(in[k] >= 0 && in[k] <= 1) << g->colorSpaceModel() << " " << i << " " << j;
        const ColorRecord out = unclampedRGB(*g, L, c + 0.01, h);
        EXPECT_TRUE(LWMin3(out[0], out[1], out[2]) < 0 || LWMax3(out[0], out[1], out[2]) > 1)
            << g->colorSpaceModel() << " " << i << " " << j;
      }
    }
  }
}

// Lab bends the hue ray: near white at 105 degrees the gamut is left at about C 34.8 and
// entered again further out; the first boundary is the one that counts.
TEST(ColorGamut, LabSearchKeepsTheFirstBoundary) {
  const double c = srgbLab().chromaForHue(deg(105), 97.5);
  EXPECT_NEAR(c, 34.8, 0.3);
  double first = 0;  // walk out in fine steps to the first point outside
  // The loop has no limit of its own; it ends because chroma growing at a fixed lightness must
  // leave the unit cube. A bisection over the whole range could settle on the outer edge instead.
  for (;; first += 0.01) {
    const ColorRecord rgb = unclampedRGB(srgbLab(), 97.5, first, deg(105));
    if (LWMin3(rgb[0], rgb[1], rgb[2]) < 0 || LWMax3(rgb[0], rgb[1], rgb[2]) > 1) break;
  }
  // The walk stops up to one step of 0.01 past the boundary, so the tolerance is just over one
  // step.
  EXPECT_NEAR(c, first, 0.011);
  const ColorRecord rgb = unclampedRGB(srgbLab(), 97.5, c, deg(105));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(rgb[k] >= 0 && rgb[k] <= 1);
}

TEST(ColorGamut, MatricesAndModels) {
  Matrix3x3 M, MI, expected;
  srgbLab().copy_RGB_to_XYZ_matrix(&M);
  srgbLab().copy_XYZ_to_RGB_matrix(&MI);
  ASSERT_TRUE(LWRGBToXYZMatrixFromColorSpace(&expected, ColorSpace::sRGB()));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(M.m[r][c], expected.m[r][c]);
  Matrix3x3 id;
  LWMultiplyMatrices3x3(&id, &MI, &M);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(id.m[r][c], r == c ? 1 : 0, 1e-12);
  // Other model numbers, even a negative one, are not refused: the gamut is built and falls back
  // to Luv.
  for (int64_t model : {2, 3, 4, -1}) {
    const auto g = LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], model);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->colorSpaceModel(), kColorModelLChuv) << model;
  }
}

TEST(ColorGamut, RefusesSpacesWithoutAnInvertibleMatrix) {
  EXPECT_FALSE(LWColorGamut::fromColorSpace(test_profiles::grey(), kColorModelLChuv));
  // With green moved onto red the primaries lie on one line, so the matrix is singular and XYZ
  // cannot be taken back to RGB.
  ColorSpaceChromaticities flat = LWWorkingSpaces[kLWWorkingSpaceSRGB];
  flat.greenPrimary[0] = flat.redPrimary[0];
  flat.greenPrimary[1] = flat.redPrimary[1];
  EXPECT_FALSE(LWColorGamut::fromColorSpaceChromaticities(&flat, kColorModelLChuv));
  EXPECT_FALSE(LWColorGamut::fromColorSpaceChromaticities(nullptr, kColorModelLChuv));
  const auto table = LWColorGamut::fromColorSpace(test_profiles::tableBasedRGB(), kColorModelLChuv);
  ASSERT_TRUE(table);
  EXPECT_NEAR(table->maxChromaForHue(deg(12))[1], 177.6, 0.5);
}

TEST(LChColor, CarriesItsValuesAndConvertsThroughLuv) {
  LWLChColor c(60, 40, deg(200), 0.5);
  EXPECT_FALSE(c.gamut());
  const ColorRecord r = c.lchColor();
  EXPECT_EQ(r[0], 60);
  EXPECT_EQ(r[1], 40);
  EXPECT_EQ(r[3], 0.5);
  Matrix3x3 MI;
  srgbLab().copy_XYZ_to_RGB_matrix(&MI);
  c.setGamut(LWColorGamut::makeDefault());
  EXPECT_TRUE(c.gamut());
  // The matrix comes from the Lab gamut, yet the result must equal the Luv composite exactly: a
  // matrix belongs to the colour space, not to the model.
  const ColorRecord rgb = c.rgbUsingMatrix(&MI);
  const ColorRecord uv = LWLChuvToRGB(&MI, r);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(rgb[k], uv[k]);
  c.setHue(1.0);
  c.setChroma(2.0);
  c.setLightness(3.0);
  c.setAlpha(1.0);
  EXPECT_EQ(c.lchColor()[2], 1.0);
}

TEST(GamutHelpers, RowMatricesAndRayTriangle) {
  double** m = LWAllocDoubleMatrix(720, 201);
  ASSERT_TRUE(m);
  double sum = 0;
  for (int i = 0; i < 720; ++i)
    for (int j = 0; j < 201; ++j) sum += m[i][j];
  EXPECT_EQ(sum, 0);
  // The row count is passed again because a bare pointer to rows does not carry it.
  LWFreeDoubleMatrix(m, 720);
  LWFreeDoubleMatrix(nullptr, 720);
  const double o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
  const double a[3] = {2, -1, -1}, b[3] = {2, 1, -1}, c[3] = {2, 0, 1};
  EXPECT_NEAR(LWRayTriangleDistance(o, d, a, b, c), 2, 1e-12);
  const double back[3] = {-1, 0, 0};
  // The distance form gives 0 for a hit behind the origin, whereas the intersection test treats
  // the ray as a full line and reports t = -2.
  EXPECT_EQ(LWRayTriangleDistance(o, back, a, b, c), 0);
  double t = 0, u = 0, v = 0;
  EXPECT_TRUE(LWRayTriangleIntersect(o, back, a, b, c, &t, &u, &v));  // a hit behind the origin
  EXPECT_NEAR(t, -2, 1e-12);
  // This direction runs parallel to the triangle's plane x = 2, so the line never meets it.
  const double up[3] = {0, 1, 0};
  EXPECT_FALSE(LWRayTriangleIntersect(o, up, a, b, c, &t, &u, &v));
}

}  // namespace
