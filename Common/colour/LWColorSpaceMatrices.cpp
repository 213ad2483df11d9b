// (being written)
#include "LWColorSpaceMatrices.h"
void LWXYZFromChromaticity(double out[3], double, double) { out[0] = out[1] = out[2] = 0; }
void LWRGBToXYZMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities*) { *out = {}; }
void LWXYZToRGBMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities*) { *out = {}; }
void LWRGBToReferenceXYZMatrixFromChromaticities(Matrix3x3* out, const ColorSpaceChromaticities*) { *out = {}; }
bool LWRGBToXYZMatrixFromColorSpace(Matrix3x3*, const ColorSpace*) { return false; }
bool LWXYZToRGBMatrixFromColorSpace(Matrix3x3*, const ColorSpace*) { return false; }
ColorRecord LWRGBToXYZWithChromaticities(ColorRecord rgb, ColorSpaceChromaticities) { return rgb; }
ColorRecord LWXYZToRGBWithChromaticities(ColorRecord xyz, ColorSpaceChromaticities) { return xyz; }
ColorRecord LWLinearSRGBToXYZ(ColorRecord rgb) { return rgb; }
ColorRecord LWXYZToLinearSRGB(ColorRecord xyz) { return xyz; }
bool LWIsD50White(ColorRecord) { return false; }
bool LWPrimariesSumToD50(ColorRecord, ColorRecord, ColorRecord) { return false; }
int LWChromaticAdaptation(const double*, const double*, double*, const double*, int) { return -50; }
