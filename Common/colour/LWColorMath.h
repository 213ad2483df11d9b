// Numbers, angles, periodic hue arithmetic, fast arc tangents, ranges and clamps:
// the bottom of the colour library, small inline functions called per pixel.
#pragma once

#include <cmath>
#include <cstdint>

#include "LWColorRecords.h"

inline constexpr double kLWPi = 3.14159265358979323846;
inline constexpr double kLWTwoPi = 6.28318530717958647692;

// Largest values below a power of two, so a unit value lands in equal bins.
inline constexpr float kLWUnitToUInt8Bins = 255.99998474121094f;
inline constexpr float kLWUnitToUInt16Bins = 65535.99609375f;
inline constexpr double kLWUnitToUInt8BinsDouble = 255.99999999999997;

// --- Floating-point steps and quantisation -------------------------------------------

inline double LWStepDownULPs(double x, double n) { return x - n * (x - std::nextafter(x, x - 1)); }
inline double LWStepUpULPs(double x, double n) { return x - n * (x - std::nextafter(x, x + 1)); }

// Bins, not rounding: [0, 1] falls into 256 equal bins; NaN and negatives give 0.
inline uint8_t LWQuantizeUnitFloatToUInt8(float v) {
  const float x = v * kLWUnitToUInt8Bins;
  if (!(x > 0.0f)) return 0;
  return x >= 255.0f ? uint8_t(255) : uint8_t(x);
}
inline uint16_t LWQuantizeUnitFloatToUInt16(float v) {
  const float x = v * kLWUnitToUInt16Bins;
  if (!(x > 0.0f)) return 0;
  return x >= 65535.0f ? uint16_t(65535) : uint16_t(x);
}

// --- Angles ---------------------------------------------------------------------------

namespace lw_detail {
// x reduced into [0, p) for p > 0. Inputs within one period of the range take the
// single step a stepping loop would take, so ordinary values come out bit-identical;
// others use the exact remainder. Non-finite x gives 0.
inline double reduceIntoPeriod(double x, double p) {
  if (x >= 0.0 && x < p) return x;
  if (!std::isfinite(x)) return 0.0;
  double r;
  if (x < 0.0 && x >= -p) {
    r = x + p;
  } else if (x >= p && x < 2.0 * p) {
    r = x - p;
  } else {
    r = std::fmod(x, p);
    if (r < 0.0) r += p;
  }
  if (r >= p) r -= p;  // x + p can round up to p itself
  return r + 0.0;      // no negative zero
}
// Lifts negative x by whole periods until it is >= 0 (positive x is left alone).
inline double liftNonNegative(double x, double p) {
  if (x >= 0.0) return x;
  if (!std::isfinite(x)) return 0.0;
  if (x >= -p) return x + p;
  const double r = std::fmod(x, p);
  return r < 0.0 ? r + p : r + 0.0;
}
}  // namespace lw_detail

inline double LWDegreesToRadians(double v) { return v * kLWPi / 180.0; }
inline double LWRadiansToDegrees(double v) { return v * 180.0 / kLWPi; }
// Only negative values are lifted: 2 pi gives 1.0, 3 pi gives 1.5. Non-finite gives 0.
inline double LWRadiansToTurns(double v) {
  if (!std::isfinite(v)) return 0.0;
  return lw_detail::liftNonNegative(v, kLWTwoPi) / kLWTwoPi;
}
inline double LWTurnsToRadians(double v) { return v * kLWTwoPi; }
// Only negative values are lifted: 360 gives 1.0, 720 gives 2.0. Non-finite gives 0.
inline double LWDegreesToTurns(double v) {
  if (!std::isfinite(v)) return 0.0;
  return lw_detail::liftNonNegative(v, 360.0) / 360.0;
}
inline double LWTurnsToDegrees(double v) { return v * 360.0; }

