// CIE XYZ, Luv, Lab and their polar forms, and the four RGB<->LCh composites.
// XYZ has Y = 1 for white; L runs 0..100; LCh hues are radians.
#pragma once

#include <cmath>

#include "LWColorMath.h"
#include "LWColorRecords.h"
#include "LWMatrix3x3.h"

// One reference white (D65) for Lab and Luv alike, so a grey has no chroma in either;
// the colour-space matrices map RGB (1, 1, 1) exactly onto it.
inline constexpr double kLWReferenceWhiteX = 0.95047;
inline constexpr double kLWReferenceWhiteY = 1.0;
inline constexpr double kLWReferenceWhiteZ = 1.08883;
inline constexpr double kLWReferenceWhite[3] = {kLWReferenceWhiteX, kLWReferenceWhiteY, kLWReferenceWhiteZ};
inline constexpr double kLWReferenceWhiteDenominator = kLWReferenceWhiteX + 15.0 * kLWReferenceWhiteY + 3.0 * kLWReferenceWhiteZ;
inline constexpr double kLWReferenceWhiteUPrime = 4.0 * kLWReferenceWhiteX / kLWReferenceWhiteDenominator;
inline constexpr double kLWReferenceWhiteVPrime = 9.0 * kLWReferenceWhiteY / kLWReferenceWhiteDenominator;

inline constexpr double kLWCIEEpsilon = 216.0 / 24389.0;  // 0.008856451679035631
inline constexpr double kLWCIEKappa = 24389.0 / 27.0;     // 903.2962962962963

// --- Luv ---------------------------------------------------------------------------------

inline ColorRecord LWXYZToLuv(ColorRecord xyz) {
  const double X = xyz.c[0], Y = xyz.c[1], Z = xyz.c[2];
  if (X == 0.0 && Y == 0.0 && Z == 0.0) return ColorRecord{{0.0, 0.0, 0.0, xyz.c[3]}};
  const double L = Y > kLWCIEEpsilon ? 116.0 * std::cbrt(Y) - 16.0 : kLWCIEKappa * Y;
  const double d = X + 15.0 * Y + 3.0 * Z;
  if (d == 0.0) return ColorRecord{{L, 0.0, 0.0, xyz.c[3]}};
  const double up = 4.0 * X / d, vp = 9.0 * Y / d;
  return ColorRecord{{L, 13.0 * L * (up - kLWReferenceWhiteUPrime), 13.0 * L * (vp - kLWReferenceWhiteVPrime), xyz.c[3]}};
}

// Never gives a negative X or Z.
inline ColorRecord LWLuvToXYZ(ColorRecord luv) {
  const double L = luv.c[0];
  if (!(L > 0.0)) return ColorRecord{{0.0, 0.0, 0.0, luv.c[3]}};
  const double up = luv.c[1] / (13.0 * L) + kLWReferenceWhiteUPrime;
  const double vp = luv.c[2] / (13.0 * L) + kLWReferenceWhiteVPrime;
  const double fy = (L + 16.0) / 116.0;
  const double Y = L > 8.0 ? fy * fy * fy : L / kLWCIEKappa;
  const double X = 9.0 * up / (4.0 * vp) * Y;
  const double Z = (12.0 - 3.0 * up - 20.0 * vp) / (4.0 * vp) * Y;
  return ColorRecord{{X > 0.0 ? X : 0.0, Y, Z > 0.0 ? Z : 0.0, luv.c[3]}};
}

// The direct algebraic inverse; no clamping, so X and Z can come out negative.
ColorRecord LWLuvToXYZDirect(ColorRecord luv);

// --- Lab ---------------------------------------------------------------------------------

namespace lw_detail {
inline double labF(double t) { return t > kLWCIEEpsilon ? std::cbrt(t) : (kLWCIEKappa * t + 16.0) / 116.0; }
}  // namespace lw_detail

inline ColorRecord LWXYZToLab(ColorRecord xyz) {
  const double X = xyz.c[0], Y = xyz.c[1], Z = xyz.c[2];
  if (X == 0.0 && Y == 0.0 && Z == 0.0) return ColorRecord{{0.0, 0.0, 0.0, xyz.c[3]}};
  const double fx = lw_detail::labF(X / kLWReferenceWhiteX);
  const double fy = lw_detail::labF(Y / kLWReferenceWhiteY);
  const double fz = lw_detail::labF(Z / kLWReferenceWhiteZ);
  return ColorRecord{{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz), xyz.c[3]}};
}

