// Sampled daylight and blackbody spectra and their integration into CIE XYZ with the
// 1931 2° observer.
#include "LWSpectra.h"

#include <cmath>
#include <new>

#include "LWCIETables.h"
#include "LWColorTemperature.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Number of samples, or 0 when the range is empty or absurd.
size_t sampleCount(unsigned start, unsigned end, unsigned step) {
  // Testing the order first keeps the unsigned subtraction below from wrapping.
  if (step == 0 || start == 0 || end <= start) return 0;
  // Both ends count: 400 to 700 by 5 gives 61 samples. If the step doesn't divide the range, the
  // last sample falls short of end.
  return (end - start) / step + 1;
}

// Scales the spectrum so that its value at 560 nm is 1. A range that steps over 560, such as 400
// by 50, stays unscaled.
void normaliseAt560(std::vector<SpectrumSample>& s) {
  for (const SpectrumSample& p : s) {
    if (p.wavelength != 560) continue;
    // Copied, because the loop below also divides this very sample.
    const double v = p.value;
    if (v == 0.0 || !std::isfinite(v)) return;
    for (SpectrumSample& q : s) q.value /= v;
    return;
  }
}

std::vector<SpectrumSample> allocate(size_t n) {
  std::vector<SpectrumSample> s;
  try {
    // Running out of memory yields an empty vector; the callers loop over its size, so they return
    // an empty spectrum.
    s.resize(n);
  } catch (const std::bad_alloc&) {
    s.clear();
  }
  return s;
}

}  // namespace

std::vector<SpectrumSample> LWDaylightSpectrum(unsigned start, unsigned end, unsigned step, double xD, double yD) {
  // The component table has a row every 5 nm from 300, so start and step must land on rows. A step
  // of 0 passes here and is stopped by sampleCount.
  if (start < 300 || end > 830 || (start - 300) % 5 != 0 || step % 5 != 0) return {};
  const size_t n = sampleCount(start, end, step);
  if (n == 0) return {};
  const double M = 0.0241 + 0.2562 * xD - 0.7341 * yD;
  const double M1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / M;
  const double M2 = (0.03 - 31.4424 * xD + 30.0717 * yD) / M;
  // Catches chromaticities that make M zero.
  if (!std::isfinite(M1) || !std::isfinite(M2)) return {};
  std::vector<SpectrumSample> s = allocate(n);
  for (size_t k = 0; k < s.size(); ++k) {
    // For start 400, step 10 and k = 3 this is row 20 + 6 = 26, which is 430 nm.
    const size_t row = (start - 300) / 5 + k * (step / 5);
    const auto& c = LWCIEDaylightComponents[row];
    s[k] = {uint32_t(start + k * step), c[1] + M1 * c[2] + M2 * c[3]};
  }
  normaliseAt560(s);
  return s;
}

std::vector<SpectrumSample> LWDaylightSpectrumForCCT(unsigned start, unsigned end, unsigned step, double T) {
  const LWxy d = LWDaylightxyFromCCT(T);
  if (d.x == 0.0 || d.y == 0.0) return {};
  return LWDaylightSpectrum(start, end, step, d.x, d.y);
}

std::vector<SpectrumSample> LWBlackbodySpectrum(unsigned start, unsigned end, unsigned step, double T) {
  // Written as !(T > 0.0) so that NaN is refused as well.
  if (end >= 1001 || !(T > 0.0) || !std::isfinite(T)) return {};
  const size_t n = sampleCount(start, end, step);
  if (n == 0) return {};
  std::vector<SpectrumSample> s = allocate(n);
  for (size_t k = 0; k < s.size(); ++k) {
    const unsigned w = unsigned(start + k * step);
    const double l = w * 1e-9;
    // expm1 keeps its precision when the exponent is small, at long wavelengths and high
    // temperatures.
    s[k] = {w, 3.74183e-16 / (kPi * std::pow(l, 5) * std::expm1(0.014388 / (l * T)))};
  }
  normaliseAt560(s);
  return s;
}

ColorRecord LWXYZOfSpectrum(const SpectrumSample* samples, size_t count) {
  const ColorRecord zero{{0.0, 0.0, 0.0, 0.0}};
  if (!samples || count < 2) return zero;
  double X = 0.0, Y = 0.0, Z = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t w = samples[i].wavelength;
    // Every sample is checked, not just the ends, so the table is never read out of bounds.
    if (w < 360 || w > 830) return zero;
    // Trapezoid rule: the end samples count half. The step width is left out because it cancels in
    // the ratios to Y, which holds only for evenly spaced samples.
    const double weight = (i == 0 || i == count - 1) ? 0.5 : 1.0;
    // The observer table has a row per nanometre from 360, so 560 nm reads row 200.
    const auto& cmf = LWCIE1931Observer2[w - 360];
    const double v = weight * samples[i].value;
    X += v * cmf[1];
    Y += v * cmf[2];
    Z += v * cmf[3];
  }
  if (Y == 0.0 || !std::isfinite(X / Y) || !std::isfinite(Z / Y)) return zero;
  return ColorRecord{{X / Y, 1.0, Z / Y, 1.0}};
}

ColorRecord LWXYZOfBlackbody(double T) {
  const ColorRecord zero{{0.0, 0.0, 0.0, 0.0}};
  if (!(T > 0.0) || !std::isfinite(T)) return zero;
  double X = 0.0, Y = 0.0, Z = 0.0;
  for (size_t i = 0; i < LWCIE1931Observer2Rows; ++i) {
    const auto& cmf = LWCIE1931Observer2[i];
    const double l = cmf[0] * 1e-9;
    const double weight = (i == 0 || i == LWCIE1931Observer2Rows - 1) ? 0.5 : 1.0;
    const double p = weight * 1.1910428681415875e-16 / (std::pow(l, 5) * std::expm1(0.014387769599838155 / (l * T)));
    X += p * cmf[1];
    Y += p * cmf[2];
    Z += p * cmf[3];
  }
  // At very low temperatures expm1 overflows to infinity and each p becomes 0. At 1 K, for
  // example, Y ends as 0 and the result is the zero record.
  if (!(Y > 0.0) || !std::isfinite(X / Y) || !std::isfinite(Z / Y)) return zero;
  return ColorRecord{{X / Y, 1.0, Z / Y, 1.0}};
}