// Floor-based wraps. Non-finite input gives 0; huge input still lands in range.
inline double LWWrapRadians(double v) {
  const double r = v - std::floor(v / kLWTwoPi) * kLWTwoPi;
  if (r >= 0.0 && r < kLWTwoPi) return r;
  return lw_detail::reduceIntoPeriod(v, kLWTwoPi);
}
inline double LWWrapRadiansSigned(double v) {
  const double r = (v + kLWPi) - std::floor((v + kLWPi) / kLWTwoPi) * kLWTwoPi - kLWPi;
  if (r >= -kLWPi && r < kLWPi) return r;
  if (!std::isfinite(v)) return 0.0;
  return lw_detail::reduceIntoPeriod(v + kLWPi, kLWTwoPi) - kLWPi;
}
inline double LWWrapDegrees360(double v) {
  const double r = v - std::floor(v / 360.0) * 360.0;
  if (r >= 0.0 && r < 360.0) return r;
  return lw_detail::reduceIntoPeriod(v, 360.0);
}
inline double LWWrapDegrees180(double v) {
  const double r = (v + 180.0) - std::floor((v + 180.0) / 360.0) * 360.0 - 180.0;
  if (r >= -180.0 && r < 180.0) return r;
  if (!std::isfinite(v)) return 0.0;
  return lw_detail::reduceIntoPeriod(v + 180.0, 360.0) - 180.0;
}
// In [0, 1); non-finite gives 0.
inline double LWFractionalPart(double v) {
  const double r = v - std::floor(v);
  if (r >= 0.0 && r < 1.0) return r;
  return 0.0;
}

// --- Periodic arithmetic --------------------------------------------------------------

// b - a on a circle of the given period, in (-period / 2, period / 2]; half a period
// comes out positive. A period that is not positive and finite, or a non-finite hue, gives 0.
inline double LWSignedHueDelta(double a, double b, double period) {
  if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(a) || !std::isfinite(b)) return 0.0;
  const double d = lw_detail::reduceIntoPeriod(b, period) - lw_detail::reduceIntoPeriod(a, period);
  if (d <= -period / 2.0) return d + period;
  if (d > period / 2.0) return d - period;
  return d;
}

// The offset of value from base within one period: [0, period) for a positive period,
// [period, 0) for a negative one. Period 0 or non-finite input gives 0.
inline double LWOffsetInPeriod(double base, double value, double period) {
  const double end = base + period;
  if (end == base || !std::isfinite(base) || !std::isfinite(value) || !std::isfinite(end)) return 0.0;
  const double lo = base < end ? base : end;
  const double hi = base < end ? end : base;
  const double span = hi - lo;
  double v = value;
  if (!(v >= lo && v < hi)) {
    v = lo + lw_detail::reduceIntoPeriod(value - lo, span);
    if (value < lo && value >= lo - span) v = value + span;
    else if (value >= hi && value < hi + span) v = value - span;
    if (!(v >= lo && v < hi)) v = lo;
  }
  return v - base;
}

// v moved into [min(a, b), max(a, b)) by whole spans. Equal or non-finite bounds,
// or a non-finite v, give a.
inline double LWWrapIntoRange(double v, double a, double b) {
  if (a == b || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(v)) return a;
  const double lo = a < b ? a : b;
  const double hi = a < b ? b : a;
  const double span = hi - lo;
  if (v >= lo && v < hi) return v;
  if (v < lo && v >= lo - span) {
    const double r = v + span;
    return r < hi ? r : lo;
  }
  if (v >= hi && v < hi + span) {
    const double r = v - span;
    return r >= lo ? r : lo;
  }
  const double r = lo + lw_detail::reduceIntoPeriod(v - lo, span);
  return r >= lo && r < hi ? r : lo;
}

// --- Arc tangents and rounding ----------------------------------------------------------

