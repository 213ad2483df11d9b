// One colour through the hue shift as both workers do it: the model's record, the per-colour
// function, the display mode's replacement colour and the way back to linear RGB.
#pragma once

#include <cmath>
#include <cstdint>

#include "HueShiftParameters.h"
#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWHueShiftSelection.h"

namespace lw_hueshift {

// Which worker runs the colour: the two differ in their highlight constants.
enum class Path { ColorTable, Rows };

// The colour in the record's model: rec for LCh (L, C, h, a), HSB and HSL; hcl for HCL.
struct ModelColor {
  ColorRecord rec;
  HCLColorRecord hcl;
};

inline bool isLCh(ColorModel model) { return LWIsLChModel(model); }

// The record of a colour-table entry's float components.
inline ModelColor modelColorFromComponents(const float comp[5], ColorModel model) {
  ModelColor m{};
  if (isLCh(model)) {
    m.rec = ColorRecord{{double(comp[2]), double(comp[1]), double(comp[0]), double(comp[3])}};
  } else if (model == kColorModelHCL) {
    m.hcl = HCLColorRecord{double(comp[0]), double(comp[1]), double(comp[2]), double(comp[3]), double(comp[4])};
  } else {
    m.rec = ColorRecord{{double(comp[0]), double(comp[1]), double(comp[2]), double(comp[3])}};
  }
  return m;
}

// The record of a linear, unpremultiplied RGB colour.
inline ModelColor modelColorFromRGB(ColorRecord rgb, ColorModel model, const Matrix3x3* rgbToXyz) {
  ModelColor m{};
  switch (model) {
    case kColorModelLChuv: m.rec = LWRGBToLChuv(rgbToXyz, rgb); break;
    case kColorModelLChab: m.rec = LWRGBToLChab(rgbToXyz, rgb); break;
    case kColorModelHCL: m.hcl = LWRGBToHCL(rgb); break;
    case kColorModelHSB: m.rec = LWRGBToHSB(rgb); break;
    default: m.rec = LWRGBToHSL(rgb); break;
  }
  return m;
}

inline double hueOf(const ModelColor& m, ColorModel model) {
  return isLCh(model) ? m.rec.c[2] : model == kColorModelHCL ? m.hcl.hue : m.rec.c[0];
}

// The per-colour function of the model. k: LWHueShiftConstantsOf(p), found once per shift; an
// unusable record selects nothing.
inline double shiftModelColor(ModelColor* m, ColorModel model, const HueShiftParameters* p, const LWHueShiftConstants& k,
                              bool apply) {
  if (!k.usable) return 0.0;
  if (isLCh(model)) return LWShiftLChColorUnchecked(&m->rec, p, k, apply);
  if (model == kColorModelHCL) return LWShiftHCLColorUnchecked(&m->hcl, p, apply);
  if (model == kColorModelHSB) return LWShiftHSBColorUnchecked(&m->rec, p, apply);
  return LWShiftHSLColorUnchecked(&m->rec, p, apply);
}

inline ColorRecord oppositeMaxChroma(const LWColorGamut* gamut, double hue) {
  return gamut ? gamut->maxChromaForHue(hue + kLWPi) : ColorRecord{{0.0, 0.0, 0.0, 0.0}};
}

// Display mode 1: the selected colour replaced by a strong complementary of its unshifted hue.
inline void highlightSelection(ModelColor* m, ColorModel model, double unshiftedHue, double w,
                               const HueShiftParameters* p, Path path) {
  if (isLCh(model)) {
    ColorRecord r = oppositeMaxChroma(p->colorGamut, unshiftedHue);
    if (w < 1.0) {
      if (path == Path::ColorTable) r.c[0] *= 0.5;
      else r.c[1] *= 0.8;
    }
    r.c[3] = 1.0;
    m->rec = r;
    return;
  }
  const double hue = LWWrapIntoRange(unshiftedHue + 0.5, 0.0, 1.0);
  if (model == kColorModelHCL) {
    const double full = path == Path::ColorTable ? 0.6 : 0.5;
    m->hcl = HCLColorRecord{hue, w == 1.0 ? full : 0.4, 0.5, 1.0, m->hcl.saturation};
  } else {
    m->rec = ColorRecord{{hue, w == 1.0 ? 0.5 : 0.4, 0.5, 1.0}};
  }
}

// Display mode 4: a shifted colour within the tolerance of the highlighted brightness is replaced.
inline void highlightBrightnessBand(ModelColor* m, ColorModel model, const HueShiftParameters* p, Path path) {
  const double target = p->brightnessToHighlight;
  if (isLCh(model)) {
    if (!(std::fabs(m->rec.c[0] - target) < 1.0)) return;
    ColorRecord r = oppositeMaxChroma(p->colorGamut, m->rec.c[2]);
    r.c[3] = 1.0;
    m->rec = r;
  } else if (model == kColorModelHCL) {
    if (!(std::fabs(m->hcl.luma - target) < 0.01)) return;
    m->hcl.hue = LWWrapIntoRange(m->hcl.hue + 0.5, 0.0, 1.0);
    if (path == Path::ColorTable) m->hcl.luma = 0.5;
    m->hcl.alpha = 1.0;
  } else {
    if (!(std::fabs(m->rec.c[2] - target) < 0.01)) return;
    m->rec.c[0] = LWWrapIntoRange(m->rec.c[0] + 0.5, 0.0, 1.0);
    m->rec.c[3] = 1.0;
  }
}

// Linear RGB of an LCh record (model 0 or 1), as LWLChuvToRGB and LWLChabToRGB give it; at the
// target hue with k's cosine and sine, the same numbers.
inline ColorRecord lchToLinearRGB(const ColorRecord& lch, ColorModel model, const Matrix3x3* xyzToRgb,
                                  const HueShiftParameters* p, const LWHueShiftConstants& k) {
  const double C = lch.c[1], h = lch.c[2];
  const bool atTarget = h == p->targetHue;
  const ColorRecord lab{{lch.c[0], C * (atTarget ? k.cosTarget : std::cos(h)), C * (atTarget ? k.sinTarget : std::sin(h)),
                         lch.c[3]}};
  return LWApplyMatrixToRGBAClamped(xyzToRgb, model == kColorModelLChuv ? LWLuvToXYZ(lab) : LWLabToXYZ(lab));
}

// Linear RGB of the model's record; the row worker clamps HCL results.
inline ColorRecord toLinearRGB(const ModelColor& m, ColorModel model, const Matrix3x3* xyzToRgb, Path path,
                               const HueShiftParameters* p, const LWHueShiftConstants& k) {
  switch (model) {
    case kColorModelLChuv:
    case kColorModelLChab: return lchToLinearRGB(m.rec, model, xyzToRgb, p, k);
    case kColorModelHCL: {
      ColorRecord rgb = LWHCLToRGB(m.hcl);
      if (path == Path::Rows) LWClampRGBA(&rgb);
      return rgb;
    }
    case kColorModelHSB: return LWHSBToRGB(m.rec);
    default: return LWHSLToRGB(m.rec);
  }
}

// Modes 0, 1 and 4: shifts *m and writes its display colour, linear, into *rgb. Returns the
// weight; when it is not > 0 nothing is to be written.
inline double shiftedDisplayColor(ModelColor* m, ColorModel model, const HueShiftParameters* p,
                                  const LWHueShiftConstants& k, const Matrix3x3* xyzToRgb, Path path,
                                  ColorRecord* rgb) {
  const double unshiftedHue = hueOf(*m, model);
  const double w = shiftModelColor(m, model, p, k, true);
  if (!(w > 0.0)) return w;
  const HueShiftDisplay mode = LWHueShiftDisplayMode(*p);
  if (mode == HueShiftDisplay::HighlightSelection) highlightSelection(m, model, unshiftedHue, w, p, path);
  else if (mode == HueShiftDisplay::HighlightBrightness) highlightBrightnessBand(m, model, p, path);
  *rgb = toLinearRGB(*m, model, xyzToRgb, path, p, k);
  return w;
}

// Exact n / d for 32-bit n and d by one multiplication (Lemire, Kaser and Kurz 2019).
struct Divider {
  uint64_t magic = 0;  // 0: divide by 1
  Divider() = default;
  explicit Divider(uint64_t d) : magic(d > 1 ? UINT64_MAX / d + 1 : 0) {}
  uint32_t divide(uint32_t n) const {
    return magic ? uint32_t((static_cast<unsigned __int128>(magic) * n) >> 64) : n;
  }
};

}  // namespace lw_hueshift
