// Selection weights and the per-colour shift of the four colour models, the record blend
// and the target preview.
#include "LWHueShiftSelection.h"

#include <algorithm>
#include <cmath>

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWVectorMath.h"

namespace {

// Where a selected hue lies: it decides the start hue of the blend with blendToFalloffHues.
enum class HueZone { Inside, LowerRamp, UpperRamp };

// The hue moved by whole periods toward the range, as adding or subtracting one period at a
// time would leave it, but in closed form, so that huge bounds end at once.
double moveHueTowardRange(double h, const HueShiftParameters* p, double period) {
  const double lf = p->hueLowerFalloff, lo = p->hueLower, up = p->hueUpper, uf = p->hueUpperFalloff;
  if (h <= lf && h < lo) {
    auto stops = [&](double v) { return v > lf || v >= lo; };
    double k = std::min(std::floor((lf - h) / period) + 1.0, std::ceil((lo - h) / period));
    if (!(k >= 1.0)) k = 1.0;
    // One ulp of rounding either way in k * period.
    if (k > 1.0 && stops(h + (k - 1.0) * period)) k -= 1.0;
    else if (!stops(h + k * period)) k += 1.0;
    return h + k * period;
  }
  if (h >= uf && h > up) {
    auto stops = [&](double v) { return v < uf || v <= up; };
    double k = std::min(std::floor((h - uf) / period) + 1.0, std::ceil((h - up) / period));
    if (!(k >= 1.0)) k = 1.0;
    if (k > 1.0 && stops(h - (k - 1.0) * period)) k -= 1.0;
    else if (!stops(h - k * period)) k += 1.0;
    return h - k * period;
  }
  return h;
}

// 1 inside [lo, up], a linear ramp on (lf, lo) and (up, uf), 0 elsewhere (NaN too). A falloff
// equal to its bound has no ramp, so nothing divides by zero.
inline double rangeFactor(double x, double lf, double lo, double up, double uf, HueZone* zone) {
  if (lo <= x && x <= up) {
    *zone = HueZone::Inside;
    return 1.0;
  }
  if (lf < x && x < lo) {
    *zone = HueZone::LowerRamp;
    return (x - lf) / (lo - lf);
  }
  if (up < x && x < uf) {
    *zone = HueZone::UpperRamp;
    return (uf - x) / (uf - up);
  }
  return 0.0;
}

inline double rangeFactor(double x, double lf, double lo, double up, double uf) {
  HueZone ignored;
  return rangeFactor(x, lf, lo, up, uf, &ignored);
}

inline double hueFactor(double hue, const HueShiftParameters* p, double period, HueZone* zone) {
  const double h = moveHueTowardRange(hue, p, period);
  return rangeFactor(h, p->hueLowerFalloff, p->hueLower, p->hueUpper, p->hueUpperFalloff, zone);
}
inline double satFactor(double s, const HueShiftParameters* p) {
  return rangeFactor(s, p->satLowerFalloff, p->satLower, p->satUpper, p->satUpperFalloff);
}
inline double briFactor(double b, const HueShiftParameters* p) {
  return rangeFactor(b, p->briLowerFalloff, p->briLower, p->briUpper, p->briUpperFalloff);
}

// Weight of a device-model colour (HCL, HSB, HSL): hue, then brightness, then saturation.
// kCheck: the record's usability is checked here; else the caller has checked it once.
template <bool kCheck>
double deviceWeight(double alpha, double hue, double sat, double bri, const HueShiftParameters* p,
                    HueZone* zone) {
  if (alpha == 0.0) return 0.0;
  const double hf = hueFactor(hue, p, 1.0, zone);
  if (hf == 0.0) return 0.0;
  const double bf = briFactor(bri, p);
  if (bf == 0.0) return 0.0;
  const double sf = satFactor(sat, p);
  if (sf == 0.0) return 0.0;
  // Checked last: most colours of a narrow selection never get here.
  if (kCheck && !LWHueShiftParametersAreUsable(p)) return 0.0;
  return hf * sf * bf;
}

// The brightness curve's encoded output y at encoded input x; false when x lies outside it
// (brightness stays).
bool curveValue(double x, const HueShiftParameters* p, double* y) {
  const double x10 = 10.0 * x;
  double i = std::floor(x10);
  if (i == 10.0) i = 9.0;
  if (!(i >= 0.0 && i <= 9.0)) return false;
  const int n = int(i);
  *y = LWLerp(p->brightnessCurve[n], p->brightnessCurve[n + 1], x10 - i);
  LWClampInPlace(y, 0.0, 1.0);  // curve outputs are 0..1; no pow of a negative
  return true;
}

// The curve at encoded input x, decoded.
bool curveBrightness(double x, const HueShiftParameters* p, double* z) {
  double y;
  if (!curveValue(x, p, &y)) return false;
  *z = LWPowInverseGamma(y, p->imageGamma);
  return true;
}

// New brightness (0..1 scale) of a device-model colour; gain 2 for HCL, 1 for HSB and HSL.
double deviceBrightness(double b, double scale, double gain, double w, const HueShiftParameters* p) {
  const double m = p->targetBriModifier, g = p->imageGamma;
  double out = b;
  if (m > 0.0) {
    out = b + gain * m * scale * w * LWPowGamma(std::max(0.0, 1.0 - b), g);
  } else if (m < 0.0) {
    out = b + gain * m * scale * w * LWPowGamma(std::max(0.0, b), g);
  } else if (m == 0.0) {
    double z;
    if (curveBrightness(LWPowGamma(b, g), p, &z)) out = b + (z - b) * scale * w;
  }
  LWClampInPlace(&out, 0.0, 1.0);
  return out;
}

// New saturation or chroma (0..1) of a device-model colour.
double deviceSaturation(double s, double w, const HueShiftParameters* p) {
  const double k = p->targetSatModifier;
  double out = s;
  if (k > 0.0) out = s + 2.0 * k * w * s;
  else if (k == -1.0) out = 0.0;
  else if (k < 0.0) out = s + k * w * s;
  LWClampInPlace(&out, 0.0, 1.0);
  return out;
}

// The start hue of a partly selected colour's blend.
double blendStartHue(double oldHue, double newHue, HueZone zone, const HueShiftParameters* p) {
  if (!p->blendToFalloffHues) return oldHue;
  switch (zone) {
    case HueZone::Inside: return newHue;
    case HueZone::LowerRamp: return p->hueLowerFalloff;
    case HueZone::UpperRamp: return p->hueUpperFalloff;
  }
  return oldHue;
}

inline int interpolationMode(const HueShiftParameters* p) { return p->preserveHue ? 0 : 1; }

template <bool kCheck, ColorRecord (*Interpolate)(int, ColorRecord, ColorRecord, double)>
double shiftHSBLike(ColorRecord* c, const HueShiftParameters* p, bool apply) {
  HueZone zone = HueZone::Inside;
  const double w = deviceWeight<kCheck>(c->c[3], c->c[0], c->c[1], c->c[2], p, &zone);
  if (!apply || w == 0.0) return w;
  const double s = c->c[1];
  const double s2 = deviceSaturation(s, w, p);
  // A colour without saturation has no hue: keep the old one, so a blend toward it stays on its hue.
  const double newHue = s2 == 0.0 ? c->c[0] : p->targetHue;
  const ColorRecord shifted{{newHue, s2, deviceBrightness(c->c[2], s, 1.0, w, p), c->c[3]}};
  if (w == 1.0) {
    *c = shifted;
  } else {
    ColorRecord start = *c;
    start.c[0] = blendStartHue(c->c[0], newHue, zone, p);
    *c = Interpolate(interpolationMode(p), start, shifted, w);
  }
  return w;
}

// An LCh colour between the stages of its shift: the weight, then the brightness (through one or
// two pows, which a batch takes in vector lanes), then chroma, hue and blend.
struct LChStep {
  double L, C, h, a;
  double s = 0.0;  // chroma relative to the gamut's largest at the hue
  double w = 0.0;
  HueZone zone = HueZone::Inside;
  LWColorGamut::HuePlace place;
};

// The weight of an LCh colour: alpha, hue, lightness, the chroma cut, then saturation.
template <bool kCheck>
double lchWeight(const ColorRecord& c, const HueShiftParameters* p, LChStep* st) {
  st->L = c.c[0], st->C = c.c[1], st->h = c.c[2], st->a = c.c[3];
  if (st->a == 0.0) return 0.0;
  const double hf = hueFactor(st->h, p, kLWTwoPi, &st->zone);
  if (hf == 0.0) return 0.0;
  const double bf = briFactor(st->L, p);
  if (bf == 0.0) return 0.0;
  if (st->C < 0.01) return 0.0;
  const LWColorGamut* gamut = p->colorGamut;
  st->place = LWColorGamut::huePlace(st->h);
  const double Cmax = gamut ? gamut->maxChromaAt(st->place).c[1] : 0.0;
  const double mx = std::max(st->C, Cmax);
  st->s = mx > 0.0 ? st->C / mx : 0.0;
  const double sf = satFactor(st->s, p);
  if (sf == 0.0 || (kCheck && !LWHueShiftParametersAreUsable(p))) return 0.0;
  st->w = hf * sf * bf;
  return st->w;
}

// The base of the brightness's first pow (by the modifier's sign; the curve's input otherwise).
inline double lchBrightnessBase(const LChStep& st, const HueShiftParameters* p) {
  const double m = p->targetBriModifier;
  if (m > 0.0) return std::max(0.0, 1.0 - st.L / 100.0);
  if (m < 0.0) return std::max(0.0, st.L / 100.0);
  return st.L / 100.0;
}

// The new lightness from the first pow's result, or (true) the curve's output y, which needs a
// second pow: y^(1 / gamma).
inline bool lchBrightnessFromPow(const LChStep& st, const HueShiftParameters* p, double powered, double* L2,
                                 double* y) {
  const double m = p->targetBriModifier;
  *L2 = st.L;
  if (m > 0.0 || m < 0.0) {
    *L2 = st.L + 2.0 * 100.0 * m * st.s * st.w * powered;
    return false;
  }
  return m == 0.0 && curveValue(powered, p, y);
}

// The new lightness from the curve's decoded output z.
inline double lchLightnessFromCurve(const LChStep& st, const HueShiftParameters* p, double z) {
  return st.L + (100.0 * z - st.L) * st.s * st.w * p->lightnessFactor;
}

// Chroma, hue and blend, once the new lightness L2 is known.
void lchFinish(ColorRecord* c, const LChStep& st, const HueShiftParameters* p, const LWColorGamut::HuePlace& target,
               double L2) {
  LWClampInPlace(&L2, 0.0, 100.0);
  const LWColorGamut* gamut = p->colorGamut;
  const double C = st.C, w = st.w, s = st.s;

  // Keep the colour's place relative to the gamut boundary where the new hue allows less chroma.
  const double Cold = std::max(C, gamut ? gamut->chromaAt(st.place, st.L) : 0.0);
  const double CmaxNew = gamut ? gamut->chromaAt(target, L2) : 0.0;
  double C2 = CmaxNew < Cold ? C * CmaxNew / Cold : C;

  // Saturation.
  const double k = p->targetSatModifier;
  if (k > 0.0) {
    if (std::isfinite(p->chromaFactor)) {
      C2 += s * (CmaxNew - C2) * k * w * p->chromaFactor;
      LWClampInPlace(&C2, 0.0, CmaxNew);
    } else {
      C2 = CmaxNew;
    }
  } else if (k == -1.0) {
    C2 = 0.0;
  } else if (k < 0.0) {
    C2 += k * w * C2;
    LWClampInPlace(&C2, 0.0, CmaxNew);
  }
  // A grey has no hue: keep the old one, so a blend toward it does not pass through red.
  const double newHue = C2 == 0.0 ? st.h : p->targetHue;
  const ColorRecord shifted{{L2, C2, newHue, st.a}};

  if (w == 1.0) {
    *c = shifted;
  } else {
    ColorRecord start = *c;
    start.c[2] = blendStartHue(st.h, newHue, st.zone, p);
    *c = LWInterpolateLCh(interpolationMode(p), start, shifted, w);
  }
}

template <bool kCheck>
double shiftLCh(ColorRecord* c, const HueShiftParameters* p, const LWColorGamut::HuePlace& target, bool apply) {
  LChStep st;
  const double w = lchWeight<kCheck>(*c, p, &st);
  if (!apply || w == 0.0) return w;
  double L2, y;
  if (lchBrightnessFromPow(st, p, LWPowGamma(lchBrightnessBase(st, p), p->imageGamma), &L2, &y))
    L2 = lchLightnessFromCurve(st, p, LWPowInverseGamma(y, p->imageGamma));
  lchFinish(c, st, p, target, L2);
  return w;
}

template <bool kCheck>
double shiftHCL(HCLColorRecord* c, const HueShiftParameters* p, bool apply) {
  HueZone zone = HueZone::Inside;
  const double w = deviceWeight<kCheck>(c->alpha, c->hue, c->saturation, c->luma, p, &zone);
  if (!apply || w == 0.0) return w;
  // The brightness modifier scales with the chroma, the curve with the saturation.
  const double scale = p->targetBriModifier == 0.0 ? c->saturation : c->chroma;
  const double luma = deviceBrightness(c->luma, scale, 2.0, w, p);
  const double chroma = deviceSaturation(c->chroma, w, p);
  const double newHue = chroma == 0.0 ? c->hue : p->targetHue;
  const HCLColorRecord shifted{newHue, chroma, luma, c->alpha, c->saturation};
  if (w == 1.0) {
    *c = shifted;
  } else {
    HCLColorRecord start = *c;
    start.hue = blendStartHue(c->hue, newHue, zone, p);
    *c = LWInterpolateHCL(interpolationMode(p), start, shifted, w);
  }
  return w;
}

}  // namespace

