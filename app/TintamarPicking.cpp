// Picks over the view controller's range settings.
// Picks widen, narrow or move the selected hues, set the target hue, and fill the read-out.
#include "TintamarPicking.h"

#include "BitmapImageRep+PixelAccess.h"
#include "HuePicking.h"
#include "LWColorMath.h"
#include "PixelReadout.h"
#include "RangeValues.h"
#include "TintamarVC.h"

#include <cmath>

namespace {
// Rounds the point down to a whole pixel: 12.7 becomes 12. Negative and non-finite coordinates
// become 0. The gamma passed on is the reciprocal of the display gamma, so 2.0 gives 0.5.
EverythingColor pixelAt(const TintamarVC& vc, const BitmapImageRep& image, QPointF p) {
  const double x = std::isfinite(p.x()) && p.x() > 0 ? std::floor(p.x()) : 0;
  const double y = std::isfinite(p.y()) && p.y() > 0 ? std::floor(p.y()) : 0;
  return colorsForPixelAtX(image, int64_t(x), int64_t(y), 1.0 / vc.displayGamma());
}

// Moving all five values by the same amount keeps the widths and the order. Nothing is wrapped
// here, so values may leave 0 to 1.
void shiftRange(RangeValues& r, double d) {
  r.upperFalloff += d;
  r.upper += d;
  r.middle += d;
  r.lower += d;
  r.lowerFalloff += d;
}

// Moves one edge of the selection, with its falloff, so the falloff keeps its width. The edges are
// wrapped only for the comparison, and the difference is added to the stored values: a lower edge
// of 1.1 compares as 0.1, and a move to 0.05 stores 1.05. With no move to make, the settings stay
// untouched.
void moveEdge(TintamarVC& vc, double hue, bool widen) {
  RangeValues r = rangeFromDictionary(vc.sourceHueValues());
  const double lo = LWWrapIntoRange(r.lower, 0, 1), up = LWWrapIntoRange(r.upper, 0, 1);
  const auto move = nearerEdgeMove(lo, up, 1.0, hue, widen);
  if (!move) return;
  if (move->edge == HueEdge::Lower) {
    const double d = move->value - lo;
    r.lower += d;
    r.lowerFalloff += d;
  } else {
    const double d = move->value - up;
    r.upper += d;
    r.upperFalloff += d;
  }
  r.middle = (r.lower + r.upper) * 0.5;
  vc.setSourceHueValues(dictionaryFromRange(r));
}
}  // namespace

double pickedHue(const TintamarVC& vc, const BitmapImageRep& image, QPointF point) {
  return normalizedHueForColorModel(pixelAt(vc, image, point), vc.colorSpaceModel());
}

// Measures from the midpoint of the two edges, not from the stored middle, and sets the stored
// middle to the new midpoint at the end.
void setSelectionHueMiddle(TintamarVC& vc, double hue) {
  RangeValues r = rangeFromDictionary(vc.sourceHueValues());
  const double middle = (r.lower + r.upper) * 0.5;
  double d = LWSignedHueDelta(middle, hue, 1.0);
  // Keep the middle within one turn of the start, however many picks go round.
  const double m = middle + d;
  // From a middle of 0.9 to a hue of 0.1 the short way is +0.2, which would give 1.1; taking off a
  // turn makes d -0.8 and the middle 0.1. Results from -0.5 up to just below 1 are kept as they
  // are.
  if (m >= 1.0) d -= 1.0;
  if (m < -0.5) d += 1.0;
  shiftRange(r, d);
  r.middle = (r.lower + r.upper) * 0.5;
  vc.setSourceHueValues(dictionaryFromRange(r));
}

void setSelectionHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point) {
  setSelectionHueMiddle(vc, pickedHue(vc, image, point));
}

void addSelectionHue(TintamarVC& vc, double hue) { moveEdge(vc, hue, true); }
void subtractSelectionHue(TintamarVC& vc, double hue) { moveEdge(vc, hue, false); }

void addSelectionHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point) {
  addSelectionHue(vc, pickedHue(vc, image, point));
}

void subtractSelectionHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point) {
  subtractSelectionHue(vc, pickedHue(vc, image, point));
}

void setTargetHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point) {
  // As the target ring takes it: wrapped into one turn, so a red of hue 1.0 is stored as 0.
  vc.setTargetHue(LWWrapIntoRange(pickedHue(vc, image, point), 0.0, 1.0));
}

// The hover is stored first because refreshHoverReadout reads it from the controller. Whether the
// pointer is over the source is decided by comparing addresses, so a copy of the source would
// count as the result.
void showReadoutForPick(TintamarVC& vc, const BitmapImageRep* image, QPointF point) {
  if (image) vc.setHover(TintamarVC::Hover{image == vc.sourceRep().get(), point});
  else vc.setHover(std::nullopt);
  refreshHoverReadout(vc);
}

// Starts from the resting read-out and no indicators, so a missing hover or source clears the
// display.
void refreshHoverReadout(TintamarVC& vc) {
  const auto& hover = vc.hover();
  const auto source = vc.sourceRep();
  PixelReadout r = restingPixelReadout();
  std::optional<HoverIndicators> indicators;
  if (hover && source) {
    const QPointF p = hover->point;
    const EverythingColor s = pixelAt(vc, *source, p);
    const auto destination = vc.destinationRep();
    // The same point is read in both images, since the indicators need both colours while the
    // read-out shows only the hovered one. Before there is a result, a default colour stands in
    // for it.
    const EverythingColor d = destination ? pixelAt(vc, *destination, p) : EverythingColor{};
    const double x = std::isfinite(p.x()) && p.x() > 0 ? std::floor(p.x()) : 0;
    const double y = std::isfinite(p.y()) && p.y() > 0 ? std::floor(p.y()) : 0;
    const auto* gamut = vc.colorGamut().get();
    r = pixelReadout(int64_t(x), int64_t(y), hover->overSource ? s : d, vc.colorSpaceModel(), gamut);
    indicators = hoverIndicators(s, d, vc.colorSpaceModel(), gamut, vc.displayGamma());
  }
  vc.setPixelPropertiesHeader(r.header);
  vc.setPixelPropertiesColumn1(r.column1);
  vc.setPixelPropertiesColumn2(r.column2);
  vc.setPixelPropertiesColumn3(r.column3);
  vc.setHoverIndicators(indicators);
}
