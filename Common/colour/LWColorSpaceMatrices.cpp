// RGB-to-XYZ matrices from working-space chromaticities and from ICC profiles (colorant
// tags, or a Little CMS transform for table-based profiles), and chromatic adaptation.
#include "LWColorSpaceMatrices.h"

#include <lcms2.h>

#include <cmath>
#include <mutex>

#include "ColorSpace.h"
#include "LWCIEConversions.h"
#include "LWMatrix3x3.h"

namespace {

// One NaN or infinity in the matrix rejects it. adaptToReferenceWhite asks this before it starts
// and again after scaling, so a non-finite profile value cannot reach a caller as a success.
bool finiteMatrix(const Matrix3x3& m) {
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

void setColumn(Matrix3x3* m, int col, const double v[3]) {
  for (int r = 0; r < 3; ++r) m->m[r][col] = v[r];
}

// Scales each column of P so that RGB (1, 1, 1) maps onto white; false when P is singular.
bool scaleColumnsToWhite(Matrix3x3* P, const double white[3]) {
  // Solves P * S = white for S, then multiplies column c by S[c]. Each row of the scaled P
  // therefore sums to the matching component of white, while each primary keeps its chromaticity.
  // P is rescaled even when the inversion fails, so a caller that needs the old values must pass a
  // copy.
  Matrix3x3 inv;
  const bool ok = LWInvertMatrix3x3(&inv, P);
  double S[3];
  LWApplyMatrix3x3ToVector(S, &inv, white);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) P->m[r][c] *= S[c];
  return ok;
}

// Bradford-adapts the primaries (columns) from their own white, the colour of RGB (1, 1, 1),
// to the reference white, then scales them so that white lands on it exactly.
bool adaptToReferenceWhite(Matrix3x3* P) {
  if (!finiteMatrix(*P)) return false;
  const double one[3] = {1.0, 1.0, 1.0};
  double source[3];
  LWApplyMatrix3x3ToVector(source, P, one);
  // Written as a negated test so that a NaN component fails too, not just a zero or negative one.
  if (!(source[0] > 0.0 && source[1] > 0.0 && source[2] > 0.0)) return false;
  for (int c = 0; c < 3; ++c) {
    double v[3] = {P->m[0][c], P->m[1][c], P->m[2][c]};
    // Method 3 is Bradford. v is both input and output, which works because the adaptation writes
    // its result last.
    LWChromaticAdaptation(v, source, v, kLWReferenceWhite, 3);
    setColumn(P, c, v);
  }
  // P already holds the adapted columns here, so a failure from this point on leaves it changed.
  // Callers pass a matrix they can afford to lose.
  Matrix3x3 scaled = *P;
  if (!scaleColumnsToWhite(&scaled, kLWReferenceWhite) || !finiteMatrix(scaled)) return false;
  Matrix3x3 check;
  // Only the success of this inversion matters, and check is discarded. It is repeated on the
  // scaled matrix because a scale factor of 0 would make an invertible P singular.
  if (!LWInvertMatrix3x3(&check, &scaled)) return false;
  *P = scaled;
  return true;
}

// The XYZ of an XYZType tag (12 bytes of s15Fixed16Number at offset 8).
bool readXYZTag(const ColorSpace& space, const char sig[4], double out[3]) {
  const auto bytes = space.rawTag(sig);
  // 20 bytes are the 8-byte header plus three 4-byte numbers. A shorter tag would be read past its
  // end.
  if (!bytes || bytes->size() < 20) return false;
  const uint8_t* b = bytes->data();
  if (b[0] != 'X' || b[1] != 'Y' || b[2] != 'Z' || b[3] != ' ') return false;
  for (int i = 0; i < 3; ++i) {
    const uint8_t* p = b + 8 + 4 * i;
    // Big-endian, assembled unsigned so that the top byte can be shifted into the sign bit. Bytes
    // 00 00 F6 D6 are 63190, and 63190 / 65536 is about 0.9642; FF FF 80 00 gives -0.5.
    const int32_t v = int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
    out[i] = v / 65536.0;
  }
  return true;
}

// All three tags are needed, and P is written only after the last one has been read.
bool primariesFromColorantTags(const ColorSpace& space, Matrix3x3* P) {
  double r[3], g[3], b[3];
  if (!readXYZTag(space, "rXYZ", r) || !readXYZTag(space, "gXYZ", g) || !readXYZTag(space, "bXYZ", b)) return false;
  setColumn(P, 0, r);
  setColumn(P, 1, g);
  setColumn(P, 2, b);
  return true;
}

// The primaries as the profile itself renders them into the connection space (D50-relative).
bool primariesFromTransform(const ColorSpace& space, Matrix3x3* P) {
  if (!space.profileHandle()) return false;
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  if (!xyz) return false;
  cmsHTRANSFORM t;
  {
    // The lock covers the use of the shared profile handle while the transform is built. The
    // finished transform is local and no longer needs either profile, so it runs unlocked and xyz
    // can be closed first.
    std::lock_guard<std::mutex> hold(space.profileLock());
    t = cmsCreateTransform(cmsHPROFILE(space.profileHandle()), TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  }
  cmsCloseProfile(xyz);
  if (!t) return false;
  // Three pixels, each one primary at full strength. Output row c is the XYZ of primary c, which
  // is why it is stored as column c.
  const double in[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  double out[3][3] = {};
  cmsDoTransform(t, in, out, 3);
  cmsDeleteTransform(t);
  for (int c = 0; c < 3; ++c) setColumn(P, c, out[c]);
  return true;
}

}  // namespace

// For example x = 0.3127, y = 0.3290 gives about (0.9505, 1, 1.0891).
void LWXYZFromChromaticity(double out[3], double x, double y) {
  if (y == 0.0) {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  out[0] = x / y;
  out[1] = 1.0;
  out[2] = (1.0 - x - y) / y;
}

void LWRGBToXYZMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities* cs) {
  const double* prim[3] = {cs->redPrimary, cs->greenPrimary, cs->bluePrimary};
  Matrix3x3 P;
  for (int c = 0; c < 3; ++c) {
    const double x = prim[c][0], y = prim[c][1], Y = prim[c][2];
    // Converts xyY to XYZ: (0.64, 0.33) with Y = 1 becomes about (1.939, 1, 0.091). The size of a
    // non-zero Y does not affect the final matrix, since doubling it halves that column's factor
    // in scaleColumnsToWhite.
    const double v[3] = {y == 0.0 ? 0.0 : x * Y / y, Y, y == 0.0 ? 0.0 : (1.0 - x - y) * Y / y};
    setColumn(&P, c, v);
  }
  const double wx = cs->whitePoint[0], wy = cs->whitePoint[1];
  // A white with y = 0 is (0, 1, 0) here, not the (0, 0, 0) of the chromaticity function.
  double W[3] = {0.0, 1.0, 0.0};
  if (wy != 0.0) LWXYZFromChromaticity(W, wx, wy);
  scaleColumnsToWhite(&P, W);
  *out = P;
}

void LWXYZToRGBMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities* cs) {
  Matrix3x3 M;
  LWRGBToXYZMatrixFromChromaticities(&M, cs);
  LWInvertMatrix3x3(out, &M);
}

void LWRGBToReferenceXYZMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities* cs) {
  // A white that only differs from the reference white by how it was rounded (the D65
  // rows) takes the reference white itself, as the published matrices of those spaces do.
  constexpr double refX = kLWReferenceWhiteX / (kLWReferenceWhiteX + kLWReferenceWhiteY + kLWReferenceWhiteZ);
  constexpr double refY = kLWReferenceWhiteY / (kLWReferenceWhiteX + kLWReferenceWhiteY + kLWReferenceWhiteZ);
  // Both coordinates must match within 1e-4. Such a space skips the Bradford step and is scaled
  // straight to the reference white, using a copy because cs is const.
  if (std::fabs(cs->whitePoint[0] - refX) < 1e-4 && std::fabs(cs->whitePoint[1] - refY) < 1e-4) {
    ColorSpaceChromaticities d65 = *cs;
    d65.whitePoint[0] = refX;
    d65.whitePoint[1] = refY;
    LWRGBToXYZMatrixFromChromaticities(out, &d65);
    return;
  }
  Matrix3x3 M;
  LWRGBToXYZMatrixFromChromaticities(&M, cs);
  // Adaptation works on a copy so that M survives a failure. The caller then gets the unadapted
  // matrix, because this function has no way to report an error.
  Matrix3x3 adapted = M;
  *out = adaptToReferenceWhite(&adapted) ? adapted : M;
}

