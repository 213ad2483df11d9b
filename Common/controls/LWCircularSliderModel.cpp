// The value half of the range slider, without Qt: a middle value with bounds and falloffs stored
// as offsets, and every rule by which setters wrap, clamp, collapse and centre them.
#include "LWCircularSliderModel.h"

#include "LWColorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool isFiniteValue(double v) { return std::isfinite(v); }
// One NaN or infinite entry disqualifies the whole set, so takeValues never applies part of it.
bool isFiniteValue(const CircularSliderValues& v) {
  return isFiniteValue(v.upperFalloff) && isFiniteValue(v.upper) && isFiniteValue(v.middle) && isFiniteValue(v.lower) && isFiniteValue(v.lowerFalloff);
}
// At most room, never below 0 (a negative room gives 0).
double limited(double v, double room) { return std::max(0.0, std::min(v, room)); }

}  // namespace

CircularSliderModel::CircularSliderModel(bool ring) : wraps_(ring), circular_(ring) {
  const double W = max_ - min_;
  if (ring) {
    // With a turn counted as 1, 1/36 is 10 degrees: a band of 20 degrees with 10 degrees of
    // falloff on each side, the same as takeSpreadInDegrees(20).
    offsets_ = {1.0 / 36.0, 1.0 / 36.0, min_, 1.0 / 36.0, 1.0 / 36.0};
  } else {
    // On a bar the bounds start at the two ends of the range and the middle halfway. The upper
    // offset is the remainder, so both together span W.
    offsets_.lowerOffset = W * 0.5;
    offsets_.middleValue = min_ + offsets_.lowerOffset;
    offsets_.upperOffset = W - offsets_.lowerOffset;
  }
  defaultValue_ = offsets_.middleValue;
}

// The test is made both ways so that tall and wide frames are treated alike: 120 by 100 is a ring,
// 130 by 100 is a bar. A size of 0 by 0 also passes as a ring.
bool CircularSliderModel::isRingShape(double width, double height) {
  return width <= 1.2 * height && height <= 1.2 * width;
}

// Works on a period of 1, whatever range an instance has. Lower 0.8 and upper 0.4 cross the seam:
// upper is lifted to 1.4, the midpoint is 1.1, and the result wraps to 0.1. Non-finite input gives
// 0.
double CircularSliderModel::middleForLowerUpper(double lower, double upper) {
  if (!isFiniteValue(lower) || !isFiniteValue(upper)) return 0.0;
  if (lower <= upper) return (upper + lower) / 2.0;
  // Going up from lower to upper: upper lifted by whole turns to lie at or above lower.
  const double m = upper + std::ceil(lower - upper);
  return LWWrapIntoRange((m + lower) / 2.0, 0.0, 1.0);
}

double CircularSliderModel::wrapped(double v) const { return LWWrapIntoRange(v, min_, max_); }
// Needs min_ <= max_, which setMinValue and setMaxValue maintain.
double CircularSliderModel::clamped(double v) const { return min_ > v ? min_ : std::min(max_, v); }

// Bounds are not stored as positions but worked out from the middle on each read. On a wrapping 0
// to 1 range, middle 0.95 with offset 0.1 reads as 0.05; without wrapping it reads as 1.
double CircularSliderModel::upperValue() const {
  return wrappedOrClamped(offsets_.middleValue + offsets_.upperOffset);
}
double CircularSliderModel::lowerValue() const {
  return wrappedOrClamped(offsets_.middleValue - offsets_.lowerOffset);
}
// A falloff offset counts from its bound, not from the middle, so a falloff follows when its bound
// moves.
double CircularSliderModel::upperFalloffValue() const {
  return wrappedOrClamped((offsets_.middleValue + offsets_.upperOffset) + offsets_.upperFalloffOffset);
}
double CircularSliderModel::lowerFalloffValue() const {
  return wrappedOrClamped((offsets_.middleValue - offsets_.lowerOffset) - offsets_.lowerFalloffOffset);
}

double CircularSliderModel::valueForControlPart(int part) const {
  switch (part) {
    case kSliderPartMiddle: return middleValue();
    case kSliderPartLower: return lowerValue();
    case kSliderPartUpper: return upperValue();
    case kSliderPartLowerFalloff: return lowerFalloffValue();
    case kSliderPartUpperFalloff: return upperFalloffValue();
    // The slot and the value indicator have no value here; the indicator's position comes from
    // indicatedValue().
    default: return 0.0;
  }
}