double LWShiftLChColor(ColorRecord* c, const HueShiftParameters* p, bool apply) {
  return shiftLCh<true>(c, p, LWColorGamut::huePlace(p->targetHue), apply);
}
double LWShiftHCLColor(HCLColorRecord* c, const HueShiftParameters* p, bool apply) { return shiftHCL<true>(c, p, apply); }
double LWShiftHSBColor(ColorRecord* c, const HueShiftParameters* p, bool apply) {
  return shiftHSBLike<true, LWInterpolateHSB>(c, p, apply);
}
double LWShiftHSLColor(ColorRecord* c, const HueShiftParameters* p, bool apply) {
  return shiftHSBLike<true, LWInterpolateHSL>(c, p, apply);
}

LWHueShiftConstants LWHueShiftConstantsOf(const HueShiftParameters* p) {
  LWHueShiftConstants k;
  k.usable = LWHueShiftParametersAreUsable(p);
  k.target = LWColorGamut::huePlace(p->targetHue);
  k.cosTarget = std::cos(p->targetHue);
  k.sinTarget = std::sin(p->targetHue);
  return k;
}

double LWShiftLChColorUnchecked(ColorRecord* c, const HueShiftParameters* p, const LWHueShiftConstants& k, bool apply) {
  return shiftLCh<false>(c, p, k.target, apply);
}
void LWShiftLChColorsUnchecked(LWLChColorBatch* b, const HueShiftParameters* p, const LWHueShiftConstants& k) {
  constexpr size_t N = LWLChColorBatch::kCapacity;
  const size_t n = std::min(b->count, N);
  LChStep steps[N];
  // The fully selected colours go through the pows together; the others one by one.
  size_t lane[N], lanes = 0;
  double base[N] = {};
  for (size_t i = 0; i < n; ++i) {
    const double w = lchWeight<false>(b->colors[i], p, &steps[i]);
    b->weights[i] = w;
    // lchFinish reads the gamut at the colour's own hue and lightness after the pows.
    if (w != 0.0 && p->colorGamut) p->colorGamut->prefetchChromaAt(steps[i].place, steps[i].L);
    if (w == 1.0) {
      base[lanes] = lchBrightnessBase(steps[i], p);
      lane[lanes++] = i;
    } else if (w != 0.0) {
      shiftLCh<false>(&b->colors[i], p, k.target, true);
    }
  }
  double powered[N];
  LWPowArray(base, p->imageGamma, powered, lanes);
  double L2[N], y[N] = {};
  size_t curve[N], curves = 0;
  for (size_t j = 0; j < lanes; ++j) {
    if (lchBrightnessFromPow(steps[lane[j]], p, powered[j], &L2[j], &y[curves])) curve[curves++] = j;
  }
  double z[N];
  LWPowArray(y, 1.0 / p->imageGamma, z, curves);
  for (size_t c = 0; c < curves; ++c) L2[curve[c]] = lchLightnessFromCurve(steps[lane[curve[c]]], p, z[c]);
  for (size_t j = 0; j < lanes; ++j) lchFinish(&b->colors[lane[j]], steps[lane[j]], p, k.target, L2[j]);
}

