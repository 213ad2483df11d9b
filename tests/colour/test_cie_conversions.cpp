// CIE XYZ, Lab, Luv and LCh against published values, and round trips through
// the RGB<->LCh composites.
#include <gtest/gtest.h>

#include <cmath>

#include "LWCIEConversions.h"
#include "LWColorSpaceMatrices.h"

namespace {

// Takes known colours through the CIE formulas and compares them with fixed values, looks at the
// seams between the linear and cube-root branches, and runs conversions forward and back. Colours
// go from RGB through a matrix to XYZ, then to Lab or Luv, then to the polar forms; the way back
// needs that matrix inverted first. The tests share no state: each one builds its own matrix and
// records.
ColorRecord rec(double a, double b, double c, double d = 1.0) { return ColorRecord{{a, b, c, d}}; }

Matrix3x3 sRGBMatrix() {
  Matrix3x3 M;
  // EXPECT_TRUE, because the fatal ASSERT form returns without a value and so compiles only in a
  // void function.
  EXPECT_TRUE(LWRGBToXYZMatrixFromColorSpace(&M, nullptr));
  return M;
}

// Lab and Luv of the sRGB primaries (D65), as published by B. Lindbloom's calculator.
TEST(CIEConversions, SRGBPrimariesMatchPublishedLabAndLuv) {
  // One L column serves both spaces, since L* is the same function of Y in Lab and Luv.
  struct Case { double r, g, b, L, a, bb, u, v; } cases[] = {
      {1, 0, 0, 53.2408, 80.0925, 67.2032, 175.0151, 37.7564},
      {0, 1, 0, 87.7347, -86.1827, 83.1793, -83.0776, 107.3985},
      {0, 0, 1, 32.2970, 79.1875, -107.8602, -9.4054, -130.3423},
      {1, 1, 1, 100.0, 0.0, 0.0, 0.0, 0.0},
  };
  const Matrix3x3 M = sRGBMatrix();
  for (const Case& c : cases) {
    const ColorRecord xyz = LWApplyMatrixToRGBA(&M, rec(c.r, c.g, c.b));
    const ColorRecord lab = LWXYZToLab(xyz), luv = LWXYZToLuv(xyz);
    EXPECT_NEAR(lab[0], c.L, 1e-3) << c.r << c.g << c.b;
    EXPECT_NEAR(lab[1], c.a, 1e-3);
    EXPECT_NEAR(lab[2], c.bb, 1e-3);
    EXPECT_NEAR(luv[0], c.L, 1e-3);
    EXPECT_NEAR(luv[1], c.u, 1e-3);
    EXPECT_NEAR(luv[2], c.v, 1e-3);
  }
  // Chroma is the length of (u, v), sqrt(175.0151^2 + 37.7564^2) = 179.04, and the hue is
  // atan(37.7564 / 175.0151) = 12.17 degrees.
  const ColorRecord lch = LWRGBToLChuv(&M, rec(1, 0, 0));
  EXPECT_NEAR(lch[1], 179.04, 0.01);
  EXPECT_NEAR(LWRadiansToDegrees(lch[2]), 12.17, 0.01);
}

TEST(CIEConversions, WhiteAndBlack) {
  // Alpha 0.5 differs from the default 1, so a conversion that dropped it would fail below.
  const ColorRecord white = rec(kLWReferenceWhiteX, 1.0, kLWReferenceWhiteZ, 0.5);
  for (ColorRecord c : {LWXYZToLab(white), LWXYZToLuv(white)}) {
    EXPECT_NEAR(c[0], 100, 1e-12);
    EXPECT_NEAR(c[1], 0, 1e-12);
    EXPECT_NEAR(c[2], 0, 1e-12);
    EXPECT_EQ(c[3], 0.5);
  }
  // Black makes the Luv denominators 0, and so does L = 0 with u and v set; all of these must give
  // exact zeros.
  for (ColorRecord c : {LWXYZToLab(rec(0, 0, 0)), LWXYZToLuv(rec(0, 0, 0)), LWLuvToXYZ(rec(0, 10, 10)),
                        LWLuvToXYZDirect(rec(-1, 0, 0))})
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], 0);
}

TEST(CIEConversions, LinearBranchesMeetAtEpsilon) {
  EXPECT_NEAR(LWXYZToLuv(rec(0.008, 0.008, 0.008))[0], kLWCIEKappa * 0.008, 1e-12);
  EXPECT_NEAR(LWLuvToXYZ(rec(8, 0, 0))[1], 8 / kLWCIEKappa, 1e-15);
  // Just above 8 the cube takes over: (24 / 116)^3 is about 0.008856, the same as 8 / kappa, so
  // the branches join without a jump.
  const double above = 8 + 1e-9;
  EXPECT_NEAR(LWLuvToXYZ(rec(above, 0, 0))[1], std::pow((above + 16) / 116, 3), 1e-15);
  EXPECT_NEAR(kLWCIEKappa * kLWCIEEpsilon, 8.0, 1e-12);
}

TEST(CIEConversions, InversesRoundTrip) {
  for (double X : {0.05, 0.3, 0.9})
    for (double Y : {0.004, 0.2, 0.8})
      for (double Z : {0.1, 0.5, 1.0}) {
        // Y = 0.004 takes the linear branch and the other two values of Y the cube root, so both
        // inverses are tried.
        const ColorRecord xyz = rec(X, Y, Z);
        const ColorRecord viaLab = LWLabToXYZ(LWXYZToLab(xyz));
        const ColorRecord viaLuv = LWLuvToXYZ(LWXYZToLuv(xyz));
        const ColorRecord direct = LWLuvToXYZDirect(LWXYZToLuv(xyz));
        for (int i = 0; i < 3; ++i) {
          EXPECT_NEAR(viaLab[i], xyz[i], 1e-12);
          EXPECT_NEAR(viaLuv[i], xyz[i], 1e-12);
          EXPECT_NEAR(direct[i], xyz[i], 1e-9);
        }
      }
  // Far outside the spectral locus: the clamped inverse never goes negative, the direct one can.
  const ColorRecord wild = rec(50, -300, 200);
  EXPECT_GE(LWLuvToXYZ(wild)[0], 0);
  EXPECT_GE(LWLuvToXYZ(wild)[2], 0);
  const ColorRecord d = LWLuvToXYZDirect(wild);
  EXPECT_TRUE(d[0] < 0 || d[2] < 0);
}

