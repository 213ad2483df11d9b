// The ten-segment curve slider's values, without widgets: eleven ordered thumbs, the locked ones
// walls for the others, and the constrained move that re-spaces the free thumbs between walls.
#pragma once

#include <QPainterPath>
#include <array>
#include <cstdint>

// One thumb of the curve slider, linked to its neighbours in index order.
struct LWSliderThumb {
  bool locked = false;
  QPainterPath path;  // kept for callers; the slider neither sets nor reads it
  double doubleValue = 0.0;
  LWSliderThumb* next = nullptr;
  LWSliderThumb* prev = nullptr;
};

class LWTenSegmentSliderModel {
 public:
  static constexpr int kThumbCount = 11;
  using Curve = std::array<double, kThumbCount>;

  LWTenSegmentSliderModel();
  LWTenSegmentSliderModel(const LWTenSegmentSliderModel&) = delete;
  LWTenSegmentSliderModel& operator=(const LWTenSegmentSliderModel&) = delete;

  // The identity: 0.0, 0.1, ... 1.0.
  static Curve defaultValues();

  Curve values() const;
  // Thumb i to curve[i], unchecked and unordered (a non-finite entry leaves its thumb as it was);
  // locks stay.
  void takeValues(const Curve& curve);
  // Unlocks every thumb whose value differs from the incoming one (unordered counts as
  // different), then takes the curve.
  void takeValuesUnlockingChanged(const Curve& curve);

  // Moves the thumb to v within its walls (the nearest locked thumbs, else the range), keeping
  // 100 units in the last place for every free thumb between, and re-spaces those proportionally.
  void takeValue(double v, int thumbIndex);
  // Orders the thumbs and pulls them into the range.
  void sequenceValues();

  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  void setMinValue(double v);
  void setMaxValue(double v);
  double indicatedValue() const { return indicated_; }
  void indicateValue(double v);

  LWSliderThumb& thumb(int i) { return thumbs_[size_t(i)]; }
  const LWSliderThumb& thumb(int i) const { return thumbs_[size_t(i)]; }
  // Its index, or -1 for a thumb not of this slider.
  int indexOfThumb(const LWSliderThumb* t) const;
  void unlockAll();

  // Diagnostics to standard error: the label (if any), then one line per thumb.
  void logValues(const char* label) const;

 private:
  std::array<LWSliderThumb, kThumbCount> thumbs_;
  double min_ = 0.0;
  double max_ = 1.0;
  double indicated_ = 0.0;
};