// On a wrapping range max_ and min_ are the same position, so the usable top lies a hair below
// max_.
double CircularSliderModel::maxAllowableValue() const { return wraps_ ? LWStepDownULPs(max_, 100) : max_; }

// --- Offset arithmetic -----------------------------------------------------------------

CircularSliderValues CircularSliderModel::valuesFromOffsets(const CircularSliderOffsets& o) {
  // Plain sums, neither wrapped nor clamped, unlike the single getters: middle 0.95 with upper
  // offset 0.1 gives 1.05 here.
  CircularSliderValues v;
  v.middle = o.middleValue;
  v.upper = o.middleValue + o.upperOffset;
  v.upperFalloff = v.upper + o.upperFalloffOffset;
  v.lower = o.middleValue - o.lowerOffset;
  v.lowerFalloff = v.lower - o.lowerFalloffOffset;
  return v;
}

// Turns five positions into a middle and four distances. Distances of hidden thumbs are not taken
// from the input. The middle passed in may not survive, because the last step centres it between
// the bounds.
CircularSliderOffsets CircularSliderModel::offsetsFromValues(const CircularSliderValues& v) const {
  CircularSliderOffsets o;
  const double W = wrapDistance();
  if (wraps_) {
    o.middleValue = wrapped(v.middle);
    if (showsBounds_) {
      // The distance is measured going up from the first value to the second, so it works across
      // the seam: middle 0.9 and upper 0.1 on a 0 to 1 range give 0.2.
      o.upperOffset = LWOffsetInPeriod(o.middleValue, v.upper, W);
      o.lowerOffset = LWOffsetInPeriod(v.lower, o.middleValue, W);
    }
    if (showsFalloffs_) {
      o.upperFalloffOffset = LWOffsetInPeriod(v.upper, v.upperFalloff, W);
      o.lowerFalloffOffset = LWOffsetInPeriod(v.lowerFalloff, v.lower, W);
    }
  } else {
    o.middleValue = clamped(v.middle);
    if (showsBounds_) {
      // A bound on the wrong side of the middle collapses onto it instead of swapping sides.
      o.upperOffset = v.upper < v.middle ? 0.0 : std::min(max_ - v.middle, v.upper - v.middle);
      o.lowerOffset = v.lower > v.middle ? 0.0 : std::min(v.middle - min_, v.middle - v.lower);
    }
    if (showsFalloffs_) {
      o.upperFalloffOffset = v.upperFalloff < v.upper ? 0.0 : std::min(max_ - v.upper, v.upperFalloff - v.upper);
      o.lowerFalloffOffset = v.lowerFalloff > v.lower ? 0.0 : std::min(v.lower - min_, v.lower - v.lowerFalloff);
    }
    // The distances above use the middle as given, not the clamped one, so they can be negative:
    // on a 0 to 1 range, middle 1.2 and upper 1.5 give -0.2, which becomes 0 here.
    o.upperOffset = std::max(0.0, o.upperOffset);
    o.lowerOffset = std::max(0.0, o.lowerOffset);
    o.upperFalloffOffset = std::max(0.0, o.upperFalloffOffset);
    o.lowerFalloffOffset = std::max(0.0, o.lowerFalloffOffset);
  }
  return offsetsWithMiddleValueCenteredWithinOffsets(o);
}

// Keeps both bounds where they are and moves the middle halfway between them. With middle 0.3,
// lower offset 0.1 and upper offset 0.5, each offset becomes 0.3 and the middle 0.5, so the bounds
// stay at 0.2 and 0.8.
CircularSliderOffsets CircularSliderModel::offsetsWithMiddleValueCenteredWithinOffsets(
    const CircularSliderOffsets& o) const {
  CircularSliderOffsets r = o;
  const double c = (o.upperOffset + o.lowerOffset) / 2.0;
  r.middleValue = o.middleValue + c - o.lowerOffset;
  if (wraps_) r.middleValue = wrapped(r.middleValue);
  r.upperOffset = r.lowerOffset = c;
  // Hidden thumbs must hold zero offsets, or they would still take up room in the totals.
  if (!showsBounds_) r.upperOffset = r.lowerOffset = 0.0;
  if (!showsFalloffs_) r.upperFalloffOffset = r.lowerFalloffOffset = 0.0;
  return r;
}

