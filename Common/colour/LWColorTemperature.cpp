// Correlated colour temperature (Robertson, McCamy, Hernandez-Andres), the Planckian locus
// (Kim, Krystek) and the CIE daylight locus. Temperatures in kelvin.
#include "LWColorTemperature.h"

#include <cmath>

#include "LWCIETables.h"

// Converts between chromaticity and colour temperature in both directions. LWCCTFromxy picks an
// estimator and turns xy into XYZ for LWCCTRobertson, which searches a table, while the other two
// methods are closed formulas. The locus functions go from temperature to chromaticity. Robertson
// reports failure as 0, and the Kim and daylight functions as (0, 0), so callers must test for
// these values before using a result.
double LWCCTRobertson(ColorRecord xyz) {
  const double X = xyz.c[0], Y = xyz.c[1], Z = xyz.c[2];
  if (X < 1e-20 && Y < 1e-20 && Z < 1e-20) return 0.0;
  const double d = X + 15.0 * Y + 3.0 * Z;
  if (!std::isfinite(d) || d == 0.0) return 0.0;
  const double us = 4.0 * X / d, vs = 6.0 * Y / d;
  const auto& t = LWRobertsonIsotemperatureLines;
  double prev = 0.0;
  for (size_t i = 0; i < LWRobertsonIsotemperatureLinesRows; ++i) {
    // Signed distance in CIE 1960 (u, v) from isotemperature line i, whose point is in columns 1
    // and 2 and slope in column 3.
    const double di = ((vs - t[i][2]) - t[i][3] * (us - t[i][1])) / std::sqrt(1.0 + t[i][3] * t[i][3]);
    // A sign change means the colour lies between lines i - 1 and i. The first row has no
    // predecessor to compare with. Differing signs also keep prev - di from being 0.
    if (i > 0 && ((prev <= 0.0) != (di <= 0.0))) {
      const double f = prev / (prev - di);
      // Interpolates in reciprocal temperature. With column 0 at 150 and 175 and f = 0.75, the
      // result is 1e6 / 168.75, about 5926 K.
      const double m0 = t[i - 1][0] * 1e-6, m1 = t[i][0] * 1e-6;
      return 1.0 / (m0 + f * (m1 - m0));
    }
    prev = di;
  }
  return 0.0;
}

// False for NaN and for the 0 that LWCCTRobertson returns on failure.
bool LWIsCCTInRange(double T) { return T >= 1666.7 && T < 1e6; }

double LWCCTFromxy(int method, double x, double y) {
  if (method == LWCCTMcCamy) {
    // For x = 0.3127, y = 0.3290, n is about -0.1348 and the cubic gives about 6505 K.
    const double n = (x - 0.332) / (y - 0.1858);
    return ((-449.0 * n + 3525.0) * n - 6823.3) * n + 5520.33;
  }
  if (method == LWCCTRobertsonMethod) {
    double X, Y, Z;
    LWGetXYZFromChromaticity(&X, &Y, &Z, x, y);
    return LWCCTRobertson(ColorRecord{{X, Y, Z, 1.0}});
  }
  double n = (x - 0.3366) / (y - 0.1735);
  double T = -949.86315 + 6253.80338 * std::exp(-n / 0.92159) + 28.70599 * std::exp(-n / 0.20039) +
             0.00004 * std::exp(-n / 0.07125);
  // From 50000 K up, the estimate is replaced by a second fit, which has its own centre and so
  // needs n again.
  if (T >= 50000.0) {
    n = (x - 0.3356) / (y - 0.1691);
    T = 36284.48953 + 0.00228 * std::exp(-n / 0.07861) + 5.4535e-36 * std::exp(-n / 0.01543);
  }
  return T;
}

LWxy LWPlanckianxyKim(double T) {
  // The negated range test also sends NaN to (0, 0).
  if (!(T >= 1667.0 && T <= 25000.0)) return {0.0, 0.0};
  const double T2 = T * T, T3 = T2 * T;
  // Kim et al. (2002): the second coefficient of the low range is 0.2343589e6.
  const double x = T <= 4000.0 ? -2.661239e8 / T3 - 234358.9 / T2 + 877.6956 / T + 0.17991
                               : -3.0258469e9 / T3 + 2107037.9 / T2 + 222.6347 / T + 0.24039;
  const double x2 = x * x, x3 = x2 * x;
  double y;
  // y is a cubic in x, not in T, and has an extra break at 2222 K. At 4000 K the result is about
  // (0.3805, 0.3767).
  if (T <= 2222.0) {
    y = -1.1063814 * x3 - 1.3481102 * x2 + 2.18555832 * x - 0.20219683;
  } else if (T <= 4000.0) {
    y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
  } else {
    y = 3.081758 * x3 - 5.8733867 * x2 + 3.75112997 * x - 0.37001483;
  }
  return {x, y};
}

LWuv LWPlanckianUVKrystek(double T) {
  // No range check here. Neither denominator has a real root, so a finite T of ordinary size
  // cannot divide by zero.
  const double T2 = T * T;
  const double u = (0.860117757 + 1.54118254e-4 * T + 1.28641212e-7 * T2) / (1.0 + 8.42420235e-4 * T + 7.08145163e-7 * T2);
  const double v = (0.317398726 + 4.22806245e-5 * T + 4.20481691e-8 * T2) / (1.0 - 2.89741816e-5 * T + 1.61456053e-7 * T2);
  return {u, v};
}

LWxy LWDaylightxyFromCCT(double T) {
  // Daylight temperatures are quoted with the old second radiation constant (1.4380e-2 m K).
  const double t = T * 1.000556328233658;
  double x;
  // The limits apply to the corrected t: T = 25000 becomes about 25014 and is rejected. T = 6500
  // gives about (0.3127, 0.3291).
  if (t >= 4000.0 && t <= 7000.0) {
    x = -4.607e9 / (t * t * t) + 2.9678e6 / (t * t) + 99.11 / t + 0.244063;
  } else if (t > 7000.0 && t <= 25000.0) {
    x = -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 247.48 / t + 0.23704;
  } else {
    return {0.0, 0.0};
  }
  return {x, -3.0 * x * x + 2.87 * x - 0.275};
}
