// The value half of the range slider, without Qt: a middle value with bounds and falloffs stored
// as offsets, and every rule by which setters wrap, clamp, collapse and centre them.
#pragma once

#include <cstdint>

// The stored state: the middle is absolute, the four offsets are non-negative distances.
struct CircularSliderOffsets {
  double upperFalloffOffset = 0.0;
  double upperOffset = 0.0;
  double middleValue = 0.0;
  double lowerOffset = 0.0;
  double lowerFalloffOffset = 0.0;
};

// Five absolute, unwrapped values, as the rest of the system exchanges them.
struct CircularSliderValues {
  double upperFalloff = 0.0;
  double upper = 0.0;
  double middle = 0.0;
  double lower = 0.0;
  double lowerFalloff = 0.0;

  bool operator==(const CircularSliderValues&) const = default;
};

// Parts of a range slider.
enum SliderControlPart : int32_t {
  kSliderPartNone = 0,
  kSliderPartSlot = 1,
  kSliderPartMiddle = 2,
  kSliderPartLower = 3,
  kSliderPartUpper = 4,
  kSliderPartLowerFalloff = 5,
  kSliderPartUpperFalloff = 6,
  kSliderPartValueIndicator = 7,
};

// Every setter refuses non-finite input (the state stays as it was).
class CircularSliderModel {
 public:
  // A ring starts at minValue with ten degrees on each side of each bound; a bar with the band
  // over the whole bar.
  explicit CircularSliderModel(bool ring);

  // A frame within 1.2:1 of square is a ring.
  static bool isRingShape(double width, double height);
  // The middle of a range given without one: the midpoint going up from lower to upper on a unit
  // period; wrapped into [0, 1) only when lower lies above upper. Closed form.
  static double middleForLowerUpper(double lower, double upper);

  // --- Getters: wrapped when the slider wraps, else clamped.
  double middleValue() const { return wrappedOrClamped(offsets_.middleValue); }
  double upperValue() const;
  double lowerValue() const;
  double upperFalloffValue() const;
  double lowerFalloffValue() const;
  // The clamped offsets as values; the stored offsets stay as they are.
  CircularSliderValues values() const { return valuesFromOffsets(clampedOffsets(offsets_)); }
  double valueForControlPart(int part) const;

  // --- Take forms (state only).
  void takeValues(const CircularSliderValues& v);
  void takeMiddleValue(double v);
  void takeUpperValue(double v);
  void takeLowerValue(double v);
  void takeUpperFalloffValue(double v);
  void takeLowerFalloffValue(double v);

  // --- Bounds and modes.
  double minValue() const { return min_; }
  double maxValue() const { return max_; }
  double wrapDistance() const { return max_ - min_; }
  void setMinValue(double v);
  void setMaxValue(double v);
  bool wrapsAround() const { return wraps_; }
  void setWrapsAround(bool on);
  bool circular() const { return circular_; }
  void setCircular(bool on);
  bool showsUpperLowerThumbs() const { return showsBounds_; }
  void setShowsUpperLowerThumbs(bool on);
  bool showsUpperLowerFalloffThumbs() const { return showsFalloffs_; }
  void setShowsUpperLowerFalloffThumbs(bool on);
  double defaultValue() const { return defaultValue_; }
  void setDefaultValue(double v);
  double indicatedValue() const { return indicated_; }
  void indicateValue(double v);

  // Half the spread on each side, as a fraction of a turn; the middle stays.
  void takeSpreadInDegrees(double degrees);
  // A segment tag as a spread: below 1 gives 1, above 179.9 gives 179.
  static double spreadForTag(double tag);
  // Ring: default middle, 20 degrees. Bar: default middle, the band over the whole bar.
  void takeResetValues();
  // Ring: 20 degrees about the middle. Bar: as takeResetValues.
  void takeResetAllThumbs();
  // The step a double-click puts a falloff beyond its bound.
  double resetFalloffStep() const { return wraps_ ? 1.0 / 36.0 : 0.1; }

  // --- Tracking state (written by the widget's mouse handling).
  bool mouseIsDown() const { return mouseIsDown_; }
  void setMouseIsDown(bool down) { mouseIsDown_ = down; }
  double mouseDownValue() const { return mouseDownValue_; }
  void setMouseDownValue(double v) { mouseDownValue_ = v; }
  int trackedPart() const { return trackedPart_; }
  void setTrackedPart(int part) { trackedPart_ = part; }

  // --- Offset arithmetic.
  const CircularSliderOffsets& offsets() const { return offsets_; }
  void setOffsets(const CircularSliderOffsets& o) { offsets_ = o; }
  void clampStoredOffsets() { offsets_ = clampedOffsets(offsets_); }
  CircularSliderOffsets offsetsFromValues(const CircularSliderValues& v) const;
  static CircularSliderValues valuesFromOffsets(const CircularSliderOffsets& o);
  CircularSliderOffsets clampedOffsets(const CircularSliderOffsets& o) const;
  CircularSliderOffsets collapsedOffsetsFromOffsets(const CircularSliderOffsets& o, int method) const;
  CircularSliderOffsets offsetsWithMiddleValueCenteredWithinOffsets(const CircularSliderOffsets& o) const;
  double maxAllowableValue() const;
  double maxAllowableTotalOffsets() const { return maxAllowableValue() - min_; }
  void clampUpperFalloffOffset();
  void clampLowerFalloffOffset();
  // Debugging aid: the label, if any, then each stored offset, to standard error.
  void logOffsets(const char* label) const;

  double wrapped(double v) const;
  double clamped(double v) const;
  double wrappedOrClamped(double v) const { return wraps_ ? wrapped(v) : clamped(v); }

 private:
  CircularSliderOffsets offsets_;
  double min_ = 0.0;
  double max_ = 1.0;
  bool wraps_ = true;
  bool circular_ = true;
  bool showsBounds_ = true;
  bool showsFalloffs_ = true;
  double defaultValue_ = 0.0;
  double indicated_ = 0.0;
  bool mouseIsDown_ = false;
  double mouseDownValue_ = 0.0;
  int trackedPart_ = kSliderPartNone;
};
