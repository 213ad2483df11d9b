// What the hue shift does to one colour: how strongly it is selected (its weight, 0..1)
// and, on request, its shifted form; one function per colour model.
#pragma once

#include <cstddef>

#include "HueShiftParameters.h"
#include "LWColorGamut.h"
#include "LWColorRecords.h"

// The record must have been normalised (LWNormalizeHueShiftParameters). With apply false the
// colour is only measured; with apply true it is also replaced by its shifted form when the
// weight is not 0. Colours come from linear, unpremultiplied RGB.

// LCh (both models): (lightness 0..100, chroma, hue in radians, alpha).
double LWShiftLChColor(ColorRecord* c, const HueShiftParameters* p, bool apply);
// HCL: hue in turns, chroma, luma, alpha, saturation.
double LWShiftHCLColor(HCLColorRecord* c, const HueShiftParameters* p, bool apply);
// HSB and HSL: (hue in turns, saturation, brightness or lightness, alpha).
double LWShiftHSBColor(ColorRecord* c, const HueShiftParameters* p, bool apply);
double LWShiftHSLColor(ColorRecord* c, const HueShiftParameters* p, bool apply);

// What the per-colour functions derive from the record alone, found once per shift.
struct LWHueShiftConstants {
  bool usable = false;             // LWHueShiftParametersAreUsable
  LWColorGamut::HuePlace target;  // LCh: the target hue on the gamut's grid
  double cosTarget = 1.0;          // cos and sin of the target hue (radians for LCh)
  double sinTarget = 0.0;
};
LWHueShiftConstants LWHueShiftConstantsOf(const HueShiftParameters* p);

// The same without the check of LWHueShiftParametersAreUsable, for callers that run many colours
// through one record: they must have found it usable (with an unusable one every weight is 0).
double LWShiftLChColorUnchecked(ColorRecord* c, const HueShiftParameters* p, const LWHueShiftConstants& k, bool apply);
double LWShiftHCLColorUnchecked(HCLColorRecord* c, const HueShiftParameters* p, bool apply);

// Several LCh colours through LWShiftLChColorUnchecked with apply true: the pows of the fully
// selected ones' brightness in vector lanes (so their results may differ from the one-colour
// function's in the last bits), every other colour exactly as the one-colour function does it.
struct LWLChColorBatch {
  static constexpr size_t kCapacity = 64;
  size_t count = 0;
  ColorRecord colors[kCapacity];  // in: (L, C, h, alpha); out: shifted where the weight is not 0
  double weights[kCapacity];      // out
};
void LWShiftLChColorsUnchecked(LWLChColorBatch* b, const HueShiftParameters* p, const LWHueShiftConstants& k);
double LWShiftHSBColorUnchecked(ColorRecord* c, const HueShiftParameters* p, bool apply);
double LWShiftHSLColorUnchecked(ColorRecord* c, const HueShiftParameters* p, bool apply);

// out = b when t is exactly 1, a when exactly 0, else a (1 - t) + b t on all four components.
void LWBlendColorRecords(ColorRecord* out, const ColorRecord* a, const ColorRecord* b, double t);

// Replaces an LCh colour by a preview of its target: the target hue at the selected bands'
// mean lightness with the gamut's chroma there and the weight as alpha; an unselected colour
// only gets alpha 0. Always true.
bool LWTargetPreviewLChColor(ColorRecord* c, const HueShiftParameters* p);
