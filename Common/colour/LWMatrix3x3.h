// 3x3 matrix algebra on Matrix3x3 and three-vectors; results go through the first argument.
// Applying a matrix to a colour is inline: it runs once per pixel.
#pragma once

#include "LWColorRecords.h"

void LWCopyMatrix3x3(Matrix3x3* dst, const Matrix3x3* src);
// out = A x B; out may be A or B.
void LWMultiplyMatrices3x3(Matrix3x3* out, const Matrix3x3* A, const Matrix3x3* B);
// out may be in.
void LWTransposeMatrix3x3(Matrix3x3* out, const Matrix3x3* in);
// out = the inverse of in; false when |determinant| <= 1e-8 (or not finite), and out
// then holds the unscaled adjugate. out and in must differ.
bool LWInvertMatrix3x3(Matrix3x3* out, const Matrix3x3* in);

// out = M v; out may be v.
inline void LWApplyMatrix3x3ToVector(double out[3], const Matrix3x3* M, const double v[3]) {
  const double x = v[0], y = v[1], z = v[2];
  out[0] = M->m[0][0] * x + M->m[0][1] * y + M->m[0][2] * z;
  out[1] = M->m[1][0] * x + M->m[1][1] * y + M->m[1][2] * z;
  out[2] = M->m[2][0] * x + M->m[2][1] * y + M->m[2][2] * z;
}
// out[j] = sum over k of v[k] * M[k][j] (row vector times matrix); out may be v.
inline void LWMultiplyVectorMatrix3x3(double out[3], const double v[3], const Matrix3x3* M) {
  const double x = v[0], y = v[1], z = v[2];
  out[0] = x * M->m[0][0] + y * M->m[1][0] + z * M->m[2][0];
  out[1] = x * M->m[0][1] + y * M->m[1][1] + z * M->m[2][1];
  out[2] = x * M->m[0][2] + y * M->m[1][2] + z * M->m[2][2];
}

// M applied to the first three components; alpha copied.
inline ColorRecord LWApplyMatrixToRGBA(const Matrix3x3* M, ColorRecord c) {
  ColorRecord out;
  LWApplyMatrix3x3ToVector(out.c, M, c.c);
  out.c[3] = c.c[3];
  return out;
}
// The same, then all four components (alpha too) clamped to [0, 1]; NaN becomes 0.
inline ColorRecord LWApplyMatrixToRGBAClamped(const Matrix3x3* M, ColorRecord c) {
  ColorRecord out = LWApplyMatrixToRGBA(M, c);
  for (double& x : out.c) x = x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
  return out;
}

// To standard error: "Matrix |name|:" and one line per row.
void LWPrintMatrix3x3(const Matrix3x3* M, const char* name);
// To standard error: "Matrix |name|: x, y, z".
void LWPrintVector3(const double v[3], const char* name);
