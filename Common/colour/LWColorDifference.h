// Colour differences: CIE 1976, CIE94, CIEDE2000 and CMC l:c, with their parts.
// Records are Lab (L, a, b, alpha) unless they are named LCh (L, C, h in radians, alpha).
#pragma once

#include "LWColorRecords.h"

// The distance of the first three components (CIE 1976 for Lab).
double LWDeltaE76(ColorRecord a, ColorRecord b);
// The distance in the plane of components 1 and 2 (a-b or u-v), lightness left out.
double LWChromaDistance(ColorRecord a, ColorRecord b);
double LWDeltaL(ColorRecord a, ColorRecord b);  // L_b - L_a
double LWDeltaC(ColorRecord a, ColorRecord b);  // C_b - C_a
// The hue difference sqrt(da^2 + db^2 - dC^2); 0 when rounding makes the square negative.
double LWDeltaH(ColorRecord a, ColorRecord b);

// CIE94: graphic-arts weights (kL 1, K1 0.045, K2 0.015) or, with textiles, kL 2, K1 0.048, K2 0.014.
double LWDeltaE94(bool textiles, ColorRecord a, ColorRecord b);
// CIEDE2000 with kL = kC = kH = 1.
double LWDeltaE2000(ColorRecord a, ColorRecord b);
// CMC l:c with a as the reference.
double LWDeltaECMC(ColorRecord a, ColorRecord b, double l, double c);

// The three CMC terms from LCh records, and their combination.
double LWDeltaECMCLightnessTerm(ColorRecord lchA, ColorRecord lchB, double l);
double LWDeltaECMCChromaTerm(ColorRecord lchA, ColorRecord lchB, double c);
double LWDeltaECMCHueTerm(ColorRecord lchA, ColorRecord lchB);
double LWDeltaECMCFromLCh(ColorRecord lchA, ColorRecord lchB, double l, double c);
