// Colour differences: CIE 1976, CIE94, CIEDE2000 and CMC l:c, with their parts.
// Records are Lab (L, a, b, alpha) unless they are named LCh (L, C, h in radians, alpha).
#include "LWColorDifference.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// 25 to the 7th power, exact in a double. At a chroma of 25 the ratio C^7 / (C^7 + this) is one
// half, and a chroma of 0 still has a nonzero divisor.
constexpr double kPow25To7 = 6103515625.0;

double rad(double degrees) { return degrees * kPi / 180.0; }
double deg(double radians) { return radians * 180.0 / kPi; }
// The floor also brings negative angles up: -90 gives -90 + 360 = 270.
double wrap360(double d) { return d - 360.0 * std::floor(d / 360.0); }

// Squared a-b distance less the squared chroma change leaves the hue part. From (5, 0) to (0, 5),
// dC is 0 and the result is 50. It stays squared because LWDeltaECMC uses it without a root.
double hueSquare(double da, double db, double dC) { return da * da + db * db - dC * dC; }
// NaN fails the test too and gives 0.
double rootOrZero(double sq) { return sq > 0.0 ? std::sqrt(sq) : 0.0; }

// The two branches nearly meet: at L1 = 16 the formula gives about 0.5112.
double cmcSL(double L1) { return L1 < 16.0 ? 0.511 : 0.040975 * L1 / (1.0 + 0.01765 * L1); }
double cmcSC(double C1) { return 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638; }
// H1degrees must already be wrapped into [0, 360), since the range test picks the branch. At C1 =
// 0, F is 0, so hue drops out and the result is cmcSC(0) = 0.638.
double cmcSH(double C1, double H1degrees) {
  const double T = (H1degrees >= 164.0 && H1degrees <= 345.0) ? 0.56 + std::fabs(0.2 * std::cos(rad(H1degrees + 168.0)))
                                                              : 0.36 + std::fabs(0.4 * std::cos(rad(H1degrees + 35.0)));
  const double C4 = C1 * C1 * C1 * C1;
  const double F = std::sqrt(C4 / (C4 + 1900.0));
  return cmcSC(C1) * (F * T + 1.0 - F);
}

}  // namespace

