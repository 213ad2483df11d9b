// The input record of one hue shift: target, modifiers, brightness curve, selected ranges,
// display mode and masks; and its normalisation into the units the per-colour functions use.
#pragma once

#include <cstdint>

#include "BitmapImageRep.h"
#include "LChColorTable.h"
#include "LWColorRecords.h"

class LWColorGamut;

struct HueShiftParameters {
  // 1 / display gamma: pow(x, imageGamma) encodes a linear value.
  double imageGamma = 1.0 / 2.2;
  // Turns; radians after normalisation for the LCh models.
  double targetHue = 0.0;
  // -1..1; exactly -1 removes saturation (chroma).
  double targetSatModifier = 0.0;
  // LCh only: gain of a positive saturation modifier. Not finite: such a modifier goes to the gamut's edge.
  double chromaFactor = 1.0;
  // -1..1; exactly 0 selects the brightness curve.
  double targetBriModifier = 0.0;
  // LCh only: gain of the brightness curve.
  double lightnessFactor = 1.0;
  // Output brightness at input 0.0, 0.1, ... 1.0.
  double brightnessCurve[11] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
  // Turns; radians after normalisation for the LCh models.
  double hueUpper = 0.0;
  double hueLower = 0.0;
  double hueUpperFalloff = 0.0;
  double hueLowerFalloff = 0.0;
  // 0..1.
  double satUpperFalloff = 0.0;
  double satUpper = 0.0;
  double satLower = 0.0;
  double satLowerFalloff = 0.0;
  // 0..1; 0..100 after normalisation for the LCh models.
  double briUpperFalloff = 0.0;
  double briUpper = 0.0;
  double briLower = 0.0;
  double briLowerFalloff = 0.0;
  // Statistics of the selected spectrum bands; only the target preview reads bandMeanLightness.
  double bandMeanHue = 0.0;
  double bandMeanLightness = 0.0;
  double bandMinLightness = 0.0;
  double bandMaxLightness = 0.0;
  double bandMeanChroma = 0.0;
  double bandMinChroma = 0.0;
  double bandMaxChroma = 0.0;
  double relativeMeanChroma = 0.0;
  double relativeMinChroma = 0.0;
  double relativeMaxChroma = 0.0;
  // Blend partly selected colours through grey instead of across the colour plane.
  bool preserveHue = false;
  // A ColorModel: 0 LCh(uv), 1 LCh(ab), 2 HCL, 3 HSB, 4 HSL (and above). Read it with LWHueShiftModel.
  uint64_t colorSpaceModel = 0;
  // Start a partly selected colour's blend from the falloff hue.
  bool blendToFalloffHues = false;
  // A HueShiftDisplay: 0 shifted image, 1 highlight the selection, 2 black mask, 3 white mask,
  // 4 highlight the brightness band. Read it with LWHueShiftDisplayMode.
  int32_t maskToShow = 0;
  // The image colour space's gamut; not owned. Needed by the LCh models.
  const LWColorGamut* colorGamut = nullptr;
  // The image's colour table (8-bit images); its arrays are shared, not copied.
  LChColorTable colorTable;
  // Inclusion mask; not read by the engine.
  const uint8_t* inMaskData = nullptr;
  uint64_t inMaskBytesPerRow = 0;
  // Exclusion mask: one byte per pixel (255 free, 0 protected), first row the top one; null for none.
  const uint8_t* exMaskData = nullptr;
  uint64_t exMaskBytesPerRow = 0;
  // Whether the mask display modes also show the exclusion mask.
  bool applyMaskToDisplay = false;
  // Only brightnessToHighlight is read (display mode 4).
  double hueToHighlight = 0.0;
  double saturationToHighlight = 0.0;
  double brightnessToHighlight = 0.0;

  // The exclusion mask's size in pixels; the engine refuses a mask of another size than the image.
  uint64_t exMaskPixelsWide = 0;
  uint64_t exMaskPixelsHigh = 0;
  // What colorTable was built from; the engine refuses a table built for another layout or gamma.
  int64_t colorTablePixelsWide = 0;
  int64_t colorTablePixelsHigh = 0;
  int64_t colorTableBytesPerRow = 0;
  int64_t colorTableBytesPerPixel = 0;
  double colorTableImageGamma = 0.0;
};

// What the result view shows (HueShiftParameters::maskToShow), with the numbers the native file stores.
enum class HueShiftDisplay : int32_t {
  ShiftedImage = 0,
  HighlightSelection = 1,
  BlackMask = 2,  // each pixel's weight as an opaque grey
  WhiteMask = 3,  // its inverse
  HighlightBrightness = 4,
};

// The record's colour model; values above HSL's count as HSL.
inline ColorModel LWHueShiftModel(const HueShiftParameters& p) {
  return p.colorSpaceModel >= uint64_t(kColorModelHSL) ? kColorModelHSL : ColorModel(p.colorSpaceModel);
}
inline HueShiftDisplay LWHueShiftDisplayMode(const HueShiftParameters& p) { return HueShiftDisplay(p.maskToShow); }
// The two mask displays show the weight itself, not the shifted colour.
inline bool LWShowsWeight(HueShiftDisplay d) { return d == HueShiftDisplay::BlackMask || d == HueShiftDisplay::WhiteMask; }

// Gives p the colour table of rep built at gamma, with the record of what it was built from that
// the engine checks against the image.
void LWSetHueShiftColorTable(HueShiftParameters* p, const LChColorTable& table, const BitmapImageRep& rep,
                             double gamma);

// In place, once per shift: LCh hues to radians and brightness to 0..100; hue bounds unwrapped
// into an increasing run; saturation and brightness bounds put in order.
void LWNormalizeHueShiftParameters(HueShiftParameters* p);

// Whether every value the per-colour functions read is finite (chromaFactor aside) and the gamma
// positive. Parameters that fail select no colour.
bool LWHueShiftParametersAreUsable(const HueShiftParameters* p);

// The hue period of the record's model: 2 pi for the LCh models, 1 turn otherwise.
double LWHueShiftHuePeriod(const HueShiftParameters* p);