// No zero test and no clamping.
inline ColorRecord LWLabToXYZ(ColorRecord lab) {
  const double L = lab.c[0];
  const double fy = (L + 16.0) / 116.0;
  const double fx = lab.c[1] / 500.0 + fy;
  const double fz = fy - lab.c[2] / 200.0;
  const double fx3 = fx * fx * fx, fz3 = fz * fz * fz;
  const double xr = fx3 > kLWCIEEpsilon ? fx3 : (116.0 * fx - 16.0) / kLWCIEKappa;
  const double yr = L > 8.0 ? fy * fy * fy : L / kLWCIEKappa;
  const double zr = fz3 > kLWCIEEpsilon ? fz3 : (116.0 * fz - 16.0) / kLWCIEKappa;
  return ColorRecord{{kLWReferenceWhiteX * xr, kLWReferenceWhiteY * yr, kLWReferenceWhiteZ * zr, lab.c[3]}};
}

// --- Polar forms -------------------------------------------------------------------------

// Lab or Luv to LCh with the exact arc tangent: a neutral colour gets hue 0.
inline ColorRecord LWLabToLCh(ColorRecord lab) {
  return ColorRecord{{lab.c[0], std::sqrt(lab.c[1] * lab.c[1] + lab.c[2] * lab.c[2]), std::atan2(lab.c[2], lab.c[1]), lab.c[3]}};
}
// With LWFastAtan2: a neutral colour gets a hue slightly above pi / 2.
inline ColorRecord LWLabToLChFast(ColorRecord lab) {
  return ColorRecord{{lab.c[0], std::hypot(lab.c[1], lab.c[2]), LWFastAtan2(lab.c[2], lab.c[1]), lab.c[3]}};
}
inline ColorRecord LWLChToLab(ColorRecord lch) {
  return ColorRecord{{lch.c[0], lch.c[1] * std::cos(lch.c[2]), lch.c[1] * std::sin(lch.c[2]), lch.c[3]}};
}
inline ColorRecord LWLChToLuv(ColorRecord lch) { return LWLChToLab(lch); }

// (L, chroma / L, hue); black (L = 0) gets saturation 0.
inline ColorRecord LWLuvToLsh(ColorRecord luv) {
  const double L = luv.c[0];
  const double s = L != 0.0 ? std::hypot(luv.c[1], luv.c[2]) / L : 0.0;
  return ColorRecord{{L, s, LWFastAtan2(luv.c[2], luv.c[1]), luv.c[3]}};
}
inline ColorRecord LWLshToLuv(ColorRecord lsh) {
  const double C = lsh.c[1] * lsh.c[0];
  return ColorRecord{{lsh.c[0], C * std::cos(lsh.c[2]), C * std::sin(lsh.c[2]), lsh.c[3]}};
}

inline double LWChromaOfLab(ColorRecord lab) { return std::hypot(lab.c[1], lab.c[2]); }
// 0 for black.
inline double LWSaturationOfLuv(ColorRecord luv) {
  return luv.c[0] != 0.0 ? std::hypot(luv.c[1], luv.c[2]) / luv.c[0] : 0.0;
}
// 0 for black.
inline double LWSaturationOfLCh(ColorRecord lch) { return lch.c[0] != 0.0 ? lch.c[1] / lch.c[0] : 0.0; }

// mode 1 Cartesian, 0 through grey, any other the shortest hue arc (period 2 pi).
ColorRecord LWInterpolateLCh(int mode, ColorRecord a, ColorRecord b, double t);

// --- RGB <-> LCh composites (linear RGB of the matrix's colour space) ------------------

inline ColorRecord LWRGBToLChuv(const Matrix3x3* rgbToXyz, ColorRecord rgb) {
  return LWLabToLCh(LWXYZToLuv(LWApplyMatrixToRGBA(rgbToXyz, rgb)));
}
inline ColorRecord LWLChuvToRGB(const Matrix3x3* xyzToRgb, ColorRecord lch) {
  return LWApplyMatrixToRGBAClamped(xyzToRgb, LWLuvToXYZ(LWLChToLuv(lch)));
}
inline ColorRecord LWRGBToLChab(const Matrix3x3* rgbToXyz, ColorRecord rgb) {
  return LWLabToLChFast(LWXYZToLab(LWApplyMatrixToRGBA(rgbToXyz, rgb)));
}
inline ColorRecord LWLChabToRGB(const Matrix3x3* xyzToRgb, ColorRecord lch) {
  return LWApplyMatrixToRGBAClamped(xyzToRgb, LWLabToXYZ(LWLChToLab(lch)));
}