double LWDeltaE76(ColorRecord a, ColorRecord b) {
  const double d0 = b.c[0] - a.c[0], d1 = b.c[1] - a.c[1], d2 = b.c[2] - a.c[2];
  return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

double LWChromaDistance(ColorRecord a, ColorRecord b) { return std::hypot(b.c[1] - a.c[1], b.c[2] - a.c[2]); }

double LWDeltaL(ColorRecord a, ColorRecord b) { return b.c[0] - a.c[0]; }

double LWDeltaC(ColorRecord a, ColorRecord b) { return std::hypot(b.c[1], b.c[2]) - std::hypot(a.c[1], a.c[2]); }

double LWDeltaH(ColorRecord a, ColorRecord b) {
  return rootOrZero(hueSquare(b.c[1] - a.c[1], b.c[2] - a.c[2], LWDeltaC(a, b)));
}

// Not symmetric: both weights use the chroma of a alone, so swapping the colours can change the
// result.
double LWDeltaE94(bool textiles, ColorRecord a, ColorRecord b) {
  const double kL = textiles ? 2.0 : 1.0, K1 = textiles ? 0.048 : 0.045, K2 = textiles ? 0.014 : 0.015;
  const double C1 = std::hypot(a.c[1], a.c[2]), C2 = std::hypot(b.c[1], b.c[2]);
  const double dL = a.c[0] - b.c[0], dC = C1 - C2;
  const double dH = rootOrZero(hueSquare(a.c[1] - b.c[1], a.c[2] - b.c[2], dC));
  const double tL = dL / kL, tC = dC / (1.0 + K1 * C1), tH = dH / (1.0 + K2 * C1);
  return std::sqrt(tL * tL + tC * tC + tH * tH);
}

double LWDeltaE2000(ColorRecord a, ColorRecord b) {
  const double L1 = a.c[0], a1 = a.c[1], b1 = a.c[2];
  const double L2 = b.c[0], a2 = b.c[1], b2 = b.c[2];
  const double Cbar = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2.0;
  const double Cbar7 = std::pow(Cbar, 7.0);
  // G stretches the a axis for dull colours: 0.5 at zero chroma, about 0.146 at a mean of 25, near
  // 0 for vivid ones.
  const double G = 0.5 * (1.0 - std::sqrt(Cbar7 / (Cbar7 + kPow25To7)));
  const double ap1 = a1 * (1.0 + G), ap2 = a2 * (1.0 + G);
  const double Cp1 = std::hypot(ap1, b1), Cp2 = std::hypot(ap2, b2);
  double hp1 = deg(std::atan2(b1, ap1));
  double hp2 = deg(std::atan2(b2, ap2));
  if (hp1 < 0.0) hp1 += 360.0;
  if (hp2 < 0.0) hp2 += 360.0;

  const double dLp = L2 - L1, dCp = Cp2 - Cp1;
  double dhp = hp2 - hp1;
  // Takes the short way round: hues 350 and 10 differ by -340, which becomes 20.
  if (dhp < -180.0) dhp += 360.0;
  else if (dhp > 180.0) dhp -= 360.0;
  const double dHp = 2.0 * std::sqrt(Cp1 * Cp2) * std::sin(rad(dhp / 2.0));

  const double Lbar = (L1 + L2) / 2.0, Cpbar = (Cp1 + Cp2) / 2.0;
  // The mean hue must lie on the short arc too: 350 and 20 give (370 - 360) / 2 = 5, not 185. If
  // either colour is grey, dHp is 0 and Hbar no longer affects the result.
  double Hbar;
  if (std::fabs(hp1 - hp2) <= 180.0) Hbar = (hp1 + hp2) / 2.0;
  else if (hp1 + hp2 < 360.0) Hbar = (hp1 + hp2 + 360.0) / 2.0;
  else Hbar = (hp1 + hp2 - 360.0) / 2.0;

  const double T = 1.0 - 0.17 * std::cos(rad(Hbar - 30.0)) + 0.24 * std::cos(rad(2.0 * Hbar)) +
                   0.32 * std::cos(rad(3.0 * Hbar + 6.0)) - 0.20 * std::cos(rad(4.0 * Hbar - 63.0));
  const double dTheta = 30.0 * std::exp(-std::pow((Hbar - 275.0) / 25.0, 2.0));
  const double Cpbar7 = std::pow(Cpbar, 7.0);
  const double RC = 2.0 * std::sqrt(Cpbar7 / (Cpbar7 + kPow25To7));
  const double l50 = (Lbar - 50.0) * (Lbar - 50.0);
  const double SL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double SC = 1.0 + 0.045 * Cpbar;
  const double SH = 1.0 + 0.015 * Cpbar * T;
  const double RT = -std::sin(rad(2.0 * dTheta)) * RC;
  const double tL = dLp / SL, tC = dCp / SC, tH = dHp / SH;
  // The cross term needs the signs of tC and tH. RT stays between -1.74 and 0, so it cannot
  // outweigh tC^2 + tH^2 and the root needs no guard.
  return std::sqrt(tL * tL + tC * tC + tH * tH + RT * tC * tH);
}

double LWDeltaECMC(ColorRecord a, ColorRecord b, double l, double c) {
  const double L1 = a.c[0], C1 = std::hypot(a.c[1], a.c[2]), C2 = std::hypot(b.c[1], b.c[2]);
  // Near grey the angle is mostly noise, so hue is fixed at 0.
  const double H1 = C1 < 1e-6 ? 0.0 : wrap360(deg(std::atan2(a.c[2], a.c[1])));
  const double dL = b.c[0] - L1, dC = C2 - C1;
  const double dH2 = hueSquare(b.c[1] - a.c[1], b.c[2] - a.c[2], dC);
  const double tL = dL / (l * cmcSL(L1)), tC = dC / (c * cmcSC(C1));
  const double SH = cmcSH(C1, H1);
  // A negative square is rounding: the hue term is then 0, never not-a-number.
  return std::sqrt(tL * tL + tC * tC + (dH2 > 0.0 ? dH2 : 0.0) / (SH * SH));
}

double LWDeltaECMCLightnessTerm(ColorRecord lchA, ColorRecord lchB, double l) {
  return (lchB.c[0] - lchA.c[0]) / (l * cmcSL(lchA.c[0]));
}

double LWDeltaECMCChromaTerm(ColorRecord lchA, ColorRecord lchB, double c) {
  return (lchB.c[1] - lchA.c[1]) / (c * cmcSC(lchA.c[1]));
}

// Rebuilds a and b from chroma and hue, so hues a full turn apart compare as equal. The term has
// no sign, unlike the lightness and chroma terms.
double LWDeltaECMCHueTerm(ColorRecord lchA, ColorRecord lchB) {
  const double C1 = lchA.c[1], C2 = lchB.c[1];
  const double da = C2 * std::cos(lchB.c[2]) - C1 * std::cos(lchA.c[2]);
  const double db = C2 * std::sin(lchB.c[2]) - C1 * std::sin(lchA.c[2]);
  const double dH = rootOrZero(hueSquare(da, db, C2 - C1));
  // A hue of -90 degrees must become 270 to reach the 164 to 345 branch of cmcSH.
  return dH / cmcSH(C1, wrap360(deg(lchA.c[2])));
}

double LWDeltaECMCFromLCh(ColorRecord lchA, ColorRecord lchB, double l, double c) {
  const double tL = LWDeltaECMCLightnessTerm(lchA, lchB, l), tC = LWDeltaECMCChromaTerm(lchA, lchB, c);
  const double tH = LWDeltaECMCHueTerm(lchA, lchB);
  return std::sqrt(tL * tL + tC * tC + tH * tH);
}
