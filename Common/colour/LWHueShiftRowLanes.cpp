// The LCh shift of 16-bit pixels in vector lanes: the steps of the one-colour functions (weight,
// brightness, gamut, saturation, blend, the way back and the encoding), four pixels at a time.
#include "LWHueShiftRowLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWVectorMath.h"

namespace {

// How much wider than the hue range the sector of the early test is, in radians: far wider than
// the rounding of the sector's arithmetic for any colour of chroma 0.01 or more.
constexpr double kSectorMargin = 1e-6;

}  // namespace

bool LWMakeRowLanes(LWRowLanes* l, const HueShiftParameters& p, const LWHueShiftConstants& k, const Matrix3x3& rgbToXyz,
                    const Matrix3x3& xyzToRgb, double destinationGamma) {
  *l = LWRowLanes{};
  const ColorModel model = LWHueShiftModel(p);
  if (!LWVectorMathInLanes() || !k.usable || !LWIsLChModel(model) || !p.colorGamut ||
      LWHueShiftDisplayMode(p) != HueShiftDisplay::ShiftedImage)
    return false;
  l->lab = model == kColorModelLChab;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      l->toXyz[3 * r + c] = rgbToXyz.m[r][c];
      l->fromXyz[3 * r + c] = xyzToRgb.m[r][c];
    }
  }
  const double hue[4] = {p.hueLowerFalloff, p.hueLower, p.hueUpper, p.hueUpperFalloff};
  const double sat[4] = {p.satLowerFalloff, p.satLower, p.satUpper, p.satUpperFalloff};
  const double bri[4] = {p.briLowerFalloff, p.briLower, p.briUpper, p.briUpperFalloff};
  for (const double* b : {hue, sat, bri})
    for (int i = 0; i < 4; ++i)
      if (!std::isfinite(b[i])) return false;
  std::memcpy(l->hue, hue, sizeof hue);
  std::memcpy(l->sat, sat, sizeof sat);
  std::memcpy(l->bri, bri, sizeof bri);
  // Without a ramp the weight jumps at the bound; with falloff hues the blend's start does at
  // the hue's inner bounds.
  l->hueEdge[0] = hue[0] == hue[1] || p.blendToFalloffHues;
  l->hueEdge[1] = hue[2] == hue[3] || p.blendToFalloffHues;
  // Relative saturation lies in [0, 1] and lightness in [0, 100] (within rounding): a bound at or
  // beyond those ends is no edge that a colour can cross.
  l->satEdge[0] = sat[0] == sat[1] && sat[1] > 0.0, l->satEdge[1] = sat[2] == sat[3] && sat[2] < 1.0;
  l->briEdge[0] = bri[0] == bri[1] && bri[1] > 0.0, l->briEdge[1] = bri[2] == bri[3] && bri[2] < 100.0;

  // The hue of a Luv colour is the direction of (u' - un', v' - vn'), whatever its lightness.
  const double span = hue[3] - hue[0] + 2.0 * kSectorMargin;
  if (!l->lab && span < kLWTwoPi) {
    const double from = hue[0] - kSectorMargin, to = hue[3] + kSectorMargin;
    l->sector = true;
    l->sectorWide = span > kLWPi;
    l->sectorFrom[0] = std::cos(from), l->sectorFrom[1] = std::sin(from);
    l->sectorTo[0] = std::cos(to), l->sectorTo[1] = std::sin(to);
  }

  const LWColorGamut* gamut = p.colorGamut;
  l->chromas = gamut->chromaTable();
  l->maxChromas = gamut->maxChromaTable();
  l->targetFinite = k.target.finite;
  l->targetX = k.target.x;
  l->targetHue = p.targetHue, l->cosTarget = k.cosTarget, l->sinTarget = k.sinTarget;
  if (l->targetFinite) {
    constexpr int H = LWColorGamut::kHueSteps, S = LWColorGamut::kLightnessSteps;
    static_assert(S == sizeof l->targetLower / sizeof(double));
    const double x = l->targetX;
    int i0 = int(x), i1 = int(std::ceil(x));
    if (i0 >= H) i0 = 0;
    if (i1 >= H) i1 = 0;
    const double fh = x - std::floor(x);
    l->targetOnStep = i0 == i1;
    for (int j = 0; j < S; ++j) {
      const double r0 = l->chromas[size_t(i0) * S + size_t(j)], r1 = l->chromas[size_t(i1) * S + size_t(j)];
      l->targetLower[j] = l->targetOnStep ? r0 : r0 * (1 - fh);
      l->targetUpper[j] = r1 * fh;
    }
  }
  l->briModifier = p.targetBriModifier, l->satModifier = p.targetSatModifier;
  l->gamma = p.imageGamma, l->chromaFactor = p.chromaFactor, l->lightnessFactor = p.lightnessFactor;
  if (std::isnan(l->briModifier) || !std::isfinite(l->gamma)) return false;
  std::memcpy(l->curve, p.brightnessCurve, sizeof l->curve);
  l->identityCurve = true;
  for (int i = 0; i <= 10; ++i) l->identityCurve &= p.brightnessCurve[i] == i / 10.0;
  l->preserveHue = p.preserveHue, l->blendToFalloffHues = p.blendToFalloffHues;
  l->destinationGamma = destinationGamma;
  l->encodeByTable = destinationGamma > 0.0 && destinationGamma <= 1.0;
  if (l->encodeByTable) {
    const double G = destinationGamma;
    for (int k = 0; k < 256; ++k) {
      const double mid = 1.0 + (k + 0.5) / 256.0;
      const double p = std::pow(mid, G);
      l->encodeCubic[k][0] = p;
      l->encodeCubic[k][1] = G * p / mid;
      l->encodeCubic[k][2] = G * (G - 1.0) / 2.0 * p / (mid * mid);
      l->encodeCubic[k][3] = G * (G - 1.0) * (G - 2.0) / 6.0 * p / (mid * mid * mid);
    }
    for (int e = 0; e <= 64; ++e) l->encodeBinade[e] = std::exp2(-double(e) * G);
  }
  return true;
}

