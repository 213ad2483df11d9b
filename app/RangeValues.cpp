// Conversions between a range slider's values and its range dictionary.
// A dictionary without a middle gets the middle of its bounds; a missing value reads as zero.
#include "RangeValues.h"

#include "LWCircularSlider.h"
#include "LWCircularSliderModel.h"

#include <cmath>

namespace {

double number(const QVariantMap& d, const char* key, bool* present = nullptr) {
  const auto it = d.constFind(QString::fromLatin1(key));
  bool ok = false;
  double v = 0.0;
  if (it != d.constEnd()) v = it->toDouble(&ok);
  if (present) *present = ok;
  return ok ? v : 0.0;
}

}  // namespace

RangeValues rangeFromDictionary(const QVariantMap& d) {
  RangeValues r;
  r.upperFalloff = number(d, "upperFalloff");
  r.upper = number(d, "upper");
  r.lower = number(d, "lower");
  r.lowerFalloff = number(d, "lowerFalloff");
  bool hasMiddle = false;
  r.middle = number(d, "middle", &hasMiddle);
  if (!hasMiddle) r.middle = CircularSliderModel::middleForLowerUpper(r.lower, r.upper);
  return r;
}

QVariantMap dictionaryFromRange(const RangeValues& r) { return LWCircularSlider::dictionaryFromValues(r); }

bool rangeIsFinite(const RangeValues& r) {
  return std::isfinite(r.upperFalloff) && std::isfinite(r.upper) && std::isfinite(r.middle) &&
         std::isfinite(r.lower) && std::isfinite(r.lowerFalloff);
}
