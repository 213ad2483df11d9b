// Chromaticity coordinates, the CIE 1960 and 1976 uniform chromaticity scales, primaries and
// white, the spectral-locus test and the plausibility test of a colour space.
#include "LWChromaticity.h"

#include <cmath>
#include <cstdio>

#include "LWCIETables.h"
#include "LWColorSpaceMatrices.h"
#include "LWColorTemperature.h"

namespace {

constexpr double kThird = 1.0 / 3.0;

LWxy chromaticity(double X, double Y, double Z) {
  const double s = X + Y + Z;
  // Black has no chromaticity, so it gets the equal-energy point instead of a division by zero.
  if (s == 0.0) return {kThird, kThird};
  return {X / s, Y / s};
}

// The tolerance is absolute, and a NaN on either side compares as not near.
bool near(double a, double b) { return std::fabs(a - b) <= 0.001; }

}  // namespace

LWxy LWChromaticityOfXYZ(ColorRecord xyz) { return chromaticity(xyz.c[0], xyz.c[1], xyz.c[2]); }

void LWGetChromaticityOfXYZ(double* x, double* y, double X, double Y, double Z) {
  const LWxy p = chromaticity(X, Y, Z);
  *x = p.x;
  *y = p.y;
}

std::array<double, 3> LWXYZToxyY(ColorRecord xyz) {
  const LWxy p = chromaticity(xyz.c[0], xyz.c[1], xyz.c[2]);
  // Y is carried along because x and y lose the magnitude. Black becomes (1/3, 1/3, 0), which
  // LWxyYToXYZ turns back into zeros.
  return {p.x, p.y, xyz.c[1]};
}

void LWGetxyYOfXYZ(double* x, double* y, double* Y, double X, double Yin, double Z) {
  const LWxy p = chromaticity(X, Yin, Z);
  *x = p.x;
  *y = p.y;
  *Y = Yin;
}

std::array<double, 3> LWxyYToXYZ(double x, double y, double Y) {
  // Both X and Z divide by y, so y = 0 gives black whatever Y was asked for.
  if (y == 0.0) return {0.0, 0.0, 0.0};
  return {x * Y / y, Y, (1.0 - x - y) * Y / y};
}

void LWGetXYZOfxyY(double* X, double* Y, double* Z, double x, double y, double Yin) {
  const std::array<double, 3> r = LWxyYToXYZ(x, y, Yin);
  *X = r[0];
  *Y = r[1];
  *Z = r[2];
}

void LWGetXYZFromChromaticity(double* X, double* Y, double* Z, double x, double y) {
  double r[3];
  LWXYZFromChromaticity(r, x, y);
  *X = r[0];
  *Y = r[1];
  *Z = r[2];
}

LWuv LWxyToUV1960(double x, double y) {
  // For x = 0.3127, y = 0.3290 the denominator is 6.3226, giving u = 0.1978 and v = 0.3122.
  const double d = 12.0 * y - 2.0 * x + 3.0;
  if (d == 0.0) return {0.0, 0.0};
  return {4.0 * x / d, 6.0 * y / d};
}

LWxy LWUV1960Toxy(double u, double v) {
  const double d = 2.0 * u - 8.0 * v + 4.0;
  if (d == 0.0) return {0.0, 0.0};
  return {3.0 * u / d, 2.0 * v / d};
}

LWuv LWxyToUV1976(double x, double y) {
  const double d = 12.0 * y - 2.0 * x + 3.0;
  if (d == 0.0) return {0.0, 0.0};
  // Same denominator and u as the 1960 scale; only v differs, by 9 / 6. The point that gave v =
  // 0.3122 there gives 0.4683 here, which is why the two scales convert by a factor of 1.5.
  return {4.0 * x / d, 9.0 * y / d};
}

LWxy LWUV1976Toxy(double u, double v) {
  const double d = 6.0 * u - 16.0 * v + 12.0;
  if (d == 0.0) return {0.0, 0.0};
  return {9.0 * u / d, 4.0 * v / d};
}

LWuv LWUV1960ToUV1976(double u, double v) { return {u, 1.5 * v}; }

LWuv LWUV1976ToUV1960(double u, double v) { return {u, 2.0 * v / 3.0}; }

void LWGetUV1960FromUV1976(double* u, double* v, double uPrime, double vPrime) {
  const LWuv r = LWUV1976ToUV1960(uPrime, vPrime);
  *u = r.u;
  *v = r.v;
}

std::array<double, 12> LWXYZOfPrimariesAndWhite(LWPrimariesAndWhite xy) {
  std::array<double, 12> out{};
  // Input pairs and output triples share one order: red, green, blue, white. Primary k starts at
  // 2k in the first and 3k in the second.
  for (int k = 0; k < 4; ++k) LWXYZFromChromaticity(&out[3 * k], xy[2 * k], xy[2 * k + 1]);
  return out;
}

