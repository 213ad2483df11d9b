// The device colour models HSB, HSL and HCL (hue in fractions of a turn, pure
// red 1.0) and interpolation between two colours of one model.
#pragma once

#include <cmath>

#include "LWColorRecords.h"

namespace lw_detail {

// Hue in (0, 1] of a chromatic colour (pure red 1.0); 0 when delta is 0.
inline double hueOfRGB(double r, double g, double b, double mn, double delta) {
  if (delta == 0.0) return 0.0;
  double h;
  if (r == mn) h = 3.0 - (g - b) / delta;
  else if (g == mn) h = 5.0 - (b - r) / delta;
  else h = 1.0 - (r - g) / delta;
  return h / 6.0;
}

// The hue's (r', g', b') for chroma C. The hue is reduced into [0, 1) so that 1.0 and
// values a hair below 0 are red again; NaN and infinities give (0, 0, 0).
inline void hueToRGBPrime(double hue, double C, double out[3]) {
  double h = hue;
  if (!(h >= 0.0 && h < 1.0)) {
    h = std::fmod(h, 1.0);
    if (h < 0.0) h += 1.0;
    if (h >= 1.0) h = 0.0;  // h + 1 rounds to 1 for tiny negative hues
  }
  const double x = 6.0 * h;
  const double X = C * (1.0 - std::fabs(std::fmod(x, 2.0) - 1.0));
  double r = 0.0, g = 0.0, b = 0.0;
  if (x >= 0.0 && x < 6.0) {
    switch (int(x)) {
      case 0: r = C, g = X; break;
      case 1: r = X, g = C; break;
      case 2: g = C, b = X; break;
      case 3: g = X, b = C; break;
      case 4: r = X, b = C; break;
      default: r = C, b = X; break;
    }
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

}  // namespace lw_detail

// (hue, saturation, brightness, alpha).
inline ColorRecord LWRGBToHSB(ColorRecord rgb) {
  const double r = rgb.c[0], g = rgb.c[1], b = rgb.c[2];
  const double mx = std::fmax(r, std::fmax(g, b));
  const double mn = std::fmin(r, std::fmin(g, b));
  const double delta = mx - mn;
  if (delta == 0.0) return ColorRecord{{0.0, 0.0, mx, rgb.c[3]}};
  return ColorRecord{{lw_detail::hueOfRGB(r, g, b, mn, delta), delta / mx, mx, rgb.c[3]}};
}

inline ColorRecord LWHSBToRGB(ColorRecord hsb) {
  const double C = hsb.c[1] * hsb.c[2];
  const double m = hsb.c[2] - C;
  double p[3];
  lw_detail::hueToRGBPrime(hsb.c[0], C, p);
  return ColorRecord{{p[0] + m, p[1] + m, p[2] + m, hsb.c[3]}};
}

// (hue, saturation, lightness, alpha).
inline ColorRecord LWRGBToHSL(ColorRecord rgb) {
  const double r = rgb.c[0], g = rgb.c[1], b = rgb.c[2];
  const double mx = std::fmax(r, std::fmax(g, b));
  const double mn = std::fmin(r, std::fmin(g, b));
  const double delta = mx - mn;
  const double L = (mn + mx) / 2.0;
  if (delta == 0.0) return ColorRecord{{0.0, 0.0, L, rgb.c[3]}};
  const double s = L < 0.5 ? delta / (mn + mx) : delta / (2.0 - mx - mn);
  return ColorRecord{{lw_detail::hueOfRGB(r, g, b, mn, delta), s, L, rgb.c[3]}};
}

inline ColorRecord LWHSLToRGB(ColorRecord hsl) {
  const double L = hsl.c[2];
  const double C = (1.0 - std::fabs(2.0 * L - 1.0)) * hsl.c[1];
  const double m = L - C / 2.0;
  double p[3];
  lw_detail::hueToRGBPrime(hsl.c[0], C, p);
  return ColorRecord{{p[0] + m, p[1] + m, p[2] + m, hsl.c[3]}};
}

inline HCLColorRecord LWRGBToHCL(ColorRecord rgb) {
  const double r = rgb.c[0], g = rgb.c[1], b = rgb.c[2];
  const double mx = std::fmax(r, std::fmax(g, b));
  const double mn = std::fmin(r, std::fmin(g, b));
  const double C = mx - mn;
  const double luma = 0.212671 * r + 0.71516 * g + 0.072169 * b;
  if (C == 0.0) return HCLColorRecord{0.0, 0.0, luma, rgb.c[3], 0.0};
  return HCLColorRecord{lw_detail::hueOfRGB(r, g, b, mn, C), C, luma, rgb.c[3], C / mx};
}

// Keeps the luma and scales toward it to stay inside the gamut; ignores saturation.
inline ColorRecord LWHCLToRGB(HCLColorRecord hcl) {
  const double C = hcl.chroma;
  double p[3];
  lw_detail::hueToRGBPrime(hcl.hue, C, p);
  const double Yp = 0.212671 * p[0] + 0.71516 * p[1] + 0.072169 * p[2];
  double m = hcl.luma - Yp;
  double k = 1.0;
  if (m < 0.0) {
    k = hcl.luma / (hcl.luma - m);
    m = 0.0;
  } else if (m + C > 1.0) {
    k = (1.0 - hcl.luma) / (m + C - hcl.luma);
    m = 1.0 - C * k;
  }
  return ColorRecord{{p[0] * k + m, p[1] * k + m, p[2] * k + m, hcl.alpha}};
}

// (max - min) / max, and (max - min) / (1 - |max + min - 1|); 0 for a grey.
double LWHSBSaturationOfRGB(ColorRecord rgb);
double LWHSLSaturationOfRGB(ColorRecord rgb);

// mode 1 Cartesian, 0 through grey, any other the shortest hue arc.
ColorRecord LWInterpolateHSB(int mode, ColorRecord a, ColorRecord b, double t);
ColorRecord LWInterpolateHSL(int mode, ColorRecord a, ColorRecord b, double t);
// The saturation field of the result is 0 (LWHCLToRGB never reads it).
HCLColorRecord LWInterpolateHCL(int mode, HCLColorRecord a, HCLColorRecord b, double t);