#if defined(__x86_64__)
#include <immintrin.h>

#include "LWHueShiftLaneMath.h"

#pragma GCC push_options
#pragma GCC target("avx2,fma")
// The same roundings as the one-colour functions, which run without fused multiply-adds.
#pragma GCC optimize("fp-contract=off")

extern "C" {
__m256d _ZGVdN4v_cbrt(__m256d);
__m256d _ZGVdN4vv_atan2(__m256d, __m256d);
}

namespace {

using namespace lw_lanes;

// chromaAt at the target hue, from the weighted rows: the same sums in the same order.
V chromaAtTarget(const LWRowLanes& l, V L) {
  constexpr int S = LWColorGamut::kLightnessSteps;
  const V valid = vand(gt(L, splat(0.0)), lt(L, splat(100.0)));
  const V y = splat(2.0) * pick(valid, L, splat(50.0));
  const V j0 = vfloor(y);
  const V j1 = vmin(vceil(y), splat(S - 1));
  const V zero = vor(vnot(valid), vor(eq(j1, splat(0.0)), ge(j0, splat(S - 1))));
  const V fl = y - j0, one = splat(1.0);
  int a[4], b[4];
  toInts(j0, a);
  toInts(j1, b);
  const V lo0 = lookup(l.targetLower, a, 1, 0), lo1 = lookup(l.targetLower, b, 1, 0);
  V c;
  if (l.targetOnStep) {
    c = lo0 * (one - fl) + lo1 * fl;
  } else {
    const V up0 = lookup(l.targetUpper, a, 1, 0), up1 = lookup(l.targetUpper, b, 1, 0);
    const V both = lo0 * (one - fl) + up0 * (one - fl) + lo1 * fl + up1 * fl;
    c = pick(eq(j0, j1), lo0 + up0, both);
  }
  return pick(zero, splat(0.0), c);
}

// The 16-bit sample of an encoded value as the pixel writer rounds it; *unsure: lanes so near
// a rounding edge that a value a few ulps away might round the other way.
V samples16(V v, V* unsure) {
  const V c = clampLikeScalar(v, splat(0.0), splat(1.0));
  const V x = c * splat(65535.0) + splat(0.5);
  const V f = x - vfloor(x);
  const V edge = vor(lt(f, splat(1e-6)), gt(f, splat(1.0 - 1e-6)));
  *unsure = vand(edge, vand(gt(c, splat(0.0)), lt(c, splat(1.0))));
  return pick(ge(x, splat(1.0)), vmin(vfloor(x), splat(65535.0)), splat(0.0));
}

// x^destinationGamma for x in [0, 1], by the table where the lanes have one.
V encode(const LWRowLanes& l, V x) {
  const V G = splat(l.destinationGamma);
  if (!l.encodeByTable) return _ZGVdN4vv_pow(x, G);
  const V zero = splat(0.0), one = splat(1.0);
  const V byTable = vand(ge(x, splat(0x1p-64)), le(x, one));
  const __m256i bits = _mm256_castpd_si256(pick(byTable, x, one));
  // The mantissa as a value in [1, 2), and its distance from its segment's middle (exact).
  const __m256i m1 = _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000FFFFFFFFFFFFFll)),
                                     _mm256_set1_epi64x(0x3FF0000000000000ll));
  const V m = _mm256_castsi256_pd(m1);
  const V start = _mm256_castsi256_pd(_mm256_and_si256(m1, _mm256_set1_epi64x(int64_t(0xFFFFF00000000000ull))));
  const V d = (m - start) - splat(1.0 / 512.0);
  alignas(32) int64_t seg[4], binade[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(seg),
                     _mm256_and_si256(_mm256_srli_epi64(bits, 44), _mm256_set1_epi64x(255)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(binade),
                     _mm256_sub_epi64(_mm256_set1_epi64x(1023), _mm256_srli_epi64(bits, 52)));
  // Each lane's four coefficients, turned into one vector per coefficient.
  const V r0 = _mm256_load_pd(l.encodeCubic[seg[0]]), r1 = _mm256_load_pd(l.encodeCubic[seg[1]]);
  const V r2 = _mm256_load_pd(l.encodeCubic[seg[2]]), r3 = _mm256_load_pd(l.encodeCubic[seg[3]]);
  const V t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
  const V t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
  const V c0 = _mm256_permute2f128_pd(t0, t2, 0x20), c1 = _mm256_permute2f128_pd(t1, t3, 0x20);
  const V c2 = _mm256_permute2f128_pd(t0, t2, 0x31), c3 = _mm256_permute2f128_pd(t1, t3, 0x31);
  const V scale = _mm256_setr_pd(l.encodeBinade[binade[0]], l.encodeBinade[binade[1]], l.encodeBinade[binade[2]],
                                 l.encodeBinade[binade[3]]);
  V y = (((c3 * d + c2) * d + c1) * d + c0) * scale;
  y = pick(eq(x, one), one, pick(eq(x, zero), zero, y));
  const V known = vor(byTable, eq(x, zero));
  if (lanes(known) != 0xF) y = pick(known, y, _ZGVdN4vv_pow(x, G));
  return y;
}