double LWShiftHCLColorUnchecked(HCLColorRecord* c, const HueShiftParameters* p, bool apply) {
  return shiftHCL<false>(c, p, apply);
}
double LWShiftHSBColorUnchecked(ColorRecord* c, const HueShiftParameters* p, bool apply) {
  return shiftHSBLike<false, LWInterpolateHSB>(c, p, apply);
}
double LWShiftHSLColorUnchecked(ColorRecord* c, const HueShiftParameters* p, bool apply) {
  return shiftHSBLike<false, LWInterpolateHSL>(c, p, apply);
}

void LWBlendColorRecords(ColorRecord* out, const ColorRecord* a, const ColorRecord* b, double t) {
  if (t == 1.0) {
    *out = *b;
  } else if (t == 0.0) {
    *out = *a;
  } else {
    ColorRecord r;
    for (int i = 0; i < 4; ++i) r.c[i] = a->c[i] * (1.0 - t) + b->c[i] * t;
    *out = r;
  }
}

bool LWTargetPreviewLChColor(ColorRecord* c, const HueShiftParameters* p) {
  ColorRecord measured = *c;
  const double w = LWShiftLChColor(&measured, p, false);
  const double L = p->bandMeanLightness;
  if (w == 0.0 || !std::isfinite(L)) {
    c->c[3] = 0.0;
    return true;
  }
  const LWColorGamut* gamut = p->colorGamut;
  const double C = gamut ? gamut->chromaForHue(p->targetHue, L) : 0.0;
  const double h = gamut ? gamut->maxChromaForHue(p->targetHue).c[2] : 0.0;
  *c = ColorRecord{{L, C, h, w}};
  return true;
}
