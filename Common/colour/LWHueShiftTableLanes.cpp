// The LCh shift of colour-table entries in vector lanes: the steps of the one-colour functions
// (weight, brightness, gamut, saturation, blend and the way back to linear RGB), four at a time.
#include "LWHueShiftTableLanes.h"

#include <algorithm>
#include <cstring>

#include "LWCIEConversions.h"
#include "LWHueShiftLaneMath.h"

#if defined(__x86_64__)

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#pragma GCC optimize("fp-contract=off")

namespace {

using namespace lw_lanes;

void shiftFour(const LWRowLanes& l, LWTableLanesBatch* bt, size_t i0) {
  const V L = _mm256_load_pd(bt->L + i0), C = _mm256_load_pd(bt->C + i0), h = _mm256_load_pd(bt->h + i0);
  const V a = _mm256_load_pd(bt->a + i0);
  const V zero = splat(0.0), one = splat(1.0);
  const V finite = vand(vand(eq(L - L, zero), eq(C - C, zero)), vand(eq(h - h, zero), eq(a - a, zero)));

  // The weight: alpha, hue, lightness, the chroma cut, then saturation.
  V unselected = eq(a, zero);
  V exact = vnot(finite);
  V inside, lowerRamp;
  const V moved = moveHue(h, l.hue, kLWTwoPi);
  const V hf = rangeFactor(moved, l.hue, &inside, &lowerRamp);
  exact = vor(exact, nearEdges(moved, l.hue, l.hueEdge));
  const V bf = rangeFactor(L, l.bri);
  exact = vor(exact, nearEdges(L, l.bri, l.briEdge));
  unselected = vor(unselected, vor(eq(hf, zero), eq(bf, zero)));
  unselected = vor(unselected, lt(C, splat(0.01)));
  exact = vor(exact, near(C, 0.01));
  // The hue's place on the gamut's grid; where the wrap needs its slow path, the one-colour way.
  const V deg = h * splat(180.0) / splat(kLWPi);
  const V wrapped = deg - vfloor(deg / splat(360.0)) * splat(360.0);
  exact = vor(exact, vor(lt(wrapped, zero), ge(wrapped, splat(360.0))));
  const V place = splat(2.0) * pick(vand(ge(wrapped, zero), lt(wrapped, splat(360.0))), wrapped, zero);
  // The largest chroma at the nearest step.
  V step = vfloor(place + splat(0.5));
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
  // Alpha 0 turns a colour away for sure.
  exact = _mm256_andnot_pd(vand(finite, eq(a, zero)), exact);
  const int e = lanes(exact), u = lanes(unselected);
  for (int j = 0; j < 4; ++j) bt->state[i0 + size_t(j)] = (e >> j & 1) ? kRowLaneExact : (u >> j & 1) ? kRowLaneUnselected : kRowLaneWritten;
  if ((e | u) == 0xF) return;

  // Brightness: by the modifier's sign, or the curve. Through the identity curve and back the
  // lightness changes only in its last bits, far below what could tip a byte (the check of each
  // byte against its thresholds' window sends such entries the one-colour way), so it is kept.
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
  L2 = clampLikeScalar(L2, zero, splat(100.0));

  // Keep the colour's place relative to the gamut boundary where the new hue allows less chroma.
  const V Cold = stdMax(C, chromaAt(l.chromas, place, L));
  const V CmaxNew = l.targetFinite ? chromaAt(l.chromas, splat(l.targetX), L2) : zero;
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
  // A grey has no hue: it keeps the old one.
  const V newHue = pick(eq(C2, zero), h, splat(l.targetHue));

  // The blend of partly selected colours (LWInterpolateLCh from the start colour).
  V outL = L2, outC = C2, outH = newHue, outA = a;
  const V partial = vand(vnot(unselected), vnot(eq(w, one)));
  if (any(partial)) {
    V startH = h;
    if (l.blendToFalloffHues) startH = pick(inside, newHue, pick(lowerRamp, splat(l.hue[0]), splat(l.hue[3])));
    const V t = w;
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
    outL = pick(partial, L + (L2 - L) * t, outL);
    outC = pick(partial, bC, outC);
    outH = pick(partial, bH, outH);
    outA = pick(partial, a + (a - a) * t, outA);
  }

  V nr, ng, nb;
  lchToLinearRgb(outL, outC, outH, vor(unselected, exact), l.lab, l.targetHue, l.cosTarget, l.sinTarget, l.fromXyz,
                 &nr, &ng, &nb);
  _mm256_store_pd(bt->rgba[0] + i0, nr);
  _mm256_store_pd(bt->rgba[1] + i0, ng);
  _mm256_store_pd(bt->rgba[2] + i0, nb);
  _mm256_store_pd(bt->rgba[3] + i0, clamp01(outA));
}

}  // namespace

void LWShiftTableLanes(const LWRowLanes& l, LWTableLanesBatch* b) {
  const size_t n = std::min(b->count, LWTableLanesBatch::kCapacity);
  // The last group's spare lanes: an unselected colour (alpha 0).
  for (size_t i = n; i < ((n + 3) & ~size_t(3)); ++i) b->L[i] = b->C[i] = b->h[i] = b->a[i] = 0.0;
  for (size_t i = 0; i < n; i += 4) shiftFour(l, b, i);
}

#pragma GCC pop_options

#else

void LWShiftTableLanes(const LWRowLanes&, LWTableLanesBatch* b) {
  for (size_t i = 0; i < b->count; ++i) b->state[i] = kRowLaneExact;
}

#endif
