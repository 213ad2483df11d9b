// Correlated colour temperature (Robertson, McCamy, Hernandez-Andres), the Planckian locus
// (Kim, Krystek) and the CIE daylight locus. Temperatures in kelvin.
#pragma once

#include "LWChromaticity.h"
#include "LWColorRecords.h"

enum LWCCTMethod : int { LWCCTMcCamy = 0, LWCCTHernandezAndres = 1, LWCCTRobertsonMethod = 2 };

// Robertson's method on the 31 isotemperature lines; 0 when the colour is black, not finite or
// beyond the table.
double LWCCTRobertson(ColorRecord xyz);
// 1666.7 <= T < 1e6.
bool LWIsCCTInRange(double T);
// Method 0 McCamy's cubic, 2 Robertson, any other the exponential fit of Hernandez-Andres, Romero and Lee.
double LWCCTFromxy(int method, double x, double y);

// Kim et al.'s cubic spline of the Planckian locus; (0, 0) outside 1667..25000 K.
LWxy LWPlanckianxyKim(double T);
// Krystek's rational approximation of the Planckian locus in CIE 1960 (u, v).
LWuv LWPlanckianUVKrystek(double T);
// The CIE daylight locus; (0, 0) outside 4000..25000 K (after the second-radiation-constant correction).
LWxy LWDaylightxyFromCCT(double T);
