// Published colour data: the RGB working spaces, the CIE illuminants and the
// cone-response matrices of chromatic adaptation.
#pragma once

#include "LWColorRecords.h"

struct ColorSpaceChromaticities {
  const char* name;
  double redPrimary[3];    // x, y and luminance Y
  double greenPrimary[3];
  double bluePrimary[3];
  double whitePoint[2];    // x, y
  double gamma;
};

struct Illuminant {
  const char* name;
  double cie1931x, cie1931y;  // 2 degree observer
  double cie1964x, cie1964y;  // 10 degree observer
};

inline constexpr int kLWWorkingSpaceCount = 16;
extern const ColorSpaceChromaticities LWWorkingSpaces[kLWWorkingSpaceCount];
// Rows of LWWorkingSpaces.
enum LWWorkingSpaceIndex : int {
  kLWWorkingSpaceAdobeRGB1998 = 0,
  kLWWorkingSpaceAppleRGB = 1,
  kLWWorkingSpaceBestRGB = 2,
  kLWWorkingSpaceBetaRGB = 3,
  kLWWorkingSpaceBruceRGB = 4,
  kLWWorkingSpaceCIERGB = 5,
  kLWWorkingSpaceColorMatchRGB = 6,
  kLWWorkingSpaceDonRGB4 = 7,
  kLWWorkingSpaceECIRGBv2 = 8,
  kLWWorkingSpaceEktaSpacePS5 = 9,
  kLWWorkingSpaceNTSCRGB = 10,
  kLWWorkingSpacePALSECAMRGB = 11,
  kLWWorkingSpaceProPhotoRGB = 12,
  kLWWorkingSpaceSMPTECRGB = 13,
  kLWWorkingSpaceSRGB = 14,
  kLWWorkingSpaceWideGamutRGB = 15,
};
// The row of that name, or null.
const ColorSpaceChromaticities* LWWorkingSpaceNamed(const char* name);

inline constexpr int kLWIlluminantCount = 20;
extern const Illuminant LWIlluminants[kLWIlluminantCount];
enum LWIlluminantIndex : int { kLWIlluminantA = 0, kLWIlluminantC = 2, kLWIlluminantD50 = 3, kLWIlluminantD65 = 5, kLWIlluminantE = 7 };

// XYZ scaling (identity), von Kries (Hunt-Pointer-Estevez, D65-normalised), Bradford,
// CMCCAT2000, CAT02, Hunt-Pointer-Estevez (equal-energy), Sharp.
inline constexpr int kLWChromaticAdaptationMatrixCount = 7;
extern const Matrix3x3 LWChromaticAdaptationMatrices[kLWChromaticAdaptationMatrixCount];

// D50 and D65 whites (Y = 1) of the ICC connection space and of the profile adaptation.
inline constexpr double kLWD50White[3] = {0.9642119944211994, 1.0, 0.8251882845188288};
inline constexpr double kLWD65White[3] = {0.9504285453771807, 1.0, 1.0889003707981277};