// About a hundredth of a radian off at worst; in about (-pi, pi]. (0, 0) gives a bit over pi/2.
inline double LWFastAtan2(double y, double x) {
  const double ay = std::fabs(y) + 1e-10;
  double angle;
  if (x >= 0.0) {
    const double r = (x - ay) / (x + ay);
    angle = 0.1963 * r * r * r - 0.9817 * r + 0.7853981633974483;
  } else {
    const double r = (x + ay) / (ay - x);
    angle = 0.1963 * r * r * r - 0.9817 * r + 2.356194490192345;
  }
  return y < 0.0 ? -angle : angle;
}
inline float LWFastAtan2f(float y, float x) {
  const float ay = std::fabs(y) + 1e-10f;
  float angle;
  if (x >= 0.0f) {
    const float r = (x - ay) / (x + ay);
    angle = 0.1963f * r * r * r - 0.9817f * r + 0.78539818f;
  } else {
    const float r = (x + ay) / (ay - x);
    angle = 0.1963f * r * r * r - 0.9817f * r + 2.3561945f;
  }
  return y < 0.0f ? -angle : angle;
}
inline double LWApproxAtan2(double y, double x) {
  constexpr double k = double(0.28f);
  if (x == 0.0) return y > 0.0 ? kLWPi / 2.0 : (y == 0.0 ? 0.0 : -kLWPi / 2.0);
  const double z = y / x;
  if (std::fabs(z) < 1.0) {
    double angle = z / (1.0 + k * z * z);
    if (x < 0.0) angle += y >= 0.0 ? kLWPi : -kLWPi;
    return angle;
  }
  double angle = kLWPi / 2.0 - z / (z * z + k);
  if (y < 0.0) angle -= kLWPi;
  return angle;
}
// The signed angle, counter-clockwise positive, that turns the direction p0->p2 into p0->p1.
inline double LWAngleBetweenPoints(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y) {
  const double ux = p1x - p0x, uy = p1y - p0y, wx = p2x - p0x, wy = p2y - p0y;
  return std::atan2(uy * wx - ux * wy, wx * ux + wy * uy);
}
inline double LWRoundToMultiple(double v, double step) {
  const double inv = 1.0 / step;
  return std::floor((v + step / 2.0) * inv) / inv;
}

// --- Ranges, interpolation and clamping ------------------------------------------------

// Does not clamp. A degenerate input range gives outHi when outHi equals inHi, else outLo.
inline double LWMapRange(double v, double inLo, double inHi, double outLo, double outHi) {
  if (inLo == inHi) return outHi == inHi ? outHi : outLo;
  if (outLo == outHi) return outLo;
  return outLo + (outHi - outLo) * ((v - inLo) / (inHi - inLo));
}
inline double LWLerp(double a, double b, double t) { return a + (b - a) * t; }
inline float LWLerpf(float a, float b, float t) { return a + (b - a) * t; }
inline double LWMin3(double a, double b, double c) {
  const double m = a < b ? a : b;
  return m < c ? m : c;
}
inline double LWMax3(double a, double b, double c) {
  const double m = a > b ? a : b;
  return m > c ? m : c;
}

// min(max(lo, v), hi): hi wins when lo > hi. NaN counts as 0 before clamping.
inline void LWClampInPlace(double* v, double lo, double hi) {
  double x = *v == *v ? *v : 0.0;
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  *v = x;
}
inline void LWClampInPlacef(float* v, float lo, float hi) {
  float x = *v == *v ? *v : 0.0f;
  if (x < lo) x = lo;
  if (x > hi) x = hi;
  *v = x;
}
inline void LWClampUnit4(double* a, double* b, double* c, double* d) {
  LWClampInPlace(a, 0.0, 1.0);
  LWClampInPlace(b, 0.0, 1.0);
  LWClampInPlace(c, 0.0, 1.0);
  LWClampInPlace(d, 0.0, 1.0);
}
inline void LWClampRGBA(ColorRecord* c) {
  for (double& x : c->c) LWClampInPlace(&x, 0.0, 1.0);
}

// Snaps components just outside [0, 1] to 16-bit steps; a colour still outside
// (or holding NaN) becomes black. Alpha is not touched.
void LWSnapRGBToUnitRange(double rgb[3]);
// Pulls the colour into [0, 1] keeping its proportions; changes nothing when inside.
void LWFitRGBIntoUnitRange(double rgb[3]);
// Smallest component to 0, largest to 1. Three equal components give (0, 0, 0).
void LWStretchRGBToUnitRange(double rgb[3]);

// The rest of the library's lowest layer, so one include gives all of it.
#include "LWColorPacking.h"
#include "LWDeviceColorModels.h"
#include "LWTransferCurves.h"
