// Sampled daylight and blackbody spectra and their integration into CIE XYZ with the
// 1931 2° observer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LWColorRecords.h"

struct SpectrumSample {
  uint32_t wavelength;  // nanometres
  double value;
};

// Samples start, start + step, ... up to end: (end - start) / step + 1 of them. Empty (never a crash)
// for a step of 0, a start of 0, end <= start, or input outside the stated ranges. Values are
// normalised to 1 at 560 nm when 560 nm is among the wavelengths.

// CIE daylight of chromaticity (xD, yD) from S0, S1, S2: 300 <= start < end <= 830, start - 300 and
// step multiples of 5.
std::vector<SpectrumSample> LWDaylightSpectrum(unsigned start, unsigned end, unsigned step, double xD, double yD);
// The daylight of temperature T; empty where the daylight locus has no point.
std::vector<SpectrumSample> LWDaylightSpectrumForCCT(unsigned start, unsigned end, unsigned step, double T);
// Planck's law at temperature T > 0, end < 1001.
std::vector<SpectrumSample> LWBlackbodySpectrum(unsigned start, unsigned end, unsigned step, double T);

// (X / Y, 1, Z / Y, 1) of a sampled spectrum (evenly spaced, trapezoid weights). The zero record when
// there are fewer than 2 samples, any wavelength lies outside 360..830 nm, or Y integrates to 0.
ColorRecord LWXYZOfSpectrum(const SpectrumSample* samples, size_t count);
inline ColorRecord LWXYZOfSpectrum(const std::vector<SpectrumSample>& s) { return LWXYZOfSpectrum(s.data(), s.size()); }
// Planck's law integrated over 360..830 nm; the zero record for T <= 0 or not finite.
ColorRecord LWXYZOfBlackbody(double T);
