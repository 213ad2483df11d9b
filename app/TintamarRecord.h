// The engine's input record made from the stored settings, the image's spectrum and gamut: the
// band statistics of the selected hues, the chroma and lightness gains, display-mode substitutes.
#pragma once

#include "HueShiftParameters.h"
#include "LChColorTable.h"
#include "TintamarSettings.h"

class LWColorGamut;

struct HighlightValues {
  double hue = 0.0;
  double saturation = 0.0;
  double brightness = 0.0;
};

// The pixel-weighted mean of one float field of the spectrum bands that the hue range's core
// (lower .. upper, whole degrees) covers; the neutral band is never included. 0 when they hold
// no pixel, the spectrum has no bands or a bound is not finite.
double averageSpectrumBandMemberValues(const LChSpectrum& spectrum, const RangeValues& hueRange,
                                       float LChSpectrumBand::*field);

// Everything but the colour table and the masks, which the caller attaches; the record points at
// the gamut (the caller keeps it alive for the shift). A null gamut gives
// a largest chroma of 0 (the relative chromas then follow IEEE division).
HueShiftParameters hueShiftParametersFromSettings(const TintamarSettings& settings, const LChSpectrum& spectrum,
                                                  const LWColorGamut* gamut, const HighlightValues& highlight,
                                                  bool applyMaskToDisplay);

// What display mode 1 puts in place of the target hue: the hue opposite the middle of the hue range.
double highlightTargetHue(const RangeValues& hueRange);
