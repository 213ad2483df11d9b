// A range slider's five values (falloffs, bounds and middle) and its range dictionary
// {"upperFalloff", "upper", "middle", "lower", "lowerFalloff"}, as settings and presets hold them.
#pragma once

#include "LWCircularSliderModel.h"

#include <QVariantMap>

// The range slider's own five values.
using RangeValues = CircularSliderValues;

// Each key's number (a missing or non-numeric key reads 0). A missing or non-numeric "middle" is
// the range slider's own: the midpoint going up from lower to upper, wrapped only when lower lies
// above upper. Unlike the slider's reading, non-finite numbers stay as they are, for callers to refuse.
RangeValues rangeFromDictionary(const QVariantMap& dictionary);
// The five values under the five keys, as the range slider writes them.
QVariantMap dictionaryFromRange(const RangeValues& range);
// Whether every value is finite.
bool rangeIsFinite(const RangeValues& range);