// Keeps the middle, once it is in range, and shortens the offsets until they fit. Unlike
// collapsedOffsetsFromOffsets it does not centre the middle again.
CircularSliderOffsets CircularSliderModel::clampedOffsets(const CircularSliderOffsets& o) const {
  CircularSliderOffsets r = o;
  r.middleValue = wrappedOrClamped(o.middleValue);
  if (!showsFalloffs_) r.upperFalloffOffset = r.lowerFalloffOffset = 0.0;
  if (!showsBounds_) {
    r.upperOffset = r.lowerOffset = r.upperFalloffOffset = r.lowerFalloffOffset = 0.0;
    return r;
  }
  if (wraps_) {
    const double T = maxAllowableTotalOffsets();
    // Each bound is limited without regard to the falloff on its own side, so a bound can take
    // that falloff's room; the falloffs are cut afterwards.
    r.upperOffset = limited(r.upperOffset, T - r.lowerOffset - r.lowerFalloffOffset);
    r.lowerOffset = limited(r.lowerOffset, T - r.upperOffset - r.upperFalloffOffset);
    if (showsFalloffs_) {
      // The falloff limited first gives way. With T taken as 1, upper 0.5, lower 0.2 and both
      // falloffs 0.2, the total is 1.1: when the upper thumb is tracked, the upper falloff drops
      // to 0.1 and the lower one keeps 0.2.
      if (trackedPart_ == kSliderPartUpper) {
        r.upperFalloffOffset = limited(r.upperFalloffOffset, T - r.upperOffset - r.lowerOffset - r.lowerFalloffOffset);
        r.lowerFalloffOffset = limited(r.lowerFalloffOffset, T - r.upperFalloffOffset - r.upperOffset - r.lowerOffset);
      } else {
        r.lowerFalloffOffset = limited(r.lowerFalloffOffset, T - r.upperFalloffOffset - r.upperOffset - r.lowerOffset);
        r.upperFalloffOffset = limited(r.upperFalloffOffset, T - r.upperOffset - r.lowerOffset - r.lowerFalloffOffset);
      }
    }
  } else {
    const double m = r.middleValue;
    // Without wrapping each side has its own room up to the end of the range. The bound is served
    // first and the falloff gets the rest: middle 0.7 and upper offset 0.2 leave a falloff at most
    // 0.1 below a maximum of 1.
    r.upperOffset = limited(r.upperOffset, max_ - m);
    r.lowerOffset = limited(r.lowerOffset, m - min_);
    if (showsFalloffs_) {
      r.upperFalloffOffset = limited(r.upperFalloffOffset, max_ - m - r.upperOffset);
      r.lowerFalloffOffset = limited(r.lowerFalloffOffset, m - min_ - r.lowerOffset);
    }
  }
  return r;
}

// Reduces the four offsets until their sum is at most T, then centres the middle. Method 2 takes
// the excess from the upper side first, method 1 from the lower side first, and method 0 shrinks
// all four in proportion; another number leaves the sum as it is.
CircularSliderOffsets CircularSliderModel::collapsedOffsetsFromOffsets(const CircularSliderOffsets& o,
                                                                       int method) const {
  CircularSliderOffsets r = o;
  const double T = maxAllowableTotalOffsets();
  double* all[4] = {&r.upperFalloffOffset, &r.upperOffset, &r.lowerOffset, &r.lowerFalloffOffset};
  // The inner max keeps the upper limit from falling below 0, since std::clamp is undefined when
  // its limits are reversed.
  for (double* p : all) *p = std::clamp(*p, 0.0, std::max(0.0, T));
  const auto sum = [&] { return r.upperFalloffOffset + r.lowerFalloffOffset + r.lowerOffset + r.upperOffset; };
  const double S = sum();
  if (S > T) {
    double* order[4] = {};
    if (method == 2) {
      double* m2[4] = {&r.upperFalloffOffset, &r.upperOffset, &r.lowerFalloffOffset, &r.lowerOffset};
      std::copy(m2, m2 + 4, order);
    } else if (method == 1) {
      double* m1[4] = {&r.lowerFalloffOffset, &r.lowerOffset, &r.upperFalloffOffset, &r.upperOffset};
      std::copy(m1, m1 + 4, order);
    }
    if (method == 1 || method == 2) {
      // The sum is taken afresh for each offset, so the next one only pays what is left. With T
      // taken as 1, falloffs of 0.1 and bounds of 0.5, method 2 clears the upper falloff and then
      // cuts the upper bound to 0.4.
      for (double* p : order) {
        const double excess = sum() - T;
        if (!(excess > 0.0)) break;
        *p = std::max(0.0, *p - excess);
      }
    } else if (method == 0) {
      // S must be the sum from before the loop; a sum taken again inside it would change as the
      // offsets shrink.
      for (double* p : all) *p = *p / S * T;
    }
  }
  return offsetsWithMiddleValueCenteredWithinOffsets(r);
}

