// 3x3 matrix algebra: products, transpose, inversion by the adjugate, and
// printing to standard error for diagnostics.
#include "LWMatrix3x3.h"

#include <cmath>
#include <cstdio>

// Products and transposes are built in a local matrix and copied out last, so their output may
// overlap an input, while inversion writes its output directly as it reads.
void LWCopyMatrix3x3(Matrix3x3* dst, const Matrix3x3* src) { *dst = *src; }

void LWMultiplyMatrices3x3(Matrix3x3* out, const Matrix3x3* A, const Matrix3x3* B) {
  Matrix3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = A->m[i][0] * B->m[0][j] + A->m[i][1] * B->m[1][j] + A->m[i][2] * B->m[2][j];
  *out = r;
}

void LWTransposeMatrix3x3(Matrix3x3* out, const Matrix3x3* in) {
  Matrix3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = in->m[j][i];
  *out = r;
}

bool LWInvertMatrix3x3(Matrix3x3* out, const Matrix3x3* in) {
  const double* a = &in->m[0][0];
  double* o = &out->m[0][0];
  // The cofactors are stored already transposed: o[1] is the cofactor of row 1, column 0.
  o[0] = a[4] * a[8] - a[5] * a[7];
  o[1] = a[2] * a[7] - a[1] * a[8];
  o[2] = a[1] * a[5] - a[2] * a[4];
  o[3] = a[5] * a[6] - a[3] * a[8];
  o[4] = a[0] * a[8] - a[2] * a[6];
  o[5] = a[2] * a[3] - a[0] * a[5];
  o[6] = a[3] * a[7] - a[4] * a[6];
  o[7] = a[1] * a[6] - a[0] * a[7];
  o[8] = a[0] * a[4] - a[1] * a[3];
  // Expands along the first row, reusing the adjugate's first column: for diag(2, 4, 5), o[0] is
  // 20, det is 40 and o[0] ends as 0.5.
  const double det = a[0] * o[0] + a[1] * o[3] + a[2] * o[6];
  // The negated comparison also rejects a NaN determinant; an infinite one passes it and needs
  // isfinite.
  if (!(std::fabs(det) > 1e-8) || !std::isfinite(det)) return false;
  const double inv = 1.0 / det;
  for (int i = 0; i < 9; ++i) o[i] *= inv;
  return true;
}

void LWPrintMatrix3x3(const Matrix3x3* M, const char* name) {
  std::fprintf(stderr, "Matrix |%s|:\n", name);
  // %f keeps six decimals, so an entry of 1e-8 prints as 0.000000.
  for (int i = 0; i < 3; ++i) std::fprintf(stderr, " %f, %f, %f\n", M->m[i][0], M->m[i][1], M->m[i][2]);
}

void LWPrintVector3(const double v[3], const char* name) {
  std::fprintf(stderr, "Matrix |%s|: %f, %f, %f\n", name, v[0], v[1], v[2]);
}