TEST(CIEConversions, PolarForms) {
  const ColorRecord grey = rec(50, 0, 0);
  // At a = b = 0 the exact form gives hue 0 and the fast one slightly more than pi / 2, so a
  // grey's hue depends on which form made it.
  EXPECT_EQ(LWLabToLCh(grey)[2], 0);
  EXPECT_EQ(LWLabToLChFast(grey)[1], 0);
  EXPECT_GT(LWLabToLChFast(grey)[2], kLWPi / 2);
  const ColorRecord lch = LWLabToLCh(rec(60, 30, -40, 0.3));
  EXPECT_NEAR(lch[1], 50, 1e-12);
  const ColorRecord back = LWLChToLab(lch);
  EXPECT_NEAR(back[1], 30, 1e-12);
  EXPECT_NEAR(back[2], -40, 1e-12);
  EXPECT_EQ(back[3], 0.3);
  // Saturation is chroma over lightness: sqrt(30^2 + 40^2) / 50 = 1. At L = 0 the quotient has no
  // value and must come out as 0.
  const ColorRecord lsh = LWLuvToLsh(rec(50, 30, 40));
  EXPECT_NEAR(lsh[1], 1.0, 1e-12);
  // A hue error of 0.01 rad moves u by about 50 * 0.8 * 0.01 = 0.4, hence the wide tolerance.
  EXPECT_NEAR(LWLshToLuv(lsh)[1], 30, 0.5);  // fast arc tangent
  EXPECT_EQ(LWLuvToLsh(rec(0, 0, 0))[1], 0);
  EXPECT_EQ(LWSaturationOfLuv(rec(0, 1, 1)), 0);
  EXPECT_NEAR(LWSaturationOfLuv(rec(50, 30, 40)), 1.0, 1e-12);
  EXPECT_NEAR(LWSaturationOfLCh(rec(50, 25, 1)), 0.5, 1e-12);
  EXPECT_NEAR(LWChromaOfLab(rec(50, 3, 4)), 5, 1e-12);
}

TEST(CIEConversions, LChInterpolation) {
  const ColorRecord a = rec(40, 30, 3.0, 1), b = rec(60, 50, -3.0, 0);
  // Hues 3.0 and -3.0 are 6 rad apart directly but only 2 pi - 6, about 0.283, across pi. Mode 2
  // takes the shorter way.
  const ColorRecord shortArc = LWInterpolateLCh(2, a, b, 0.5);
  EXPECT_NEAR(std::fabs(LWWrapRadiansSigned(shortArc[2])), kLWPi, 0.01);  // through pi, not 0
  EXPECT_NEAR(shortArc[0], 50, 1e-12);
  EXPECT_NEAR(shortArc[1], 40, 1e-12);
  EXPECT_NEAR(shortArc[3], 0.5, 1e-12);
  // Mode 0 goes down to grey and up again. The path is 60 + 40 = 100 of chroma; t = 0.3 covers 30
  // of it, leaving 30 on the first hue.
  const ColorRecord grey = LWInterpolateLCh(0, rec(50, 60, 1.0), rec(50, 40, 2.0), 0.3);
  EXPECT_NEAR(grey[1], 30, 1e-12);
  EXPECT_EQ(grey[2], 1.0);
  // Mode 1 blends in Cartesian coordinates: (20, 0) and (-20, 0) meet at the grey axis.
  const ColorRecord cart = LWInterpolateLCh(1, rec(50, 20, 0.0), rec(50, 20, kLWPi), 0.5);
  EXPECT_NEAR(cart[1], 0, 1e-9);
}

TEST(CIEConversions, CompositesRoundTrip) {
  Matrix3x3 M = sRGBMatrix(), MI;
  ASSERT_TRUE(LWInvertMatrix3x3(&MI, &M));
  double worstAb = 0;
  for (double r = 0.05; r <= 1.0; r += 0.15)
    for (double g = 0.0; g <= 1.0; g += 0.2)
      for (double b = 0.0; b <= 1.0; b += 0.25) {
        const ColorRecord rgb = rec(r, g, b, 0.75);
        const ColorRecord uv = LWLChuvToRGB(&MI, LWRGBToLChuv(&M, rgb));
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(uv[i], rgb[i], 1e-9) << r << " " << g << " " << b;
        // LCh(ab) takes the fast arc tangent: the hue error of about 0.01 rad shows.
        const ColorRecord ab = LWLChabToRGB(&MI, LWRGBToLChab(&M, rgb));
        for (int i = 0; i < 3; ++i) worstAb = std::fmax(worstAb, std::fabs(ab[i] - rgb[i]));
        // The same Lab path with the exact arc tangent returns to within 1e-9, which pins the
        // larger error above on the hue and not on the matrices.
        const ColorRecord exact = LWApplyMatrixToRGBAClamped(&MI, LWLabToXYZ(LWLChToLab(LWLabToLCh(LWXYZToLab(LWApplyMatrixToRGBA(&M, rgb))))));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(exact[i], rgb[i], 1e-9);
      }
  EXPECT_LT(worstAb, 0.05);
}

}  // namespace
