// Chromaticity coordinates, the CIE 1960 and 1976 uniform chromaticity scales, primaries and
// white, the spectral-locus test and the plausibility test of a colour space.
#pragma once

#include <array>

#include "LWColorRecords.h"

struct LWxy {
  double x;
  double y;
};

struct LWuv {
  double u;
  double v;
};

// (X / s, Y / s), s = X + Y + Z; (1/3, 1/3) for black.
LWxy LWChromaticityOfXYZ(ColorRecord xyz);
void LWGetChromaticityOfXYZ(double* x, double* y, double X, double Y, double Z);
// (x, y, Y); (1/3, 1/3, 0) for black.
std::array<double, 3> LWXYZToxyY(ColorRecord xyz);
void LWGetxyYOfXYZ(double* x, double* y, double* Y, double X, double Yin, double Z);
// (x Y / y, Y, (1 - x - y) Y / y); zeros when y is 0.
std::array<double, 3> LWxyYToXYZ(double x, double y, double Y);
void LWGetXYZOfxyY(double* X, double* Y, double* Z, double x, double y, double Yin);
// (x / y, 1, (1 - x - y) / y); zeros when y is 0.
void LWGetXYZFromChromaticity(double* X, double* Y, double* Z, double x, double y);

// CIE 1960 (u, v) and CIE 1976 (u', v'). A zero denominator gives (0, 0).
LWuv LWxyToUV1960(double x, double y);
LWxy LWUV1960Toxy(double u, double v);
LWuv LWxyToUV1976(double x, double y);
LWxy LWUV1976Toxy(double u, double v);
LWuv LWUV1960ToUV1976(double u, double v);
LWuv LWUV1976ToUV1960(double u, double v);
void LWGetUV1960FromUV1976(double* u, double* v, double uPrime, double vPrime);

// Eight chromaticities in the order red x, y, green x, y, blue x, y, white x, y.
using LWPrimariesAndWhite = std::array<double, 8>;

// XYZ (Y = 1) of red, green, blue and white; (0, 0, 0) for a point with y = 0.
std::array<double, 12> LWXYZOfPrimariesAndWhite(LWPrimariesAndWhite xy);
// The (x, y) of four XYZ triples, no test for black.
void LWChromaticitiesFromXYZArray(const double xyz[12], double xy[8]);
// The same from records; (1/3, 1/3) for a black one.
LWPrimariesAndWhite LWChromaticitiesFromXYZRecords(ColorRecord red, ColorRecord green, ColorRecord blue,
                                                   ColorRecord white);
// out[9..11] = the white's XYZ; out[0..8] = one row per primary (a row vector r, g, b times it gives
// XYZ), scaled so that RGB (1, 1, 1) gives the white. When the primaries are degenerate (a pivot below
// 1e-6) it writes "zero pivot found in line:%d\n" to standard error and leaves out[0..8] as they were.
void LWRGBToXYZRowsFromChromaticities(const double xy[8], double out[12]);

// Inside the CIE 1931 spectral locus closed by the line of purples (360 to 700 nm).
bool LWIsInsideSpectralLocus(double x, double y);
// All four points inside the locus.
bool LWChromaticitiesInsideLocus(LWPrimariesAndWhite xy);
// Whether the primaries add up to the white (within 0.001), or, for primaries adapted to D50, whether
// the white has a plausible correlated colour temperature.
bool LWIsPlausibleColorSpace(ColorRecord red, ColorRecord green, ColorRecord blue, ColorRecord white);
