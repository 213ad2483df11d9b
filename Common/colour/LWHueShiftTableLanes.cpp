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

  const V L2 = shiftedLightness(l, L, s, w);
  // Keep the colour's place relative to the gamut boundary where the new hue allows less chroma.
  const V Cold = stdMax(C, chromaAt(l.chromas, place, L));
  const V CmaxNew = l.targetFinite ? chromaAt(l.chromas, splat(l.targetX), L2) : zero;
  const V C2 = shiftedChroma(l, C, Cold, CmaxNew, s, w);
  V outL, outC, outH, outA;
  blendedShift(l, L, C, h, a, L2, C2, w, unselected, inside, lowerRamp, &outL, &outC, &outH, &outA);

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
