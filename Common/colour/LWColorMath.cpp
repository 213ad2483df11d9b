// Fitting, snapping and stretching RGB triples into [0, 1]; the rest of the
// number library is inline in its header.
#include "LWColorMath.h"

void LWSnapRGBToUnitRange(double rgb[3]) {
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i];
    if (c >= 0.0 && c <= 1.0) continue;
    // Far outside (or NaN) cannot snap back; also keeps the float conversion in range.
    if (!(c > -1.0 && c < 2.0)) {
      rgb[0] = rgb[1] = rgb[2] = 0.0;
      return;
    }
    const float snapped = float(int32_t(float(c) * 65535.0f + 0.5f)) / 65535.0f;
    if (snapped < 0.0f || snapped > 1.0f) {
      rgb[0] = rgb[1] = rgb[2] = 0.0;
      return;
    }
    rgb[i] = snapped;
  }
}

void LWFitRGBIntoUnitRange(double rgb[3]) {
  const double lo = LWMin3(rgb[0], rgb[1], rgb[2]);
  const double hi = LWMax3(rgb[0], rgb[1], rgb[2]);
  if (lo >= 0.0 && hi <= 1.0) return;
  const double lo2 = lo < 0.0 ? lo : 0.0;
  const double hi2 = hi > 1.0 ? hi : 1.0;
  const double span = hi2 - lo2;
  for (int i = 0; i < 3; ++i) rgb[i] = std::isfinite(span) && span > 0.0 ? (rgb[i] - lo2) / span : 0.0;
}

void LWStretchRGBToUnitRange(double rgb[3]) {
  const double lo = LWMin3(rgb[0], rgb[1], rgb[2]);
  const double span = LWMax3(rgb[0], rgb[1], rgb[2]) - lo;
  for (int i = 0; i < 3; ++i) rgb[i] = span > 0.0 && std::isfinite(span) ? (rgb[i] - lo) / span : 0.0;
}
