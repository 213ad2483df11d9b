// Luma weights, transfer curves, CIE lightness, gamma powers and alpha
// (un)premultiplication: the per-pixel steps between encoded and linear RGB.
#pragma once

#include <cmath>

#include "LWColorRecords.h"

inline double LWLumaNTSC(double r, double g, double b) { return 0.299 * r + 0.5864 * g + 0.1146 * b; }
inline double LWLumaSMPTE240(double r, double g, double b) { return 0.2124 * r + 0.7011 * g + 0.0866 * b; }
inline double LWLuminance709(double r, double g, double b) { return 0.212671 * r + 0.71516 * g + 0.072169 * b; }

// In place on three components.
inline void LWSRGBDecodeRGB(double rgb[3]) {
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i];
    rgb[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
}
inline void LWSRGBEncodeRGB(double rgb[3]) {
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i];
    rgb[i] = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
  }
}
inline double LWRec709DecodeComponent(double c) {
  return c <= 0.081 ? c / 4.5 : std::pow((c + 0.099) / 1.099, 2.2222222222222223);
}
inline double LWRec709EncodeComponent(double c) { return c <= 0.018 ? 4.5 * c : 1.099 * std::pow(c, 0.45) - 0.099; }
inline void LWRec709DecodeRGB(double rgb[3]) {
  for (int i = 0; i < 3; ++i) rgb[i] = LWRec709DecodeComponent(rgb[i]);
}
inline void LWRec709EncodeRGB(double rgb[3]) {
  for (int i = 0; i < 3; ++i) rgb[i] = LWRec709EncodeComponent(rgb[i]);
}

// CIE lightness / 100 of luminance Y relative to the white's Yn.
inline double LWLightnessFromLuminance(double Y, double Yn) {
  const double t = Y / Yn;
  return t <= 0.008856451679035631 ? t * 903.2962962962963 / 100.0 : 1.16 * std::cbrt(t) - 0.16;
}
// l is lightness / 100; the expanded cube ((l + 0.16) / 1.16)^3 and its linear part.
inline double LWLuminanceFromLightness(double l) {
  return l > 0.08 ? ((0.6406576735413507 * l + 0.3075156832998482) * l + 0.04920250932797572) * l +
                        0.002624133830825372
                  : 0.1107419712070875 * l;
}

inline double LWPowGamma(double x, double g) { return std::pow(x, g); }
inline double LWPowInverseGamma(double x, double g) { return std::pow(x, 1.0 / g); }
inline void LWPowGamma3(double c[3], double g) {
  for (int i = 0; i < 3; ++i) c[i] = std::pow(c[i], g);
}
inline void LWPowGammaRGB(ColorRecord* c, double g) { LWPowGamma3(c->c, g); }
inline void LWPowInverseGamma3(double c[3], double g) {
  const double inv = 1.0 / g;
  for (int i = 0; i < 3; ++i) c[i] = std::pow(c[i], inv);
}
inline void LWPowInverseGammaRGB(ColorRecord* c, double g) { LWPowInverseGamma3(c->c, g); }

// r, g, b *= alpha.
inline void LWPremultiplyRGBA(ColorRecord* c) {
  for (int i = 0; i < 3; ++i) c->c[i] *= c->c[3];
}
// r, g, b /= alpha when alpha > 0; nothing otherwise.
inline void LWUnpremultiplyRGBA(ColorRecord* c) {
  if (c->c[3] > 0.0) {
    for (int i = 0; i < 3; ++i) c->c[i] /= c->c[3];
  }
}
