// Saturation helpers and interpolation of the HSB, HSL and HCL models; the
// per-pixel conversions are inline in the header.
#include "LWDeviceColorModels.h"

#include "LWColorMath.h"

// Measures saturation from the largest and smallest RGB components, and blends two colours of one
// hue model. The three public interpolators share one helper for hue and radius, the radius being
// saturation or chroma, and blend the remaining components linearly. t is not clamped, so values
// outside 0 to 1 extrapolate.
double LWHSBSaturationOfRGB(ColorRecord rgb) {
  const double mx = LWMax3(rgb.c[0], rgb.c[1], rgb.c[2]);
  const double mn = LWMin3(rgb.c[0], rgb.c[1], rgb.c[2]);
  return mx == mn ? 0.0 : (mx - mn) / mx;
}

double LWHSLSaturationOfRGB(ColorRecord rgb) {
  const double mx = LWMax3(rgb.c[0], rgb.c[1], rgb.c[2]);
  const double mn = LWMin3(rgb.c[0], rgb.c[1], rgb.c[2]);
  // The equality test also catches black and white, where the divisor would be 0. For (0.8, 0.4,
  // 0.2) this gives 0.6, while the HSB version gives 0.75.
  return mx == mn ? 0.0 : (mx - mn) / (1.0 - std::fabs(mx + mn - 1.0));
}

namespace {

// Hue (turns) and radius of a hue model interpolated by mode.
void interpolateHueAndRadius(int mode, double ha, double ra, double hb, double rb, double t, double* h,
                             double* r) {
  // Blends along a straight line in the hue plane. Hues 0 and 0.25 at radius 1 meet halfway at hue
  // 0.125 and radius about 0.707.
  if (mode == 1) {
    const double xa = ra * std::cos(kLWTwoPi * ha), ya = ra * std::sin(kLWTwoPi * ha);
    const double xb = rb * std::cos(kLWTwoPi * hb), yb = rb * std::sin(kLWTwoPi * hb);
    const double x = xa + (xb - xa) * t, y = ya + (yb - ya) * t;
    *r = std::hypot(x, y);
    *h = std::fmod(LWFastAtan2(y, x) + kLWTwoPi, kLWTwoPi) / kLWTwoPi;
  } else if (mode == 0) {
    // The path runs from ra down to grey and out to rb, with length s. For 0.6 and 0.2, t = 0.5
    // gives radius 0.2 at ha, and t = 0.9 gives 0.12 at hb. Two greys make ra / s NaN, so the else
    // branch returns rb and hb.
    const double s = ra + rb;
    if (ra / s > t) {
      *r = ra - s * t;
      *h = ha;
    } else {
      *r = rb - (1.0 - t) * s;
      *h = hb;
    }
  } else {
    *h = ha + LWSignedHueDelta(ha, hb, 1.0) * t;
    *r = ra + (rb - ra) * t;
  }
}

// Serves HSB and HSL alike, because both keep hue and saturation in the first two slots.
ColorRecord interpolateRecord(int mode, ColorRecord a, ColorRecord b, double t) {
  ColorRecord out;
  interpolateHueAndRadius(mode, a.c[0], a.c[1], b.c[0], b.c[1], t, &out.c[0], &out.c[1]);
  out.c[2] = a.c[2] + (b.c[2] - a.c[2]) * t;
  out.c[3] = a.c[3] + (b.c[3] - a.c[3]) * t;
  return out;
}

}  // namespace

ColorRecord LWInterpolateHSB(int mode, ColorRecord a, ColorRecord b, double t) {
  return interpolateRecord(mode, a, b, t);
}

ColorRecord LWInterpolateHSL(int mode, ColorRecord a, ColorRecord b, double t) {
  return interpolateRecord(mode, a, b, t);
}

HCLColorRecord LWInterpolateHCL(int mode, HCLColorRecord a, HCLColorRecord b, double t) {
  HCLColorRecord out{};
  interpolateHueAndRadius(mode, a.hue, a.chroma, b.hue, b.chroma, t, &out.hue, &out.chroma);
  out.luma = a.luma + (b.luma - a.luma) * t;
  out.alpha = a.alpha + (b.alpha - a.alpha) * t;
  out.saturation = 0.0;
  return out;
}
