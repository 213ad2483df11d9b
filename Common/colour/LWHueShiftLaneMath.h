// Four doubles at a time in AVX2 lanes with the roundings of the one-colour functions: the
// comparisons and picks, and the LCh shift's steps that work lane by lane (hue, ranges, gamut,
// brightness, saturation, blend).
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWHueShiftRowLanes.h"

#pragma GCC push_options
#pragma GCC target("avx2,fma")
// The same roundings as the one-colour functions, which run without fused multiply-adds.
#pragma GCC optimize("fp-contract=off")

extern "C" {
__m256d _ZGVdN4vv_pow(__m256d, __m256d);
__m256d _ZGVdN4vv_hypot(__m256d, __m256d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_cos(__m256d);
}

namespace lw_lanes {

using V = __m256d;

// How near (in the value's own units, relative above 1) a value may come to an edge of the shift
// before the one-colour way decides it: far wider than the lanes' rounding, a few ulps.
inline constexpr double kEdge = 1e-9;

inline V splat(double v) { return _mm256_set1_pd(v); }
inline V vand(V a, V b) { return _mm256_and_pd(a, b); }
inline V vor(V a, V b) { return _mm256_or_pd(a, b); }
inline V vnot(V a) { return _mm256_xor_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(-1))); }
// m ? a : b, m all ones or all zeros per lane.
inline V pick(V m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
inline V lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
inline V le(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
inline V gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
inline V ge(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
inline V eq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
inline V vmin(V a, V b) { return _mm256_min_pd(a, b); }
inline V vabs(V a) { return _mm256_andnot_pd(splat(-0.0), a); }
inline bool any(V m) { return _mm256_movemask_pd(m) != 0; }
inline int lanes(V m) { return _mm256_movemask_pd(m); }
inline V vfloor(V a) { return _mm256_floor_pd(a); }
inline V vceil(V a) { return _mm256_ceil_pd(a); }
// std::max(a, b) as the one-colour functions write it: b only when a < b, so a NaN a is kept.
inline V stdMax(V a, V b) { return pick(lt(a, b), b, a); }
// LWClampInPlace: NaN becomes 0, then lo and hi.
inline V clampLikeScalar(V x, V lo, V hi) {
  x = pick(eq(x, x), x, splat(0.0));
  x = pick(lt(x, lo), lo, x);
  return pick(gt(x, hi), hi, x);
}
// x > 0 ? (x < 1 ? x : 1) : 0, as the clamped matrix product writes it.
inline V clamp01(V x) { return pick(gt(x, splat(0.0)), pick(lt(x, splat(1.0)), x, splat(1.0)), splat(0.0)); }
// Near a (relatively above 1).
inline V near(V x, double a) { return le(vabs(x - splat(a)), splat(kEdge * std::max(1.0, std::fabs(a)))); }

// Four doubles of table t at the lanes' indices i (each within the table).
inline V lookup(const double* t, const int i[4], int stride, int offset) {
  return _mm256_setr_pd(t[i[0] * stride + offset], t[i[1] * stride + offset], t[i[2] * stride + offset],
                        t[i[3] * stride + offset]);
}
inline void toInts(V v, int out[4]) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(v)); }

// The hue moved by whole periods toward the range [b[0] .. b[3]], as the one-colour functions move it.
inline V moveHue(V h, const double b[4], double period) {
  const V lf = splat(b[0]), lo = splat(b[1]), up = splat(b[2]), uf = splat(b[3]), P = splat(period), one = splat(1.0);
  const V below = vand(le(h, lf), lt(h, lo));
  const V above = vand(vnot(below), vand(ge(h, uf), gt(h, up)));
  V out = h;
  if (any(below)) {
    V k = vmin(vfloor((lf - h) / P) + one, vceil((lo - h) / P));
    k = pick(ge(k, one), k, one);
    const V v1 = h + (k - one) * P, v2 = h + k * P;
    const V back = vand(gt(k, one), vor(gt(v1, lf), ge(v1, lo)));
    k = pick(back, k - one, pick(vor(gt(v2, lf), ge(v2, lo)), k, k + one));
    out = pick(below, h + k * P, out);
  }
  if (any(above)) {
    V k = vmin(vfloor((h - uf) / P) + one, vceil((h - up) / P));
    k = pick(ge(k, one), k, one);
    const V v1 = h - (k - one) * P, v2 = h - k * P;
    const V back = vand(gt(k, one), vor(lt(v1, uf), le(v1, up)));
    k = pick(back, k - one, pick(vor(lt(v2, uf), le(v2, up)), k, k + one));
    out = pick(above, h - k * P, out);
  }
  return out;
}

// 1 inside [b[1], b[2]], the linear ramps of the falloffs, 0 elsewhere; *inside and *lower: the
// lanes inside and on the lower ramp.
inline V rangeFactor(V x, const double b[4], V* inside = nullptr, V* lower = nullptr) {
  const V lf = splat(b[0]), lo = splat(b[1]), up = splat(b[2]), uf = splat(b[3]);
  const V in = vand(le(lo, x), le(x, up));
  const V lr = vand(lt(lf, x), lt(x, lo));
  const V ur = vand(lt(up, x), lt(x, uf));
  V f = pick(ur, (uf - x) / (uf - up), splat(0.0));
  f = pick(lr, (x - lf) / (lo - lf), f);
  f = pick(in, splat(1.0), f);
  if (inside) *inside = in;
  if (lower) *lower = lr;
  return f;
}

// Lanes whose value lies near a bound where the weight (or the blend's start) jumps.
inline V nearEdges(V x, const double b[4], const bool edge[2]) {
  V m = splat(0.0);
  if (edge[0]) m = vor(m, near(x, b[1]));
  if (edge[1]) m = vor(m, near(x, b[2]));
  return m;
}

// LWColorGamut::chromaAt of the gamut's chroma table at grid place x (finite, in [0, 720)) and
// lightness L.
inline V chromaAt(const double* chromas, V x, V L) {
  constexpr int H = LWColorGamut::kHueSteps, S = LWColorGamut::kLightnessSteps;
  const V valid = vand(gt(L, splat(0.0)), lt(L, splat(100.0)));
  const V Ls = pick(valid, L, splat(50.0));
  V i0 = vfloor(x);
  i0 = pick(ge(i0, splat(H)), splat(0.0), i0);
  V i1 = vceil(x);
  i1 = pick(ge(i1, splat(H)), splat(0.0), i1);
  const V y = splat(2.0) * Ls;
  const V j0 = vfloor(y);
  const V j1 = vmin(vceil(y), splat(S - 1));
  const V zero = vor(vnot(valid), vor(eq(j1, splat(0.0)), ge(j0, splat(S - 1))));
  const V fl = y - j0, fh = x - vfloor(x);
  int a0[4], a1[4], b0[4], b1[4];
  toInts(i0 * splat(S) + j0, a0);
  toInts(i1 * splat(S) + j0, a1);
  toInts(i0 * splat(S) + j1, b0);
  toInts(i1 * splat(S) + j1, b1);
  const V r0j0 = lookup(chromas, a0, 1, 0), r1j0 = lookup(chromas, a1, 1, 0);
  const V r0j1 = lookup(chromas, b0, 1, 0), r1j1 = lookup(chromas, b1, 1, 0);
  const V one = splat(1.0);
  // The one-colour look-up's three cases give the same sums (the missing terms are exact zeros).
  const V sameHue = eq(i0, i1), sameL = eq(j0, j1);
  const V both = r0j0 * (one - fh) * (one - fl) + r1j0 * fh * (one - fl) + r0j1 * (one - fh) * fl + r1j1 * fh * fl;
  const V hueOnly = r0j0 * (one - fh) + r1j0 * fh;
  const V lOnly = r0j0 * (one - fl) + r0j1 * fl;
  const V c = pick(sameHue, lOnly, pick(sameL, hueOnly, both));
  return pick(zero, splat(0.0), c);
}

// The brightness curve's encoded output at encoded input x (eleven points); *has: the lanes
// inside the curve.
inline V curveValue(const double curve[11], V x, V* has) {
  const V x10 = splat(10.0) * x;
  V i = vfloor(x10);
  i = pick(eq(i, splat(10.0)), splat(9.0), i);
  *has = vand(ge(i, splat(0.0)), le(i, splat(9.0)));
  const V is = pick(*has, i, splat(0.0));
  int n[4];
  toInts(is, n);
  const V a = lookup(curve, n, 1, 0), b = lookup(curve, n, 1, 1);
  return clampLikeScalar(a + (b - a) * (x10 - is), splat(0.0), splat(1.0));
}

// LWFastAtan2, lane by lane.
inline V fastAtan2(V y, V x) {
  const V ay = vabs(y) + splat(1e-10);
  const V pos = ge(x, splat(0.0));
  const V r = pick(pos, (x - ay) / (x + ay), (x + ay) / (ay - x));
  const V base = pick(pos, splat(0.7853981633974483), splat(2.356194490192345));
  const V angle = splat(0.1963) * r * r * r - splat(0.9817) * r + base;
  return pick(lt(y, splat(0.0)), splat(0.0) - angle, angle);
}

// Back from LCh (Luv's or Lab's) to linear RGB through xyzToRgb (row-major), clamped to [0, 1];
// at the target hue with its cosine and sine, as the one-colour way does. Lanes in skip need no
// result.
inline void lchToLinearRgb(V outL, V outC, V outH, V skip, bool lab, double targetHue, double cosTarget,
                           double sinTarget, const double* MI, V* r, V* g, V* b) {
  const V zero = splat(0.0), one = splat(1.0);
  const V atTarget = eq(outH, splat(targetHue));
  V cosH = splat(cosTarget), sinH = splat(sinTarget);
  if (lanes(vor(atTarget, skip)) != 0xF) {
    cosH = pick(atTarget, cosH, _ZGVdN4v_cos(outH));
    sinH = pick(atTarget, sinH, _ZGVdN4v_sin(outH));
  }
  const V pu = outC * cosH, pv = outC * sinH;
  V X2, Y2, Z2;
  if (!lab) {
    const V lit = gt(outL, zero);
    const V Ls = pick(lit, outL, one);
    const V up = pu / (splat(13.0) * Ls) + splat(kLWReferenceWhiteUPrime);
    const V vp = pv / (splat(13.0) * Ls) + splat(kLWReferenceWhiteVPrime);
    const V fy = (Ls + splat(16.0)) / splat(116.0);
    const V Yl = pick(gt(Ls, splat(8.0)), fy * fy * fy, Ls / splat(kLWCIEKappa));
    const V Xl = splat(9.0) * up / (splat(4.0) * vp) * Yl;
    const V Zl = (splat(12.0) - splat(3.0) * up - splat(20.0) * vp) / (splat(4.0) * vp) * Yl;
    X2 = pick(lit, pick(gt(Xl, zero), Xl, zero), zero);
    Y2 = pick(lit, Yl, zero);
    Z2 = pick(lit, pick(gt(Zl, zero), Zl, zero), zero);
  } else {
    const V fy = (outL + splat(16.0)) / splat(116.0);
    const V fx = pu / splat(500.0) + fy;
    const V fz = fy - pv / splat(200.0);
    const V fx3 = fx * fx * fx, fz3 = fz * fz * fz;
    const V xr = pick(gt(fx3, splat(kLWCIEEpsilon)), fx3, (splat(116.0) * fx - splat(16.0)) / splat(kLWCIEKappa));
    const V yr = pick(gt(outL, splat(8.0)), fy * fy * fy, outL / splat(kLWCIEKappa));
    const V zr = pick(gt(fz3, splat(kLWCIEEpsilon)), fz3, (splat(116.0) * fz - splat(16.0)) / splat(kLWCIEKappa));
    X2 = splat(kLWReferenceWhiteX) * xr;
    Y2 = splat(kLWReferenceWhiteY) * yr;
    Z2 = splat(kLWReferenceWhiteZ) * zr;
  }
  *r = clamp01(splat(MI[0]) * X2 + splat(MI[1]) * Y2 + splat(MI[2]) * Z2);
  *g = clamp01(splat(MI[3]) * X2 + splat(MI[4]) * Y2 + splat(MI[5]) * Z2);
  *b = clamp01(splat(MI[6]) * X2 + splat(MI[7]) * Y2 + splat(MI[8]) * Z2);
}

// The brightness step, for selection strength s and weight w: by the modifier's sign, or the
// curve; clamped to [0, 100]. Through the identity curve and back the lightness changes only in
// its last bits, far below what could tip a sample's rounding (the callers' rounding checks send
// such lanes the one-colour way), so it is kept as it is.
__attribute__((always_inline)) inline V shiftedLightness(const LWRowLanes& l, V L, V s, V w) {
  const V zero = splat(0.0), one = splat(1.0);
  const double m = l.briModifier;
  V L2 = L;
  if (m > 0.0 || m < 0.0) {
    const V base = m > 0.0 ? stdMax(zero, one - L / splat(100.0)) : stdMax(zero, L / splat(100.0));
    const V powered = _ZGVdN4vv_pow(base, splat(l.gamma));
    L2 = L + splat(2.0 * 100.0 * m) * s * w * powered;
  } else if (!l.identityCurve) {
    const V powered = _ZGVdN4vv_pow(L / splat(100.0), splat(l.gamma));
    V has;
    const V y = curveValue(l.curve, powered, &has);
    if (any(has)) {
      const V z = _ZGVdN4vv_pow(y, splat(1.0 / l.gamma));
      L2 = pick(has, L + (splat(100.0) * z - L) * s * w * splat(l.lightnessFactor), L);
    }
  }
  return clampLikeScalar(L2, zero, splat(100.0));
}

// The saturation step: chroma C keeps its place relative to the gamut boundary where the new hue
// allows less (Cold: C or the boundary at the old hue, whichever is more; CmaxNew: the boundary
// at the new hue and lightness), then moves by the modifier.
__attribute__((always_inline)) inline V shiftedChroma(const LWRowLanes& l, V C, V Cold, V CmaxNew, V s, V w) {
  const V zero = splat(0.0);
  V C2 = pick(lt(CmaxNew, Cold), C * CmaxNew / Cold, C);
  const double k = l.satModifier;
  if (k > 0.0) {
    if (std::isfinite(l.chromaFactor)) {
      C2 = C2 + s * (CmaxNew - C2) * splat(k) * w * splat(l.chromaFactor);
      C2 = clampLikeScalar(C2, zero, CmaxNew);
    } else {
      C2 = CmaxNew;
    }
  } else if (k == -1.0) {
    C2 = zero;
  } else if (k < 0.0) {
    C2 = C2 + splat(k) * w * C2;
    C2 = clampLikeScalar(C2, zero, CmaxNew);
  }
  return C2;
}

// The shifted colour (L2, C2 and the target hue; a grey keeps its old hue), blended for partly
// selected lanes (LWInterpolateLCh from the start colour by weight w). inside and lowerRamp: the
// lanes inside the hue range and on its lower ramp, for blending from the falloff's hues.
__attribute__((always_inline)) inline void blendedShift(const LWRowLanes& l, V L, V C, V h, V a, V L2, V C2, V w, V unselected, V inside,
                         V lowerRamp, V* outL, V* outC, V* outH, V* outA) {
  const V zero = splat(0.0), one = splat(1.0);
  const V newHue = pick(eq(C2, zero), h, splat(l.targetHue));
  *outL = L2, *outC = C2, *outH = newHue, *outA = a;
  const V partial = vand(vnot(unselected), vnot(eq(w, one)));
  if (!any(partial)) return;
  V startH = h;
  if (l.blendToFalloffHues) startH = pick(inside, newHue, pick(lowerRamp, splat(l.hue[0]), splat(l.hue[3])));
  const V t = w;
  const V bL = L + (L2 - L) * t;
  const V bA = a + (a - a) * t;
  V bC, bH;
  if (!l.preserveHue) {
    const V xa = C * _ZGVdN4v_cos(startH), ya = C * _ZGVdN4v_sin(startH);
    const V xb = C2 * _ZGVdN4v_cos(newHue), yb = C2 * _ZGVdN4v_sin(newHue);
    const V x = xa + (xb - xa) * t, y = ya + (yb - ya) * t;
    bC = _ZGVdN4vv_hypot(x, y);
    bH = fastAtan2(y, x);
  } else {
    const V sum = C + C2;
    const V first = gt(C / sum, t);
    bC = pick(first, C - sum * t, C2 - (one - t) * sum);
    bH = pick(first, startH, newHue);
  }
  *outL = pick(partial, bL, *outL);
  *outC = pick(partial, bC, *outC);
  *outH = pick(partial, bH, *outH);
  *outA = pick(partial, bA, *outA);
}

}  // namespace lw_lanes

#pragma GCC pop_options

#endif
