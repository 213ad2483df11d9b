// The ten-segment curve slider's values, without widgets: eleven ordered thumbs, the locked ones
// walls for the others, and the constrained move that re-spaces the free thumbs between walls.
#include "LWTenSegmentSliderModel.h"

#include "LWColorMath.h"

#include <cmath>
#include <cstdio>
#include <vector>

LWTenSegmentSliderModel::LWTenSegmentSliderModel() {
  for (int i = 0; i < kThumbCount; ++i) {
    LWSliderThumb& t = thumbs_[size_t(i)];
    t.doubleValue = i / 10.0;
    // The links point into this object's own array, so a memberwise copy would leave them aimed at
    // the source's thumbs.
    t.prev = i > 0 ? &thumbs_[size_t(i) - 1] : nullptr;
    t.next = i < kThumbCount - 1 ? &thumbs_[size_t(i) + 1] : nullptr;
  }
}

LWTenSegmentSliderModel::Curve LWTenSegmentSliderModel::defaultValues() {
  Curve c{};
  for (int i = 0; i < kThumbCount; ++i) c[size_t(i)] = i / 10.0;
  return c;
}

LWTenSegmentSliderModel::Curve LWTenSegmentSliderModel::values() const {
  Curve c{};
  for (int i = 0; i < kThumbCount; ++i) c[size_t(i)] = thumbs_[size_t(i)].doubleValue;
  return c;
}

void LWTenSegmentSliderModel::takeValues(const Curve& curve) {
  for (int i = 0; i < kThumbCount; ++i)
    if (std::isfinite(curve[size_t(i)])) thumbs_[size_t(i)].doubleValue = curve[size_t(i)];
}

void LWTenSegmentSliderModel::takeValuesUnlockingChanged(const Curve& curve) {
  // The comparison has to run before the curve is taken, since afterwards nothing would differ. A
  // NaN entry unlocks its thumb even though that thumb keeps its value.
  for (int i = 0; i < kThumbCount; ++i)
    if (!(thumbs_[size_t(i)].doubleValue == curve[size_t(i)])) thumbs_[size_t(i)].locked = false;
  takeValues(curve);
}

int LWTenSegmentSliderModel::indexOfThumb(const LWSliderThumb* t) const {
  for (int i = 0; i < kThumbCount; ++i)
    if (&thumbs_[size_t(i)] == t) return i;
  return -1;
}

void LWTenSegmentSliderModel::unlockAll() {
  for (LWSliderThumb& t : thumbs_) t.locked = false;
}

// Each walk outward from the moved thumb stops at the first locked one, so thumbs beyond a wall
// keep their values. The moved thumb's own lock is not checked.
void LWTenSegmentSliderModel::takeValue(double v, int index) {
  if (index < 0 || index >= kThumbCount || !std::isfinite(v)) return;
  LWSliderThumb* moved = &thumbs_[size_t(index)];
  std::vector<LWSliderThumb*> above, below;
  const LWSliderThumb* upperWall = nullptr;
  for (LWSliderThumb* t = moved->next; t; t = t->next) {
    if (t->locked) {
      upperWall = t;
      break;
    }
    above.push_back(t);
  }
  const LWSliderThumb* lowerWall = nullptr;
  for (LWSliderThumb* t = moved->prev; t; t = t->prev) {
    if (t->locked) {
      lowerWall = t;
      break;
    }
    below.push_back(t);
  }
  const double old = moved->doubleValue;
  const double L = lowerWall ? lowerWall->doubleValue : min_;
  const double U = upperWall ? upperWall->doubleValue : max_;
  // Thumb 5 with no locks has five free thumbs below it and stops 500 units above the minimum;
  // thumb 0 has none and can reach it. The gap leaves squeezed thumbs a span to be stretched from
  // again.
  const double lowLimit = LWStepUpULPs(L, 100.0 * double(below.size()));
  const double highLimit = LWStepDownULPs(U, 100.0 * double(above.size()));
  const double value = lowLimit > v ? lowLimit : std::min(v, highLimit);
  moved->doubleValue = value;
  // The old value is one end of the source range, so it is saved before the move. With thumb 8
  // locked at 0.8, moving thumb 5 from 0.5 to 0.6 takes thumb 6 from 0.6 to about 0.667 and thumb
  // 4 from 0.4 to 0.48.
  for (LWSliderThumb* t : above) t->doubleValue = LWMapRange(t->doubleValue, old, U, value, U);
  for (LWSliderThumb* t : below) t->doubleValue = LWMapRange(t->doubleValue, L, old, L, value);
}

// One upward pass, ignoring locks: the lower bound is the neighbour already adjusted, the upper
// bound the next thumb's old value. Thumbs 0 and 1 at 0.5 and 0.2 both become 0.2 when the rest
// lie higher.
void LWTenSegmentSliderModel::sequenceValues() {
  for (int i = 0; i < kThumbCount; ++i) {
    LWSliderThumb& t = thumbs_[size_t(i)];
    const double lo = t.prev ? t.prev->doubleValue : min_;
    const double hi = t.next ? t.next->doubleValue : max_;
    t.doubleValue = lo > t.doubleValue ? lo : std::min(hi, t.doubleValue);
  }
}

void LWTenSegmentSliderModel::setMinValue(double v) {
  if (!std::isfinite(v)) return;
  min_ = v;
  // A minimum above the maximum drags it along: 2 on a range of 0 to 1 gives 2 to 2.
  if (max_ < v) max_ = v;
  sequenceValues();
}

void LWTenSegmentSliderModel::setMaxValue(double v) {
  if (!std::isfinite(v)) return;
  max_ = v;
  if (min_ > v) min_ = v;
  sequenceValues();
}

void LWTenSegmentSliderModel::indicateValue(double v) {
  if (!std::isfinite(v)) return;
  indicated_ = min_ > v ? min_ : std::min(max_, v);
}

void LWTenSegmentSliderModel::logValues(const char* label) const {
  if (label) std::fprintf(stderr, "%s\n", label);
  // Sixty decimals make gaps of a few units in the last place visible.
  for (int i = 0; i < kThumbCount; ++i)
    std::fprintf(stderr, "Thumb %ld: %.60e locked: %d\n", long(i), thumbs_[size_t(i)].doubleValue,
                 int(thumbs_[size_t(i)].locked));
}