inline V labF(V t) {
  return pick(gt(t, splat(kLWCIEEpsilon)), _ZGVdN4v_cbrt(t), (splat(kLWCIEKappa) * t + splat(16.0)) / splat(116.0));
}
// The exclusion mask's blend (LWBlendColorRecords) from the source's value to the shifted one.
inline V maskBlend(V M, V src, V dst) {
  const V one = splat(1.0);
  return pick(eq(M, one), dst, pick(eq(M, splat(0.0)), src, src * (one - M) + dst * M));
}

// The lanes' states: exact first, then unselected, then written with its samples.
void finishFour(LWRowLanesBatch* bt, size_t i0, V exact, V unselected, const uint16_t* out) {
  const int e = _mm256_movemask_pd(exact), u = _mm256_movemask_pd(unselected);
  for (int j = 0; j < 4; ++j) {
    const size_t i = i0 + size_t(j);
    if (e >> j & 1) {
      bt->state[i] = kRowLaneExact;
    } else if (u >> j & 1) {
      bt->state[i] = kRowLaneUnselected;
    } else {
      bt->state[i] = kRowLaneWritten;
      std::memcpy(bt->out[i], out + 4 * j, 4 * sizeof(uint16_t));
    }
  }
}

void shiftFour(const LWRowLanes& l, LWRowLanesBatch* bt, size_t i0) {
  const V r = _mm256_load_pd(bt->r + i0), g = _mm256_load_pd(bt->g + i0), b = _mm256_load_pd(bt->b + i0);
  const V a = _mm256_load_pd(bt->a + i0);
  const V zero = splat(0.0), one = splat(1.0);
  const double* M = l.toXyz;
  const V X = splat(M[0]) * r + splat(M[1]) * g + splat(M[2]) * b;
  const V Y = splat(M[3]) * r + splat(M[4]) * g + splat(M[5]) * b;
  const V Z = splat(M[6]) * r + splat(M[7]) * g + splat(M[8]) * b;

  V robust = eq(a, zero);  // turned away for sure
  V L, C, h;
  if (!l.lab) {
    const V d = X + splat(15.0) * Y + splat(3.0) * Z;
    if (l.sector) {
      // (u' - un', v' - vn') scaled by d > 0: its direction is the hue.
      const V du = splat(4.0) * X - splat(kLWReferenceWhiteUPrime) * d;
      const V dv = splat(9.0) * Y - splat(kLWReferenceWhiteVPrime) * d;
      const V z1 = splat(l.sectorFrom[0]) * dv - splat(l.sectorFrom[1]) * du;
      const V z2 = splat(l.sectorTo[0]) * dv - splat(l.sectorTo[1]) * du;
      const V in = l.sectorWide ? vor(ge(z1, zero), le(z2, zero)) : vand(ge(z1, zero), le(z2, zero));
      robust = vor(robust, vnot(in));
      if (_mm256_movemask_pd(robust) == 0xF) {
        std::memset(bt->state + i0, kRowLaneUnselected, 4);
        return;
      }
    }
    const V black = vand(eq(X, zero), vand(eq(Y, zero), eq(Z, zero)));
    L = pick(gt(Y, splat(kLWCIEEpsilon)), splat(116.0) * _ZGVdN4v_cbrt(Y) - splat(16.0), splat(kLWCIEKappa) * Y);
    const V noD = vor(black, eq(d, zero));
    const V ds = pick(noD, one, d);
    const V up = splat(4.0) * X / ds, vp = splat(9.0) * Y / ds;
    const V u = pick(noD, zero, splat(13.0) * L * (up - splat(kLWReferenceWhiteUPrime)));
    const V v = pick(noD, zero, splat(13.0) * L * (vp - splat(kLWReferenceWhiteVPrime)));
    L = pick(black, zero, L);
    C = _mm256_sqrt_pd(u * u + v * v);
    h = _ZGVdN4vv_atan2(v, u);
  } else {
    const V black = vand(eq(X, zero), vand(eq(Y, zero), eq(Z, zero)));
    const V fx = labF(X / splat(kLWReferenceWhiteX)), fy = labF(Y / splat(kLWReferenceWhiteY));
    const V fz = labF(Z / splat(kLWReferenceWhiteZ));
    const V la = pick(black, zero, splat(500.0) * (fx - fy)), lb = pick(black, zero, splat(200.0) * (fy - fz));
    L = pick(black, zero, splat(116.0) * fy - splat(16.0));
    C = _ZGVdN4vv_hypot(la, lb);
    h = fastAtan2(lb, la);
  }

  // The weight: alpha, hue, lightness, the chroma cut, then saturation.
  V unselected = robust;
  V exact = zero;
  V inside, lowerRamp;
  const V moved = moveHue(h, l.hue, kLWTwoPi);
  const V hf = rangeFactor(moved, l.hue, &inside, &lowerRamp);
  exact = vor(exact, nearEdges(moved, l.hue, l.hueEdge));
  const V bf = rangeFactor(L, l.bri);
  exact = vor(exact, nearEdges(L, l.bri, l.briEdge));
  unselected = vor(unselected, vor(eq(hf, zero), eq(bf, zero)));
  unselected = vor(unselected, lt(C, splat(0.01)));
  exact = vor(exact, near(C, 0.01));
  // The colour's hue on the gamut's grid (huePlace); lanes where the wrap needs its slow path go
  // the one-pixel way.
  const V deg = h * splat(180.0) / splat(kLWPi);
  const V wrapped = deg - vfloor(deg / splat(360.0)) * splat(360.0);
  exact = vor(exact, vor(lt(wrapped, zero), ge(wrapped, splat(360.0))));
  const V place = splat(2.0) * pick(vand(ge(wrapped, zero), lt(wrapped, splat(360.0))), wrapped, zero);
  // maxChromaAt: the nearest step, which jumps half-way between steps.
  V step = vfloor(place + splat(0.5));
  exact = vor(exact, near(place + splat(0.5) - step, 0.0));
  exact = vor(exact, near(place + splat(0.5) - step, 1.0));
  step = pick(ge(step, splat(LWColorGamut::kHueSteps)), zero, step);
  int si[4];
  toInts(step, si);
  constexpr int kRecord = int(sizeof(ColorRecord) / sizeof(double));
  const V Cmax = lookup(&l.maxChromas[0].c[0], si, kRecord, 1);
  const V mx = stdMax(C, Cmax);
  const V s = pick(gt(mx, zero), C / pick(gt(mx, zero), mx, one), zero);
  const V sf = rangeFactor(s, l.sat);
  exact = vor(exact, nearEdges(s, l.sat, l.satEdge));
  unselected = vor(unselected, eq(sf, zero));
  const V w = pick(unselected, zero, hf * sf * bf);
  // Lanes turned away for sure (alpha 0, outside the sector) need no second look.
  exact = _mm256_andnot_pd(robust, exact);
  if (_mm256_movemask_pd(vor(exact, unselected)) == 0xF) return finishFour(bt, i0, exact, unselected, nullptr);

  const V L2 = shiftedLightness(l, L, s, w);
  // Keep the colour's place relative to the gamut boundary where the new hue allows less chroma.
  const V Cold = stdMax(C, chromaAt(l.chromas, place, L));
  const V CmaxNew = l.targetFinite ? chromaAtTarget(l, L2) : zero;
  const V C2 = shiftedChroma(l, C, Cold, CmaxNew, s, w);
  V outL, outC, outH, outA;
  blendedShift(l, L, C, h, a, L2, C2, w, unselected, inside, lowerRamp, &outL, &outC, &outH, &outA);

  V nr, ng, nb;
  lchToLinearRgb(outL, outC, outH, vor(unselected, exact), l.lab, l.targetHue, l.cosTarget, l.sinTarget, l.fromXyz,
                 &nr, &ng, &nb);
  V na = clamp01(outA);

  // The exclusion mask blends in linear light.
  const V M2 = _mm256_load_pd(bt->mask + i0);
  nr = maskBlend(M2, r, nr), ng = maskBlend(M2, g, ng), nb = maskBlend(M2, b, nb), na = maskBlend(M2, a, na);

  // Encoded and rounded as the pixel writer does it.
  V u0, u1, u2, ignored;
  const V sr = samples16(encode(l, nr), &u0);
  const V sg = samples16(encode(l, ng), &u1);
  const V sb = samples16(encode(l, nb), &u2);
  const V sa = samples16(na, &ignored);
  exact = vor(exact, vand(vnot(unselected), vor(u0, vor(u1, u2))));
  alignas(32) double o[4][4];
  _mm256_store_pd(o[0], sr);
  _mm256_store_pd(o[1], sg);
  _mm256_store_pd(o[2], sb);
  _mm256_store_pd(o[3], sa);
  uint16_t out[16];
  for (int j = 0; j < 4; ++j)
    for (int c = 0; c < 4; ++c) out[4 * j + c] = uint16_t(o[c][j]);
  finishFour(bt, i0, exact, unselected, out);
}

}  // namespace

void LWShiftRowLanes(const LWRowLanes& l, LWRowLanesBatch* b) {
  const size_t n = std::min(b->count, LWRowLanesBatch::kCapacity);
  // The last group's spare lanes: an unselected colour (alpha 0).
  for (size_t i = n; i < ((n + 3) & ~size_t(3)); ++i) b->r[i] = b->g[i] = b->b[i] = b->a[i] = 0.0, b->mask[i] = 1.0;
  for (size_t i = 0; i < n; i += 4) shiftFour(l, b, i);
}

void LWEncodeInRowLanes(const LWRowLanes& l, const double* in, double* out, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, encode(l, _mm256_loadu_pd(in + i)));
}

#pragma GCC pop_options

#else

void LWShiftRowLanes(const LWRowLanes&, LWRowLanesBatch* b) {
  for (size_t i = 0; i < b->count; ++i) b->state[i] = kRowLaneExact;
}

void LWEncodeInRowLanes(const LWRowLanes& l, const double* in, double* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = std::pow(in[i], l.destinationGamma);
}

#endif
