// The tagged colour record of the spectrogram and swatches, and its way to the screen: from the
// image's colour space (linear RGB) to encoded sRGB, clamped before it becomes a QColor.
#pragma once

#include <QColor>
#include <cstdint>

#include "LWColorRecords.h"

class LWColorGamut;

// Model tags of AnythingColor.
enum AnythingColorTag : int64_t {
  kAnythingColorHCL = 2,
  kAnythingColorHSB = 3,
  kAnythingColorHSL = 4,
  kAnythingColorRGB = 5,
  kAnythingColorLChab = 8,
  kAnythingColorLChuv = 9,
};

// Tags 8 and 9 hold (L, C, h in radians, alpha); every other tag holds hue first: (h, C, L, alpha),
// the hue in turns for HCL, HSB and HSL, plus the HCL saturation.
struct AnythingColor {
  int64_t model = kAnythingColorRGB;
  union {
    ColorRecord rec;
    HCLColorRecord hcl;
  };
  AnythingColor() : hcl{0, 0, 0, 0, 0} {}
};

AnythingColor colorForLightness(double lightness, double chroma, double hue, double alpha, int64_t tag);

// The LCh tag of a colour model: 8 for LCh(ab), 9 for LCh(uv); the model itself for 2, 3 and 4;
// 5 (RGB) for anything else.
int64_t LWAnythingColorTagForModel(int64_t colorSpaceModel);

// The colour as linear RGB of the matrix's space, every component clamped to [0, 1] (NaN to 0).
// A tag without a conversion logs "SpectrumView colorspace not supported: %ld" and gives grey 0.5;
// tag 5 logs it too and takes the components as red, green, blue and alpha.
ColorRecord LWLinearRGBFromAnythingColor(const AnythingColor& color, const Matrix3x3& xyzToRgb);

// Linear RGB of an image's colour space to the encoded sRGB of the screen.
class LWDisplayColors {
 public:
  // An sRGB image.
  LWDisplayColors();
  // The image space of the gamut; null is sRGB.
  explicit LWDisplayColors(const LWColorGamut* gamut);

  // XYZ (relative to the reference white) to linear RGB of the image space.
  const Matrix3x3& xyzToRgb() const { return xyzToRgb_; }
  // Clamped linear image RGB in, encoded sRGB in [0, 1] out; alpha clamped and kept.
  ColorRecord encodedSRGB(ColorRecord linearImageRGB) const;
  QColor color(ColorRecord linearImageRGB) const;

 private:
  Matrix3x3 xyzToRgb_{};
  Matrix3x3 imageToSRGB_{};
  bool identity_ = true;
};

// The tagged colour on the screen (the NSColorFromAnythingColor of the original).
QColor NSColorFromAnythingColor(const AnythingColor& color, const LWDisplayColors& display);

// Clamps to [0, 1]; NaN gives 0.
inline double LWClampUnit(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }
