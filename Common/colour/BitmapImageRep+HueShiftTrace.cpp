// The one-pixel hue-shift trace: the pixel in the model's input form, after the per-colour
// shift, and on its way back to RGB bytes, printed to standard error.
#include "BitmapImageRep+HueShiftTrace.h"

#include <cstdio>

#include "BitmapImageRep+PixelAccess.h"
#include "LWCIEConversions.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWColorSpaceMatrices.h"
#include "LWHueShiftSelection.h"

namespace {

// Runs a single pixel through the hue shift and writes each stage to standard error. debugHueShift
// takes one read-out of the pixel and picks a path by colour model: the LCh models go through
// lchTrace and the CIE spaces back to RGB bytes, while HCL, HSB and HSL take a device shift and
// finish in deviceEnding. The shifts work on local copies, so the read-out keeps the input colour.
void printTriple(const char* format, const ColorRecord& c) { std::fprintf(stderr, format, c.c[0], c.c[1], c.c[2]); }

void printHCL(const HCLColorRecord& c) {
  std::fprintf(stderr, "hcl: %f, %f, %f sat: %f\n", c.hue, c.chroma, c.luma, c.saturation);
}

void printBytes(const ColorRecord& c) {
  uint8_t r, g, b, a;
  LWRGBAToBytesSeparate(&r, &g, &b, &a, c);
  std::fprintf(stderr, "rgb: %d, %d, %d, %d gamma chars\n", r, g, b, a);
}

// The colour comes by value because the fit into the unit range rewrites it in place. No gamma is
// applied on this path, so the figures stay linear.
void deviceEnding(ColorRecord rgb) {
  printTriple("rgb: %f, %f, %f unscaled\n", rgb);
  LWFitRGBIntoUnitRange(rgb.c);
  printTriple("rgb: %f, %f, %f scaled to gamut\n", rgb);
}

void lchTrace(const BitmapImageRep& rep, const HueShiftParameters& p, const EverythingColor& ec) {
  std::fprintf(stderr, "rgb: %d, %d, %d, %d gamma chars\n", ec.rgba8[0], ec.rgba8[1], ec.rgba8[2], ec.rgba8[3]);
  printTriple("rgb: %f, %f, %f linear\n", ec.linearRGBA);
  printTriple("XYZ: %f, %f, %f\n", ec.xyz);
  const bool lab = p.colorSpaceModel == uint64_t(kColorModelLChab);
  printTriple(lab ? "Lab: %f, %f, %f\n" : "Luv: %f, %f, %f\n", lab ? ec.lab : ec.luv);
  ColorRecord lch = lab ? ec.lchab : ec.lchuv;
  printTriple("LCh: %f, %f, %f\n", lch);
  LWShiftLChColor(&lch, &p, true);
  std::fprintf(stderr, "After:\n");
  printTriple("LCh: %f, %f, %f\n", lch);
  // From here the steps of the input side run backwards: polar to Lab or Luv, then XYZ, then
  // linear RGB.
  const ColorRecord back = lab ? LWLChToLab(lch) : LWLChToLuv(lch);
  printTriple(lab ? "Lab: %f, %f, %f\n" : "Luv: %f, %f, %f\n", back);
  const ColorRecord xyz = lab ? LWLabToXYZ(back) : LWLuvToXYZ(back);
  printTriple("XYZ: %f, %f, %f\n", xyz);
  Matrix3x3 xyzToRgb{};
  // A chosen gamut supplies the matrix back to RGB; when colorGamut is null, the bitmap's own
  // colour space does.
  if (p.colorGamut) p.colorGamut->copy_XYZ_to_RGB_matrix(&xyzToRgb);
  else LWXYZToRGBMatrixFromColorSpace(&xyzToRgb, rep.colorSpace());
  ColorRecord rgb = LWApplyMatrixToRGBAClamped(&xyzToRgb, xyz);
  printTriple("rgb: %f, %f, %f linear\n", rgb);
  LWPowGammaRGB(&rgb, p.imageGamma);
  printTriple("rgb: %f, %f, %f gamma\n", rgb);
  // The same test as alphaPremultiplied in the layout description. It follows the gamma step
  // because stored alpha scales the encoded values, not the linear ones.
  if (rep.hasAlpha() && !(rep.bitmapFormat() & BitmapImageRep::AlphaNonpremultiplied)) {
    LWPremultiplyRGBA(&rgb);
    printTriple("rgb: %f, %f, %f with premultiplied alpha\n", rgb);
  }
  printBytes(rgb);
}

}  // namespace

void debugHueShift(const BitmapImageRep& rep, const HueShiftParameters& p, uint64_t x, uint64_t y) {
  const EverythingColor ec = colorsForPixelAtX(rep, int64_t(x), int64_t(y), p.imageGamma);
  std::fprintf(stderr, "----------------------------------------\n");
  std::fprintf(stderr, "Before:\n");
  std::fprintf(stderr, "x,y: %lu, %lu\n", static_cast<unsigned long>(x), static_cast<unsigned long>(y));
  // Only the five models are traced; any other number is reported as it is.
  const bool known = p.colorSpaceModel <= uint64_t(kColorModelHSL);
  // The model number is unsigned, so its range is tested before the cast; a number past
  // kColorModelHSL becomes -1 and lands in default.
  switch (known ? ColorModel(p.colorSpaceModel) : ColorModel(-1)) {
    case kColorModelLChuv:
    case kColorModelLChab:
      lchTrace(rep, p, ec);
      break;
    case kColorModelHCL: {
      // The device models start from the linear RGB read-out and need neither XYZ nor a matrix.
      printTriple("rgb: %f, %f, %f\n", ec.linearRGBA);
      HCLColorRecord hcl = ec.linearHCL;
      printHCL(hcl);
      LWShiftHCLColor(&hcl, &p, true);
      std::fprintf(stderr, "After:\n");
      printHCL(hcl);
      deviceEnding(LWHCLToRGB(hcl));
      break;
    }
    case kColorModelHSB:
    case kColorModelHSL: {
      const bool hsb = p.colorSpaceModel == uint64_t(kColorModelHSB);
      const char* line = hsb ? "hsb: %f, %f, %f\n" : "hsl: %f, %f, %f\n";
      printTriple("rgb: %f, %f, %f\n", ec.linearRGBA);
      ColorRecord c = hsb ? ec.linearHSB : ec.linearHSL;
      printTriple(line, c);
      if (hsb) LWShiftHSBColor(&c, &p, true);
      else LWShiftHSLColor(&c, &p, true);
      std::fprintf(stderr, "After:\n");
      printTriple(line, c);
      deviceEnding(hsb ? LWHSBToRGB(c) : LWHSLToRGB(c));
      break;
    }
    default:
      std::fprintf(stderr, "Unsupported color mode: %ld\n", static_cast<long>(p.colorSpaceModel));
      break;
  }
}