bool LWRGBToXYZMatrixFromColorSpace(Matrix3x3* out, const ColorSpace* space) {
  if (!space) {
    LWRGBToReferenceXYZMatrixFromChromaticities(out, &LWWorkingSpaces[kLWWorkingSpaceSRGB]);
    return true;
  }
  if (!space->isRGB()) return false;
  Matrix3x3 P{};
  // The sum of the colorants serves as the source white, so nothing here assumes which white the
  // profile used. Out is assigned only after both steps succeed.
  if (primariesFromColorantTags(*space, &P) && adaptToReferenceWhite(&P)) {
    *out = P;
    return true;
  }
  // A fresh matrix, because the failed attempt may have left P partly adapted.
  Matrix3x3 Q{};
  if (primariesFromTransform(*space, &Q) && adaptToReferenceWhite(&Q)) {
    *out = Q;
    return true;
  }
  return false;
}

bool LWXYZToRGBMatrixFromColorSpace(Matrix3x3* out, const ColorSpace* space) {
  Matrix3x3 M, MI;
  // M and MI are locals, so out keeps its old value whichever of the two steps fails.
  if (!LWRGBToXYZMatrixFromColorSpace(&M, space) || !LWInvertMatrix3x3(&MI, &M)) return false;
  *out = MI;
  return true;
}

