// The tagged colour record of the spectrogram and swatches, and its way to the screen: from the
// image's colour space (linear RGB) to encoded sRGB, clamped before it becomes a QColor.
#include "LWSpectrumColors.h"

#include <QtGlobal>
#include <cmath>

#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorSpaceMatrices.h"
#include "LWDeviceColorModels.h"
#include "LWMatrix3x3.h"
#include "LWTransferCurves.h"

// Takes a colour from its own model to a QColor in fixed stages. colorForLightness() packs the
// components in the layout the tag calls for, LWLinearRGBFromAnythingColor() turns them into
// clamped linear RGB, and LWDisplayColors changes the primaries and applies the sRGB curve.
// NSColorFromAnythingColor() chains the last two stages. The tag set when packing also selects the
// conversion later, so it must not be changed on its own. An LWDisplayColors works out its
// matrices once, when constructed.
AnythingColor colorForLightness(double lightness, double chroma, double hue, double alpha, int64_t tag) {
  AnythingColor c;
  c.model = tag;
  if (tag == kAnythingColorLChab || tag == kAnythingColorLChuv)
    c.rec = ColorRecord{{lightness, chroma, hue, alpha}};
  else
    c.hcl = HCLColorRecord{hue, chroma, lightness, alpha, 0.0};
  return c;
}

int64_t LWAnythingColorTagForModel(int64_t colorSpaceModel) {
  switch (colorSpaceModel) {
    case kColorModelLChuv: return kAnythingColorLChuv;
    case kColorModelLChab: return kAnythingColorLChab;
    // The model number itself becomes the tag, which works only while the model constants of these
    // three equal the tags 2, 3 and 4.
    case kColorModelHCL:
    case kColorModelHSB:
    case kColorModelHSL: return colorSpaceModel;
    default: return kAnythingColorRGB;
  }
}

ColorRecord LWLinearRGBFromAnythingColor(const AnythingColor& color, const Matrix3x3& xyzToRgb) {
  ColorRecord rgb;
  switch (color.model) {
    case kAnythingColorHCL: rgb = LWHCLToRGB(color.hcl); break;
    case kAnythingColorHSB: rgb = LWHSBToRGB(color.rec); break;
    case kAnythingColorHSL: rgb = LWHSLToRGB(color.rec); break;
    case kAnythingColorLChab: rgb = LWLChabToRGB(&xyzToRgb, color.rec); break;
    case kAnythingColorLChuv: rgb = LWLChuvToRGB(&xyzToRgb, color.rec); break;
    case kAnythingColorRGB:
      qWarning("SpectrumView colorspace not supported: %ld", long(color.model));
      rgb = color.rec;
      break;
    default:
      qWarning("SpectrumView colorspace not supported: %ld", long(color.model));
      rgb = ColorRecord{{0.5, 0.5, 0.5, color.rec.c[3]}};
      break;
  }
  // Near the gamut's cusps the conversions land a hair outside the cube.
  for (double& v : rgb.c) v = LWClampUnit(v);
  return rgb;
}

LWDisplayColors::LWDisplayColors() : LWDisplayColors(nullptr) {}

LWDisplayColors::LWDisplayColors(const LWColorGamut* gamut) {
  Matrix3x3 srgbFromXyz;
  if (!LWXYZToRGBMatrixFromColorSpace(&srgbFromXyz, nullptr)) srgbFromXyz = Matrix3x3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  if (!gamut) {
    xyzToRgb_ = srgbFromXyz;
    imageToSRGB_ = Matrix3x3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    identity_ = true;
    return;
  }
  Matrix3x3 rgbToXyz;
  gamut->copy_RGB_to_XYZ_matrix(&rgbToXyz);
  gamut->copy_XYZ_to_RGB_matrix(&xyzToRgb_);
  // The right-hand matrix acts first: image RGB to XYZ, then XYZ to sRGB.
  LWMultiplyMatrices3x3(&imageToSRGB_, &srgbFromXyz, &rgbToXyz);
  // An sRGB image needs no second matrix; skipping it keeps its primaries exact.
  identity_ = true;
  // One coefficient further than 1e-4 from the identity is enough to keep the matrix in use:
  // 1.00005 on the diagonal passes, 1.0002 does not.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (std::fabs(imageToSRGB_.m[r][c] - (r == c ? 1.0 : 0.0)) > 1e-4) identity_ = false;
}

ColorRecord LWDisplayColors::encodedSRGB(ColorRecord linear) const {
  ColorRecord out = linear;
  if (!identity_) {
    double v[3];
    LWApplyMatrix3x3ToVector(v, &imageToSRGB_, linear.c);
    out = ColorRecord{{v[0], v[1], v[2], linear.c[3]}};
  }
  // Colours outside sRGB are cut per channel before encoding, as the curve is meant for 0 to 1:
  // (-0.2, 1.05, 0.3) becomes (0, 1, 0.3).
  for (double& v : out.c) v = LWClampUnit(v);
  LWSRGBEncodeRGB(out.c);
  for (double& v : out.c) v = LWClampUnit(v);
  return out;
}

QColor LWDisplayColors::color(ColorRecord linearImageRGB) const {
  const ColorRecord c = encodedSRGB(linearImageRGB);
  return QColor::fromRgbF(float(c.c[0]), float(c.c[1]), float(c.c[2]), float(c.c[3]));
}

// `display` must be built from the gamut the colour belongs to, since both the LCh conversion and
// the step to sRGB take their matrices from it.
QColor NSColorFromAnythingColor(const AnythingColor& color, const LWDisplayColors& display) {
  return display.color(LWLinearRGBFromAnythingColor(color, display.xyzToRgb()));
}
