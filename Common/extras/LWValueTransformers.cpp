// The numeric and boolean value transformers.
// Reads that the value cannot answer raise ValueTransformerError with the reason text.
#include "LWValueTransformers.h"

#include "LWVariantValues.h"

#include <QString>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Converts loosely typed values to percent text, booleans, angles and bytes, and for some of these
// back again. floatOf, integerOf and doubleOf wrap the optional-returning readers and call refuse
// when there is no reading; refuse throws an error that names the value's type, not its content.
// Apart from the radians pair, the transformers settle an invalid QVariant before any such read,
// so nil yields nil, a boolean or "--" rather than an error. The radians pair does not raise for
// an unreadable value but counts it as 0.
[[noreturn]] void refuse(const char* format, const QVariant& value) {
  const QString name = QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "(invalid)");
  throw ValueTransformerError(QString::fromLatin1(format).arg(name).toStdString());
}

float floatOf(const QVariant& value) {
  const auto f = LWFloatValue(value);
  // refuse does not return, so the dereference below is reached only with a reading present. The
  // two readers that follow rely on the same rule.
  if (!f) refuse("Value %1 does not respond to floatValue", value);
  return *f;
}

int64_t integerOf(const QVariant& value) {
  const auto i = LWIntegerValue(value);
  if (!i) refuse("Value %1 does not respond to integerValue", value);
  return *i;
}

double doubleOf(const QVariant& value) {
  const auto d = LWDoubleValue(value);
  if (!d) refuse("Value %1 does not respond to doubleValue", value);
  return *d;
}

// The order decides the answer: a value with a count or a length is judged by that alone, and its
// integer reading is tried only when it has neither.
bool anythingToBool(const QVariant& value) {
  if (!value.isValid()) return false;
  if (const auto count = LWCount(value)) return *count != 0;
  if (const auto length = LWLength(value)) return *length != 0;
  if (const auto i = LWIntegerValue(value)) return *i != 0;
  refuse("Bool transform cannot be determined from value %1", value);
}

}  // namespace

int LWFloatToPercentValueTransformer::transformedValueType() const { return QMetaType::QString; }
QVariant LWFloatToPercentValueTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return {};
  const float product = floatOf(value) * 100.0f;
  // Halves round upwards, not away from zero: 0.125 gives 12.5 and then 13, while -0.125 gives
  // -12.5 and then -12.
  double percent = std::floor(double(product) + 0.5);
  // NaN would pass through the clamp unchanged, and converting it to int is undefined, so it is
  // replaced first.
  if (std::isnan(percent)) percent = 0;
  // Keeps the cast below defined for huge and infinite input; positive infinity shows as
  // 2147483647%.
  percent = std::clamp(percent, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
  return QStringLiteral("%1%").arg(static_cast<int>(percent));
}

int LWFloatGreaterThanZeroTransformer::transformedValueType() const { return QMetaType::Bool; }
QVariant LWFloatGreaterThanZeroTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return false;
  // NaN compares false, so it counts as not greater than zero.
  return floatOf(value) > 0.0f;
}

int LWIntegerNotZeroTransformer::transformedValueType() const { return QMetaType::Bool; }
QVariant LWIntegerNotZeroTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return false;
  return integerOf(value) != 0;
}

int LWIntegerIsTwoTransformer::transformedValueType() const { return QMetaType::Bool; }
QVariant LWIntegerIsTwoTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return false;
  return integerOf(value) == 2;
}

int LWAnythingToBoolTransformer::transformedValueType() const { return QMetaType::Bool; }
QVariant LWAnythingToBoolTransformer::transformedValue(const QVariant& value) const { return anythingToBool(value); }

int LWAnythingToBoolNegatedTransformer::transformedValueType() const { return QMetaType::Bool; }
QVariant LWAnythingToBoolNegatedTransformer::transformedValue(const QVariant& value) const {
  // nil gives true here, being false before the negation; a value that cannot be judged still
  // raises.
  return !anythingToBool(value);
}

int LWBoolToStringTransformer::transformedValueType() const { return QMetaType::QString; }
QVariant LWBoolToStringTransformer::transformedValue(const QVariant& value) const {
  // Nil has its own text, so the result has three states: "--", "YES" and "NO".
  if (!value.isValid()) return QStringLiteral("--");
  const auto b = LWBoolValue(value);
  if (!b) refuse("Bool transform cannot be determined from value %1", value);
  return *b ? QStringLiteral("YES") : QStringLiteral("NO");
}

int LWRadiansToDegreesTransformer::transformedValueType() const { return QMetaType::Double; }
QVariant LWRadiansToDegreesTransformer::transformedValue(const QVariant& value) const {
  return LWDoubleValue(value).value_or(0.0) * 180.0 / std::numbers::pi;
}
QVariant LWRadiansToDegreesTransformer::reverseTransformedValue(const QVariant& value) const {
  return LWDoubleValue(value).value_or(0.0) * std::numbers::pi / 180.0;
}

int LWNormalizedFloatToDegreesTransformer::transformedValueType() const { return QMetaType::Double; }
QVariant LWNormalizedFloatToDegreesTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return {};
  // The input is neither clamped nor wrapped: 0.25 gives 90 and 1.5 gives 540.
  return doubleOf(value) * 360.0;
}
QVariant LWNormalizedFloatToDegreesTransformer::reverseTransformedValue(const QVariant& value) const {
  if (!value.isValid()) return {};
  return doubleOf(value) / 360.0;
}

int LWNormalizedFloatToUnsignedCharTransformer::transformedValueType() const { return QMetaType::UChar; }
QVariant LWNormalizedFloatToUnsignedCharTransformer::transformedValue(const QVariant& value) const {
  if (!value.isValid()) return {};
  float f = floatOf(value);
  // NaN is handled apart because clamp would let it through. After this step f lies in 0 to 1, so
  // the scaled value fits a byte.
  f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
  const float scaled = f * 255.0f;
  // Adding 0.5 before truncating rounds to nearest: 0.5 gives 127.5 and then 128, and 1.0 gives
  // 255. fromValue with a uchar keeps the variant's type equal to the declared UChar.
  return QVariant::fromValue(static_cast<uchar>(std::trunc(double(scaled) + 0.5)));
}
QVariant LWNormalizedFloatToUnsignedCharTransformer::reverseTransformedValue(const QVariant& value) const {
  if (!value.isValid()) return {};
  const auto byte = LWUnsignedCharValue(value);
  if (!byte) refuse("Value %1 does not respond to unsignedCharValue", value);
  // Bytes are coarser than the fractions, so a round trip may shift a value: 0.5 became 128, which
  // returns as about 0.502.
  return double(*byte) / 255.0;
}