// Trims only the upper falloff, to the room its neighbours leave. takeUpperValue calls it when the
// mouse is up; during a press the offset is kept, so the falloff regains its distance if the bound
// is dragged back.
void CircularSliderModel::clampUpperFalloffOffset() {
  CircularSliderOffsets& o = offsets_;
  const double room = wraps_ ? maxAllowableTotalOffsets() - o.upperOffset - o.lowerOffset - o.lowerFalloffOffset
                             : max_ - o.middleValue - o.upperOffset;
  o.upperFalloffOffset = showsBounds_ && showsFalloffs_ ? std::clamp(o.upperFalloffOffset, 0.0, std::max(0.0, room)) : 0.0;
}

void CircularSliderModel::clampLowerFalloffOffset() {
  CircularSliderOffsets& o = offsets_;
  // When wrapping, all four offsets share one total; otherwise only the stretch from min_ to the
  // lower bound counts.
  const double room = wraps_ ? maxAllowableTotalOffsets() - o.upperFalloffOffset - o.upperOffset - o.lowerOffset
                             : o.middleValue - min_ - o.lowerOffset;
  o.lowerFalloffOffset = showsBounds_ && showsFalloffs_ ? std::clamp(o.lowerFalloffOffset, 0.0, std::max(0.0, room)) : 0.0;
}

// Sixty decimals show differences of a few units in the last place, such as the gap left by
// maxAllowableValue(). The label is printed as given, without a line break, and may be null.
void CircularSliderModel::logOffsets(const char* label) const {
  if (label) std::fprintf(stderr, "%s", label);
  std::fprintf(stderr, "offsets_.upperFalloffOffset: %.60e\n", offsets_.upperFalloffOffset);
  std::fprintf(stderr, "offsets_.upperOffset:        %.60e\n", offsets_.upperOffset);
  std::fprintf(stderr, "offsets_.middleValue:        %.60e\n", offsets_.middleValue);
  std::fprintf(stderr, "offsets_.lowerOffset:        %.60e\n", offsets_.lowerOffset);
  std::fprintf(stderr, "offsets_.lowerFalloffOffset: %.60e\n", offsets_.lowerFalloffOffset);
}

// --- Take forms ----------------------------------------------------------------------------

void CircularSliderModel::takeValues(const CircularSliderValues& v) {
  // Non-finite input leaves the state untouched here and in the other take methods, so NaN cannot
  // spread through the offsets.
  if (!isFiniteValue(v)) return;
  offsets_ = offsetsFromValues(v);
}

void CircularSliderModel::takeMiddleValue(double v) {
  if (!isFiniteValue(v)) return;
  if (wraps_) {
    // Only the middle moves. The bounds and falloffs are stored relative to it, so the whole band
    // turns with it.
    offsets_.middleValue = LWWrapIntoRange(v, min_, maxAllowableValue());
    return;
  }
  // On a bar the middle stops where a bound would leave the range: with offsets of 0.2 on a 0 to 1
  // range, 0.95 becomes 0.8.
  const double low = min_ + offsets_.lowerOffset;
  offsets_.middleValue = low > v ? low : std::min(max_ - offsets_.upperOffset, v);
  // Falloffs pushed beyond the end are trimmed only when the mouse is up. During a press they keep
  // their length and come back when the middle returns.
  if (!mouseIsDown_) offsets_ = clampedOffsets(offsets_);
}

