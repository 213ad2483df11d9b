// Conversions between a range slider's values and its range dictionary.
// A dictionary without a middle gets the middle of its bounds; a missing value reads as zero.
#include "RangeValues.h"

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

// The middle of [lower, upper] on a unit period: upper is raised by whole turns until it is not
// below lower (in closed form, so a huge value ends at once).
double middleOf(double lower, double upper) {
  double m = upper;
  if (std::isfinite(m) && std::isfinite(lower) && lower > m) m += std::ceil(lower - m);
  m = (m + lower) / 2.0;
  if (!std::isfinite(m)) return m;
  m -= std::floor(m);
  return m >= 1.0 ? 0.0 : m;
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
  if (!hasMiddle) r.middle = middleOf(r.lower, r.upper);
  return r;
}

QVariantMap dictionaryFromRange(const RangeValues& r) {
  return QVariantMap{{QStringLiteral("upperFalloff"), r.upperFalloff},
                     {QStringLiteral("upper"), r.upper},
                     {QStringLiteral("middle"), r.middle},
                     {QStringLiteral("lower"), r.lower},
                     {QStringLiteral("lowerFalloff"), r.lowerFalloff}};
}

bool rangeIsFinite(const RangeValues& r) {
  return std::isfinite(r.upperFalloff) && std::isfinite(r.upper) && std::isfinite(r.middle) &&
         std::isfinite(r.lower) && std::isfinite(r.lowerFalloff);
}