void LWChromaticitiesFromXYZArray(const double xyz[12], double xy[8]) {
  for (int k = 0; k < 4; ++k) {
    const double s = xyz[3 * k] + xyz[3 * k + 1] + xyz[3 * k + 2];
    xy[2 * k] = xyz[3 * k] / s;
    xy[2 * k + 1] = xyz[3 * k + 1] / s;
  }
}

LWPrimariesAndWhite LWChromaticitiesFromXYZRecords(ColorRecord red, ColorRecord green, ColorRecord blue,
                                                   ColorRecord white) {
  LWPrimariesAndWhite out{};
  const ColorRecord records[4] = {red, green, blue, white};
  for (int k = 0; k < 4; ++k) {
    const LWxy p = LWChromaticityOfXYZ(records[k]);
    out[2 * k] = p.x;
    out[2 * k + 1] = p.y;
  }
  return out;
}

void LWRGBToXYZRowsFromChromaticities(const double xy[8], double out[12]) {
  // White is written first because it is also the right-hand side of the system below. It stays
  // written if the solve gives up, while out[0] to out[8] then keep what the caller had in them.
  LWXYZFromChromaticity(&out[9], xy[6], xy[7]);
  // Augmented system A S = W: column k of A is primary k's (x, y, z).
  double a[3][4];
  for (int k = 0; k < 3; ++k) {
    const double x = xy[2 * k], y = xy[2 * k + 1];
    a[0][k] = x;
    a[1][k] = y;
    a[2][k] = 1.0 - x - y;
  }
  for (int r = 0; r < 3; ++r) a[r][3] = out[9 + r];
  // Gaussian elimination without row exchanges; the last pivot is checked as well, so degenerate
  // primaries never divide by zero.
  for (int p = 0; p < 3; ++p) {
    // The negated comparison rejects a NaN pivot as well as one that is too small.
    if (!(std::fabs(a[p][p]) >= 1e-6)) {
      std::fprintf(stderr, "zero pivot found in line:%d\n", p);
      return;
    }
    for (int r = p + 1; r < 3; ++r) {
      const double f = a[r][p] / a[p][p];
      for (int c = p; c < 4; ++c) a[r][c] -= f * a[p][c];
    }
  }
  double s[3];
  // Back substitution: the last row has one unknown left, and each row above uses the scales
  // already found.
  for (int r = 2; r >= 0; --r) {
    double v = a[r][3];
    for (int c = r + 1; c < 3; ++c) v -= a[r][c] * s[c];
    s[r] = v / a[r][r];
  }
  // Scaling each primary's (x, y, z) by its s makes the three rows add up to the white, so RGB (1,
  // 1, 1) maps onto it. Each row is one primary's XYZ, not one output component.
  for (int k = 0; k < 3; ++k) {
    const double x = xy[2 * k], y = xy[2 * k + 1];
    out[3 * k] = s[k] * x;
    out[3 * k + 1] = s[k] * y;
    out[3 * k + 2] = s[k] * (1.0 - x - y);
  }
}

bool LWIsInsideSpectralLocus(double x, double y) {
  // A cheap bounding box settles far points without the loop, and NaN coordinates fail it too.
  if (!(x >= 0.003636 && x <= 0.73469 && y >= 0.004774 && y <= 0.83409)) return false;
  // Even-odd crossing test over 360..700 nm; the closing edge is the line of purples.
  constexpr int n = 341;
  bool inside = false;
  // j trails i by one and starts at the last point, so the first edge tested is the closing one.
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const double xi = LWCIESpectralLocus[i][1], yi = LWCIESpectralLocus[i][2];
    const double xj = LWCIESpectralLocus[j][1], yj = LWCIESpectralLocus[j][2];
    // The first condition holds only when the edge's ends lie on different sides of y, so yj - yi
    // can't be zero in the division. The strict comparison on both ends keeps a vertex at exactly
    // y from being counted for both edges that pass through it.
    if ((yj > y) != (yi > y) && x < (y - yi) * (xj - xi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

bool LWChromaticitiesInsideLocus(LWPrimariesAndWhite xy) {
  // The fourth pair is the white, so it has to lie inside the locus along with the primaries.
  for (int k = 0; k < 4; ++k) {
    if (!LWIsInsideSpectralLocus(xy[2 * k], xy[2 * k + 1])) return false;
  }
  return true;
}

bool LWIsPlausibleColorSpace(ColorRecord red, ColorRecord green, ColorRecord blue, ColorRecord white) {
  // The primaries' sum is the colour of RGB (1, 1, 1), which is the white the matrix really has.
  const ColorRecord sum{{red.c[0] + green.c[0] + blue.c[0], red.c[1] + green.c[1] + blue.c[1],
                         red.c[2] + green.c[2] + blue.c[2], 1.0}};
  // When the sum passes as D50, the given white isn't compared with it; only its correlated colour
  // temperature has to be in range. Otherwise X, Y and Z must each agree within 0.001.
  if (LWIsD50White(sum)) return LWIsCCTInRange(LWCCTRobertson(white));
  return near(sum.c[0], white.c[0]) && near(sum.c[1], white.c[1]) && near(sum.c[2], white.c[2]);
}