// Holds the lower bound still, makes the band reach from there to v and puts the middle in its
// centre. A v below the lower bound gives a band of width 0, not a swapped one.
void CircularSliderModel::takeUpperValue(double v) {
  if (!isFiniteValue(v)) return;
  if (!showsBounds_) {
    offsets_.upperOffset = offsets_.lowerOffset = 0.0;
    return;
  }
  const double lower = lowerValue();
  double lowerBase, room;
  if (wraps_) {
    const double W = wrapDistance();
    // The lower bound is placed just below r, so v can run on across the seam. With lower 0.9, r =
    // 0.1 and v = 0.2 on a 0 to 1 range, lowerBase is -0.1, the width 0.3 and the middle 0.05.
    const double r = mouseIsDown_ ? mouseDownValue_ : upperValue();
    // Into (r - W, r]: a lower bound on r itself is a band of width 0, not of a whole turn.
    lowerBase = r - LWOffsetInPeriod(lower, r, W);
    // Only the opposite falloff is reserved; the upper one may be pushed out by the bound and is
    // trimmed later.
    room = maxAllowableTotalOffsets() - offsets_.lowerFalloffOffset;
  } else {
    lowerBase = lower;
    room = max_ - lower;
  }
  const double width = limited(v - lowerBase, room);
  offsets_.upperOffset = width * 0.5;
  // Taking the remainder instead of a second half keeps the two offsets adding up to the width.
  offsets_.lowerOffset = width - offsets_.upperOffset;
  offsets_.middleValue = wrappedOrClamped(lowerBase + offsets_.lowerOffset);
  if (!mouseIsDown_) clampUpperFalloffOffset();
}

// The mirror image of takeUpperValue: the upper bound stays, and the band reaches down to v.
void CircularSliderModel::takeLowerValue(double v) {
  if (!isFiniteValue(v)) return;
  if (!showsBounds_) {
    offsets_.upperOffset = offsets_.lowerOffset = 0.0;
    return;
  }
  const double upper = upperValue();
  double upperBase, room;
  if (wraps_) {
    const double W = wrapDistance();
    const double r = mouseIsDown_ ? mouseDownValue_ : lowerValue();
    // Places the upper bound at or above r. With upper 0.1, r = 0.9 and v = 0.8 on a 0 to 1 range,
    // upperBase is 1.1, the width 0.3 and the middle 0.95.
    upperBase = r + LWOffsetInPeriod(r, upper, W);
    room = maxAllowableTotalOffsets() - offsets_.upperFalloffOffset;
  } else {
    upperBase = upper;
    room = upper - min_;
  }
  const double width = limited(upperBase - v, room);
  offsets_.lowerOffset = width * 0.5;
  offsets_.upperOffset = width - offsets_.lowerOffset;
  offsets_.middleValue = wrappedOrClamped(upperBase - offsets_.upperOffset);
  if (!mouseIsDown_) clampLowerFalloffOffset();
}

// Changes the upper falloff alone; its room is what the other three offsets leave of the total.
void CircularSliderModel::takeUpperFalloffValue(double v) {
  if (!isFiniteValue(v)) return;
  if (!showsBounds_ || !showsFalloffs_) {
    offsets_.upperFalloffOffset = offsets_.lowerFalloffOffset = 0.0;
    return;
  }
  const double upper = upperValue();
  const double W = wrapDistance();
  double d;
  if (wraps_ && mouseIsDown_) {
    // Into (r - W, r]: a falloff lying on its bound starts from 0, not from a whole turn.
    const double r = mouseDownValue_;
    // A signed distance lets a drag back past the bound stop at 0. With upper 0.3, r = 0.4 and v =
    // 0.25 this gives -0.05, hence 0, where the periodic distance below would give 0.95.
    d = v - (r - LWOffsetInPeriod(upper, r, W));
  } else if (wraps_) {
    d = LWOffsetInPeriod(upper, v, W);
  } else {
    d = v - upper;
  }
  const CircularSliderOffsets& o = offsets_;
  offsets_.upperFalloffOffset =
      d < 0.0 ? 0.0 : limited(d, maxAllowableTotalOffsets() - (o.upperOffset + o.lowerOffset + o.lowerFalloffOffset));
}

void CircularSliderModel::takeLowerFalloffValue(double v) {
  if (!isFiniteValue(v)) return;
  if (!showsBounds_ || !showsFalloffs_) {
    offsets_.upperFalloffOffset = offsets_.lowerFalloffOffset = 0.0;
    return;
  }
  const double lower = lowerValue();
  const double W = wrapDistance();
  double d;
  if (wraps_ && mouseIsDown_) {
    const double r = mouseDownValue_;
    // The same unwrapping downwards: lower 0.7, r = 0.6 and v = 0.5 give 0.2, and a v above the
    // lower bound gives a negative distance, which becomes 0.
    d = (r + LWOffsetInPeriod(r, lower, W)) - v;
  } else if (wraps_) {
    d = LWOffsetInPeriod(v, lower, W);
  } else {
    d = lower - v;
  }
  const CircularSliderOffsets& o = offsets_;
  offsets_.lowerFalloffOffset =
      d < 0.0 ? 0.0 : limited(d, maxAllowableTotalOffsets() - (o.lowerOffset + o.upperOffset + o.upperFalloffOffset));
}

