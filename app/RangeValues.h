// A range slider's five values (falloffs, bounds and middle) and its range dictionary
// {"upperFalloff", "upper", "middle", "lower", "lowerFalloff"}, as settings and presets hold them.
#pragma once

#include <QVariantMap>

struct RangeValues {
  double upperFalloff = 0.0;
  double upper = 0.0;
  double middle = 0.0;
  double lower = 0.0;
  double lowerFalloff = 0.0;

  bool operator==(const RangeValues&) const = default;
};

// Each key's number (a missing or non-numeric key reads 0). A missing "middle" is the range
// slider's own: the midpoint going up from lower to upper, wrapped only when lower lies above upper.
RangeValues rangeFromDictionary(const QVariantMap& dictionary);
// The five values under the five keys.
QVariantMap dictionaryFromRange(const RangeValues& range);
// Whether every value is finite.
bool rangeIsFinite(const RangeValues& range);
