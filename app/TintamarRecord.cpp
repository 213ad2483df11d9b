// Filling the hue-shift record from the settings and the derived structures.
// Display mode 1 swaps in its own target hue and neutral modifiers in place of the user's.
#include "TintamarRecord.h"

#include "LWColorGamut.h"
#include "LWColorMath.h"

#include <cmath>

// Averages one field over the bands of a hue range, weighting each band by its pixels. There is
// one band per degree, so fewer than 360 bands, or a non-finite edge, gives 0, as does a range
// without pixels.
double averageSpectrumBandMemberValues(const LChSpectrum& spectrum, const RangeValues& hueRange,
                                       float LChSpectrumBand::*field) {
  if (!spectrum.bands || spectrum.count < 360) return 0.0;
  double lo = LWTurnsToDegrees(hueRange.lower);
  double hi = LWTurnsToDegrees(hueRange.upper);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return 0.0;
  // Closed forms of "raise lo by turns while negative, then hi by turns while below lo".
  if (lo < 0.0) lo += 360.0 * std::ceil(-lo / 360.0);
  // A range from -0.1 to 0.1 turns is -36 to 36 degrees. The lower edge rises to 324 and the upper
  // to 396, so the walk goes forward across red.
  if (hi < lo) hi += 360.0 * std::ceil((lo - hi) / 360.0);
  const double a = std::floor(lo + 0.5);
  const double b = std::floor(hi + 0.5);
  if (!std::isfinite(a) || !std::isfinite(b) || b < a) return 0.0;
  // A range of a turn or more visits every band once.
  const int span = (b - a) >= 360.0 ? 359 : int(b - a);
  // Both ends are included: 324 to 396 visits 73 bands, the index wrapping from 359 to 0.
  const int first = int(std::fmod(a, 360.0));
  double mean = 0.0;
  uint64_t total = 0;
  for (int k = 0; k <= span; ++k) {
    const LChSpectrumBand& band = spectrum.bands[(first + k) % 360];
    const uint64_t n = band.pixelCount;
    total += n;
    // A running mean: 10 pixels at 0.2 and then 30 at 0.6 give (0.2 * 10 + 30 * 0.6) / 40 = 0.5.
    // The test avoids 0 / 0 while the bands so far are empty.
    if (total > 0) mean = (mean * double(total - n) + double(n) * double(band.*field)) / double(total);
  }
  return mean;
}

// Gives the hue opposite the middle of the selection, so that the highlight stands out from it.
// For 0.9 to 0.1 the signed distance is 0.2, and 0.9 + 0.1 + 0.5 = 1.5 wraps to 0.5.
double highlightTargetHue(const RangeValues& hue) {
  const double h = hue.lower + LWSignedHueDelta(hue.lower, hue.upper, 1.0) / 2.0 + 0.5;
  return LWWrapIntoRange(h, 0.0, 1.0);
}

HueShiftParameters hueShiftParametersFromSettings(const TintamarSettings& s, const LChSpectrum& spectrum,
                                                  const LWColorGamut* gamut, const HighlightValues& highlight,
                                                  bool applyMaskToDisplay) {
  HueShiftParameters p;
  const int32_t mode = int32_t(s.maskToShow);
  p.imageGamma = 1.0 / s.displayGamma;
  p.maskToShow = mode;
  p.colorSpaceModel = uint64_t(s.colorSpaceModel);
  p.preserveHue = s.preserveHue;
  p.blendToFalloffHues = s.blendToFalloffHues;
  // The record keeps the caller's plain pointer, so the gamut must outlive the use of the record.
  p.colorGamut = gamut;

  if (mode == 1) {
    p.targetHue = highlightTargetHue(s.sourceHueValues);
    p.targetSatModifier = 1.0;
    p.targetBriModifier = 1.0;
    for (int i = 0; i < 11; ++i) p.brightnessCurve[i] = i < 4 ? p.targetHue : 1.0;
  } else {
    p.targetHue = s.targetHue;
    p.targetSatModifier = s.targetSat;
    p.targetBriModifier = s.targetBri;
    for (int i = 0; i < 11; ++i) p.brightnessCurve[i] = s.targetBriTenVals[size_t(i)];
  }

  // Only edges and falloffs are passed on; the middle values of the three ranges do not enter the
  // record.
  p.hueUpperFalloff = s.sourceHueValues.upperFalloff;
  p.hueUpper = s.sourceHueValues.upper;
  p.hueLower = s.sourceHueValues.lower;
  p.hueLowerFalloff = s.sourceHueValues.lowerFalloff;
  p.satUpperFalloff = s.sourceSatValues.upperFalloff;
  p.satUpper = s.sourceSatValues.upper;
  p.satLower = s.sourceSatValues.lower;
  p.satLowerFalloff = s.sourceSatValues.lowerFalloff;
  p.briUpperFalloff = s.sourceBriValues.upperFalloff;
  p.briUpper = s.sourceBriValues.upper;
  p.briLower = s.sourceBriValues.lower;
  p.briLowerFalloff = s.sourceBriValues.lowerFalloff;

  const RangeValues& hue = s.sourceHueValues;
  // The selected hue range alone picks the bands; the saturation and brightness ranges have no
  // effect here. The minimum and maximum figures are pixel-weighted means of each band's own
  // extremes, not the extremes of the whole range.
  p.bandMeanHue = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::hueMean);
  p.bandMeanLightness = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::lightnessMean);
  p.bandMinLightness = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::lightnessMin);
  p.bandMaxLightness = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::lightnessMax);
  p.bandMeanChroma = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::chromaMean);
  p.bandMinChroma = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::chromaMin);
  p.bandMaxChroma = averageSpectrumBandMemberValues(spectrum, hue, &LChSpectrumBand::chromaMax);

  const double maxC = gamut ? gamut->maxChromaForHue(p.bandMeanHue)[1] : 0.0;
  p.relativeMeanChroma = p.bandMeanChroma / maxC;
  p.relativeMinChroma = p.bandMinChroma / maxC;
  p.relativeMaxChroma = p.bandMaxChroma / maxC;
  // The factor grows as the selection gets duller: a mean chroma at half the gamut's maximum gives
  // 1 + 1 / 0.5 = 3.
  p.chromaFactor = 1.0 + 1.0 / p.relativeMeanChroma;
  // Models 0 and 1 measure lightness up to 100, so it is scaled to the 0 to 1 of the others. A
  // mean of 50 becomes 0.5 and gives a factor of 3; a lightness of 0 gives 1 and avoids the
  // division.
  const double L = s.colorSpaceModel < 2 ? p.bandMeanLightness / 100.0 : p.bandMeanLightness;
  p.lightnessFactor = L > 0.0 ? 1.0 + 1.0 / L : 1.0;

  p.applyMaskToDisplay = applyMaskToDisplay;
  // The highlight values are passed through unchanged in every display mode.
  p.hueToHighlight = highlight.hue;
  p.saturationToHighlight = highlight.saturation;
  p.brightnessToHighlight = highlight.brightness;
  return p;
}
