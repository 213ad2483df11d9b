// Normalisation and sanity of the hue-shift record: units, unwrapped hue bounds,
// ordered saturation and brightness bounds.
#include "HueShiftParameters.h"

#include <cmath>
#include <limits>

#include "LWColorMath.h"

namespace {

bool isLChModel(const HueShiftParameters* p) { return LWIsLChModel(LWHueShiftModel(*p)); }

// Each test once, in this order, so a range crossing 0 becomes an increasing run.
void unwrapHueBounds(HueShiftParameters* p, double period) {
  // Each bound moves up by at most one period, compared with the bound before it as already moved.
  // With period 1, the run 0.9, 0.95, 0.05, 0.1 passes the first test, then becomes 0.9, 0.95,
  // 1.05, 1.1.
  if (p->hueLowerFalloff > p->hueLower) p->hueLower += period;
  if (p->hueLower > p->hueUpper) p->hueUpper += period;
  if (p->hueUpper > p->hueUpperFalloff) p->hueUpperFalloff += period;
}

void orderBounds(double* lowerFalloff, double* lower, double* upper, double* upperFalloff) {
  // The lower falloff is the anchor and never changes; a bound below its predecessor is raised to
  // it. So 0.5, 0.3, 0.4, 0.2 ends as 0.5 four times, an empty range rather than a reversed one.
  if (*lowerFalloff > *lower) *lower = *lowerFalloff;
  if (*lower > *upper) *upper = *lower;
  if (*upper > *upperFalloff) *upperFalloff = *upper;
}

}  // namespace

double LWHueShiftHuePeriod(const HueShiftParameters* p) { return isLChModel(p) ? kLWTwoPi : 1.0; }

void LWNormalizeHueShiftParameters(HueShiftParameters* p) {
  // Ordering the bounds could turn an infinite one finite; such a record must stay unusable.
  if (!LWHueShiftParametersAreUsable(p)) {
    // One NaN is enough to make LWHueShiftParametersAreUsable fail from now on, whatever made it
    // fail here, a gamma of 0 included.
    p->hueLower = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  // Units change before the hues are unwrapped, because the period added there is 2 pi for these
  // models. A second call would scale again: brightness 0.5 becomes 50, then 5000.
  if (isLChModel(p)) {
    p->targetHue = LWTurnsToRadians(p->targetHue);
    p->hueUpper = LWTurnsToRadians(p->hueUpper);
    p->hueLower = LWTurnsToRadians(p->hueLower);
    p->hueUpperFalloff = LWTurnsToRadians(p->hueUpperFalloff);
    p->hueLowerFalloff = LWTurnsToRadians(p->hueLowerFalloff);
    p->briUpperFalloff *= 100.0;
    p->briUpper *= 100.0;
    p->briLower *= 100.0;
    p->briLowerFalloff *= 100.0;
  }
  unwrapHueBounds(p, LWHueShiftHuePeriod(p));
  orderBounds(&p->satLowerFalloff, &p->satLower, &p->satUpper, &p->satUpperFalloff);
  orderBounds(&p->briLowerFalloff, &p->briLower, &p->briUpper, &p->briUpperFalloff);
}

bool LWHueShiftParametersAreUsable(const HueShiftParameters* p) {
  const double values[] = {p->imageGamma, p->targetHue, p->targetSatModifier, p->targetBriModifier,
                           p->lightnessFactor, p->hueUpper, p->hueLower, p->hueUpperFalloff,
                           p->hueLowerFalloff, p->satUpperFalloff, p->satUpper, p->satLower,
                           p->satLowerFalloff, p->briUpperFalloff, p->briUpper, p->briLower,
                           p->briLowerFalloff};
  bool finite = true;
  // The isfinite tests come first so that NaN and infinity are caught in every field listed; the
  // sign matters only for the gamma.
  for (double v : values) finite &= std::isfinite(v);
  for (double v : p->brightnessCurve) finite &= std::isfinite(v);
  return finite && p->imageGamma > 0.0;
}

void LWSetHueShiftColorTable(HueShiftParameters* p, const LChColorTable& table, const BitmapImageRep& rep,
                             double gamma) {
  p->colorTable = table;
  p->colorTablePixelsWide = rep.pixelsWide();
  p->colorTablePixelsHigh = rep.pixelsHigh();
  p->colorTableBytesPerRow = rep.bytesPerRow();
  p->colorTableBytesPerPixel = rep.bitsPerPixel() / 8;
  p->colorTableImageGamma = gamma;
}
