// The small value records the whole colour engine shares: a four-component colour,
// the five-field HCL colour, a row-major 3x3 matrix and the colour model numbers.
#pragma once

#include <cstdint>

// The colour model a hue shift, a colour table or a gamut works in.
enum ColorModel : int64_t {
  kColorModelLChuv = 0,  // LCh from CIE Luv
  kColorModelLChab = 1,  // LCh from CIE Lab
  kColorModelHCL = 2,
  kColorModelHSB = 3,
  kColorModelHSL = 4,
};
inline bool LWIsLChModel(int64_t m) { return m == kColorModelLChuv || m == kColorModelLChab; }

// Three colour components followed by alpha. The model (RGB, HSB, XYZ, Lab, LCh...)
// is fixed by the function that makes or takes the record.
struct ColorRecord {
  double c[4];

  double& operator[](int i) { return c[i]; }
  constexpr double operator[](int i) const { return c[i]; }
};

// Output of LWRGBToHCL, input of LWHCLToRGB (which ignores saturation).
struct HCLColorRecord {
  double hue;         // fraction of a turn
  double chroma;      // max - min of r, g, b
  double luma;        // Rec. 709 weights
  double alpha;
  double saturation;  // chroma / max
};

// m[row][column]; applied to a colour as out[r] = sum over k of m[r][k] * c[k].
// In an RGB-to-XYZ matrix the columns are the XYZ of the three primaries.
struct Matrix3x3 {
  double m[3][3];
};