ColorRecord LWRGBToXYZWithChromaticities(ColorRecord rgb, ColorSpaceChromaticities cs) {
  Matrix3x3 M;
  LWRGBToXYZMatrixFromChromaticities(&M, &cs);
  return LWApplyMatrixToRGBA(&M, rgb);
}

ColorRecord LWXYZToRGBWithChromaticities(ColorRecord xyz, ColorSpaceChromaticities cs) {
  Matrix3x3 MI;
  LWXYZToRGBMatrixFromChromaticities(&MI, &cs);
  return LWApplyMatrixToRGBAClamped(&MI, xyz);
}

ColorRecord LWLinearSRGBToXYZ(ColorRecord rgb) {
  // The rows sum to about (0.95047, 1, 1.08883), the D65 white, so RGB (1, 1, 1) maps there and
  // not to D50.
  static constexpr Matrix3x3 M = {{{0.4124564, 0.3575761, 0.1804375},
                                   {0.2126729, 0.7151522, 0.072175},
                                   {0.0193339, 0.119192, 0.9503041}}};
  return LWApplyMatrixToRGBA(&M, rgb);
}

ColorRecord LWXYZToLinearSRGB(ColorRecord xyz) {
  // The inverse of the matrix in LWLinearSRGBToXYZ, rounded to seven decimals. Colours outside the
  // sRGB gamut are clamped, so they do not survive a round trip.
  static constexpr Matrix3x3 MI = {{{3.2404542, -1.5371385, -0.4985314},
                                    {-0.969266, 1.8760108, 0.041556},
                                    {0.0556434, -0.2040259, 1.0572252}}};
  return LWApplyMatrixToRGBAClamped(&MI, xyz);
}

bool LWIsD50White(ColorRecord xyz) {
  // A NaN component makes the test false. Alpha is not looked at.
  return std::fabs(xyz.c[0] - 0.9642) <= 0.001 && std::fabs(xyz.c[1] - 1.0) <= 0.001 &&
         std::fabs(xyz.c[2] - 0.8249) <= 0.001;
}

bool LWPrimariesSumToD50(ColorRecord red, ColorRecord green, ColorRecord blue) {
  // The sum is the colour of RGB (1, 1, 1). Red, green and blue X values of 0.4361, 0.3851 and
  // 0.1431 add up to 0.9643, which is within the tolerance.
  ColorRecord sum{{red.c[0] + green.c[0] + blue.c[0], red.c[1] + green.c[1] + blue.c[1],
                   red.c[2] + green.c[2] + blue.c[2], 1.0}};
  return LWIsD50White(sum);
}

int LWChromaticAdaptation(const double xyz[3], const double sourceWhite[3], double out[3],
                          const double destinationWhite[3], int method) {
  const Matrix3x3* Ma;
  // The method numbers do not follow the order of the matrix table, so keep this mapping if either
  // one changes.
  switch (method) {
    case 0:
    case 3: Ma = &LWChromaticAdaptationMatrices[2]; break;
    case 1: Ma = &LWChromaticAdaptationMatrices[0]; break;
    case 2: Ma = &LWChromaticAdaptationMatrices[1]; break;
    default: return -50;
  }
  Matrix3x3 MaInv;
  LWInvertMatrix3x3(&MaInv, Ma);
  double rs[3], rd[3];
  LWApplyMatrix3x3ToVector(rs, Ma, sourceWhite);
  LWApplyMatrix3x3ToVector(rd, Ma, destinationWhite);
  // One gain per cone response, destination over source. A zero source response would divide by
  // zero, so the source white must not produce one. Equal whites give gains of 1 and leave the
  // colour unchanged apart from rounding.
  const Matrix3x3 D = {{{rd[0] / rs[0], 0.0, 0.0}, {0.0, rd[1] / rs[1], 0.0}, {0.0, 0.0, rd[2] / rs[2]}}};
  Matrix3x3 M;
  // Builds MaInv * D * Ma, which acts from right to left: into cone responses, scale, back to XYZ.
  LWMultiplyMatrices3x3(&M, &D, Ma);
  LWMultiplyMatrices3x3(&M, &MaInv, &M);
  LWApplyMatrix3x3ToVector(out, &M, xyz);
  return 0;
}