// --- Bounds and modes ----------------------------------------------------------------------

void CircularSliderModel::setMinValue(double v) {
  if (!isFiniteValue(v)) return;
  // A minimum above max_ is cut to max_, so the order of calls matters: to move a range from 0..1
  // to 2..3, set the maximum first, or the minimum stops at 1.
  min_ = std::min(max_, v);
  offsets_.middleValue = clamped(offsets_.middleValue);
  // The lower side gives way first, as that is the end that moved; setMaxValue does the reverse.
  offsets_ = collapsedOffsetsFromOffsets(offsets_, 1);
}

void CircularSliderModel::setMaxValue(double v) {
  if (!isFiniteValue(v)) return;
  // A maximum below min_ is raised to min_, so the range can shrink to nothing but never turn
  // over.
  max_ = std::max(min_, v);
  offsets_.middleValue = clamped(offsets_.middleValue);
  offsets_ = collapsedOffsetsFromOffsets(offsets_, 2);
}

void CircularSliderModel::setWrapsAround(bool on) {
  wraps_ = on;
  // Only switching on refits the offsets; switching off leaves them as they are.
  if (on) offsets_ = collapsedOffsetsFromOffsets(offsets_, 2);
}

void CircularSliderModel::setCircular(bool on) {
  circular_ = on;
  // A ring switches wrapping on, but leaving the ring does not switch it off; a bar that should
  // stop at its ends also needs setWrapsAround(false).
  if (on) setWrapsAround(true);
}

void CircularSliderModel::setShowsUpperLowerThumbs(bool on) {
  showsBounds_ = on;
  if (!on) {
    // Falloffs hang on the bounds, so they are hidden with them. Showing the bounds again restores
    // neither the falloffs nor the old offsets.
    setShowsUpperLowerFalloffThumbs(false);
    offsets_.upperOffset = offsets_.lowerOffset = 0.0;
  }
}

void CircularSliderModel::setShowsUpperLowerFalloffThumbs(bool on) {
  showsFalloffs_ = on;
  if (!on) offsets_.upperFalloffOffset = offsets_.lowerFalloffOffset = 0.0;
}

void CircularSliderModel::setDefaultValue(double v) {
  if (isFiniteValue(v)) defaultValue_ = v;
}

void CircularSliderModel::indicateValue(double v) {
  // The indicator is kept apart from the offsets, so it can move without touching the band.
  if (isFiniteValue(v)) indicated_ = wrappedOrClamped(v);
}

void CircularSliderModel::takeSpreadInDegrees(double degrees) {
  if (!isFiniteValue(degrees)) return;
  // Half the spread goes to each side of the middle, and each falloff gets the same: 20 degrees
  // gives offsets of 1/36 of a turn. The middle stays.
  const double s = degrees / 360.0 * 0.5;
  offsets_.upperOffset = offsets_.lowerOffset = showsBounds_ ? s : 0.0;
  offsets_.upperFalloffOffset = offsets_.lowerFalloffOffset = showsFalloffs_ ? s : 0.0;
}

double CircularSliderModel::spreadForTag(double tag) {
  // Written as a negation so that NaN also ends up at 1.
  if (!(tag >= 1.0)) return 1.0;
  // At 179 the four offsets of takeSpreadInDegrees add up to 358 degrees, just short of a full
  // turn.
  if (tag > 179.9) return 179.0;
  return tag;
}

void CircularSliderModel::takeResetValues() {
  if (wraps_) {
    // When wrapping, this step is the only difference from takeResetAllThumbs, which leaves the
    // middle where it is.
    takeMiddleValue(defaultValue_);
    takeSpreadInDegrees(20.0);
    return;
  }
  takeResetAllThumbs();
}

void CircularSliderModel::takeResetAllThumbs() {
  if (wraps_) {
    takeSpreadInDegrees(20.0);
    return;
  }
  // Without wrapping the middle returns to the default as well, and shown bounds go to the ends of
  // the range. That leaves the falloffs no room, so they become 0.
  offsets_.middleValue = defaultValue_;
  offsets_.upperOffset = showsBounds_ ? max_ - offsets_.middleValue : 0.0;
  offsets_.lowerOffset = showsBounds_ ? offsets_.middleValue - min_ : 0.0;
  offsets_.upperFalloffOffset = offsets_.lowerFalloffOffset = 0.0;
}
