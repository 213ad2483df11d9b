// RGB-to-XYZ matrices from working-space chromaticities or from an ICC colour space,
// and chromatic adaptation between white points.
#pragma once

#include <memory>

#include "LWColorRecords.h"
#include "LWWorkingSpaces.h"

class ColorSpace;

// (x / y, 1, (1 - x - y) / y); (0, 0, 0) when y is 0.
void LWXYZFromChromaticity(double out[3], double x, double y);

// The working space's matrix: RGB (1, 1, 1) maps onto the space's own white.
void LWRGBToXYZMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities* cs);
void LWXYZToRGBMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities* cs);

// The working space's matrix for the LCh conversions: adapted (Bradford) from the space's
// white to the reference white, then scaled so RGB (1, 1, 1) maps exactly onto it.
void LWRGBToReferenceXYZMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities* cs);

// Linear RGB of the space to XYZ relative to the reference white of the Lab and Luv
// conversions (RGB (1, 1, 1) maps exactly onto it). Null gives the "sRGB" working space.
// The colorant tags are read when present; otherwise the matrix comes from a Little CMS
// transform of the primaries. Returns false, leaving out untouched, for a space that is
// not RGB or whose profile yields no invertible matrix.
bool LWRGBToXYZMatrixFromColorSpace(Matrix3x3* out, const ColorSpace* space);
inline bool LWRGBToXYZMatrixFromColorSpace(Matrix3x3* out, const std::shared_ptr<const ColorSpace>& space) {
  return LWRGBToXYZMatrixFromColorSpace(out, space.get());
}
// The inverse of the above; false (out untouched) when that fails.
bool LWXYZToRGBMatrixFromColorSpace(Matrix3x3* out, const ColorSpace* space);
inline bool LWXYZToRGBMatrixFromColorSpace(Matrix3x3* out, const std::shared_ptr<const ColorSpace>& space) {
  return LWXYZToRGBMatrixFromColorSpace(out, space.get());
}

// Build the working space's matrix on every call. The second clamps all four results to [0, 1].
ColorRecord LWRGBToXYZWithChromaticities(ColorRecord rgb, ColorSpaceChromaticities cs);
ColorRecord LWXYZToRGBWithChromaticities(ColorRecord xyz, ColorSpaceChromaticities cs);

// Fixed IEC 61966-2-1 matrices; the second clamps all four results to [0, 1].
ColorRecord LWLinearSRGBToXYZ(ColorRecord rgb);
ColorRecord LWXYZToLinearSRGB(ColorRecord xyz);

// Within 0.001 of the D50 white (0.9642, 1.0, 0.8249).
bool LWIsD50White(ColorRecord xyz);
bool LWPrimariesSumToD50(ColorRecord red, ColorRecord green, ColorRecord blue);

// Adapts xyz from sourceWhite to destinationWhite: method 0 or 3 Bradford, 1 XYZ scaling,
// 2 von Kries. Returns 0, or -50 for another method (out not written). out may be xyz.
int LWChromaticAdaptation(const double xyz[3], const double sourceWhite[3], double out[3],
                          const double destinationWhite[3], int method);
