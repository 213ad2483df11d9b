// Numeric, count and length reads over QVariant, with the original's string parsing
// (independent of the C locale, so a German desktop reads "0.5" as one half too).
#include "LWVariantValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// QChar::isSpace also accepts Unicode blanks such as the no-break space, so all three string
// parsers skip those as well.
bool isBlank(QChar c) { return c.isSpace(); }

// The numeric prefix of s after blanks: [sign] digits [. digits] [e [sign] digits].
double parseDouble(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  // Gathers the accepted characters as plain ASCII for from_chars. The sign is kept apart in
  // negative because from_chars refuses a leading '+'.
  std::string text;
  // The bounds test comes first, so k may equal s.size(). Only ASCII digits pass, which keeps the
  // narrowing to char lossless.
  auto digit = [&](qsizetype k) { return k < s.size() && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9'); };
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negative = s[i++] == QLatin1Char('-');
  bool any = false;
  while (digit(i)) text += char(s[i++].unicode()), any = true;
  if (i < s.size() && s[i] == QLatin1Char('.')) {
    text += '.';
    ++i;
    while (digit(i)) text += char(s[i++].unicode()), any = true;
  }
  // Without a digit on either side of the point ("abc", "-", ".") the result is 0. Past this line
  // text is not empty, which text.front() below relies on.
  if (!any) return 0.0;
  // The exponent is built separately and joined only once a digit follows, so "2e" and "2e+x" both
  // read as 2, while "2e+3x" reads as 2000.
  if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    qsizetype k = i + 1;
    std::string exponent = "e";
    if (k < s.size() && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) exponent += char(s[k++].unicode());
    if (digit(k)) {
      while (digit(k)) exponent += char(s[k++].unicode());
      text += exponent;
    }
  }
  if (text.front() == '.') text.insert(text.begin(), '0');
  double d = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), d);
  // "1e999" ends up as infinity and "1e-999" as 0. The sign is applied afterwards, so "-1e999"
  // gives minus infinity.
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves d alone on overflow and underflow; tell them apart by the exponent.
    const auto e = text.find('e');
    d = (e != std::string::npos && text[e + 1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -d : d;
}

// NaN must be caught first: it fails both comparisons and would reach the cast, which is undefined
// for it. The upper literal rounds to 2^63 as a double, one more than int64_t holds, hence >=
// rather than >.
int64_t saturate(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

int64_t parseInteger(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) negative = s[i++] == QLatin1Char('-');
  uint64_t magnitude = 0;
  // The negative range reaches one further, to 2^63, so "-9223372036854775808" is read exactly
  // while the same digits without the sign saturate to 9223372036854775807.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : std::numeric_limits<int64_t>::max();
  for (; i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); ++i) {
    // Example at the positive limit: with magnitude 922337203685477580, a next digit 7 passes
    // because (limit - 7) / 10 equals the magnitude, but 8 gives a quotient one smaller and
    // saturates.
    const uint64_t digit = s[i].unicode() - '0';
    // Checked before multiplying: past limit / 10 the product could wrap around 2^64.
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  // A magnitude of 2^63 has no positive int64_t counterpart to negate, so the minimum is returned
  // directly.
  if (negative) return magnitude == limit ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
  return int64_t(magnitude);
}

}  // namespace

// The gate for the numeric reads below. An invalid QVariant (nil) falls to the default and counts
// as no number.
bool LWIsNumber(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool LWIsString(const QVariant& value) { return value.metaType().id() == QMetaType::QString; }

std::optional<double> LWDoubleValue(const QVariant& value) {
  if (LWIsNumber(value)) return value.toDouble();
  if (LWIsString(value)) return parseDouble(value.toString());
  return std::nullopt;
}

std::optional<float> LWFloatValue(const QVariant& value) {
  const auto d = LWDoubleValue(value);
  if (!d) return std::nullopt;
  // Converting a double beyond the float range is undefined; saturate to the infinities first.
  const double largest = std::numeric_limits<float>::max();
  // NaN fails both comparisons and passes through the cast as NaN.
  if (*d > largest) return std::numeric_limits<float>::infinity();
  if (*d < -largest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(*d);
}

// Floating types go through saturate(), so 2.7 gives 2 and -2.7 gives -2. Unsigned 64-bit types
// are clamped, and the remaining number types fit int64_t as they are.
std::optional<int64_t> LWIntegerValue(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return saturate(value.toDouble());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      // Clamped while still unsigned: a value above the int64_t maximum would turn negative in the
      // cast.
      return int64_t(std::min<qulonglong>(value.toULongLong(), std::numeric_limits<int64_t>::max()));
    default:
      break;
  }
  if (LWIsNumber(value)) return value.toLongLong();
  // Parsed as an integer rather than through double, so long digit strings stay exact. Reading
  // stops at the first non-digit: "12.7" gives 12 and "1e3" gives 1, although LWDoubleValue reads
  // the latter as 1000.
  if (LWIsString(value)) return parseInteger(value.toString());
  return std::nullopt;
}

std::optional<bool> LWBoolValue(const QVariant& value) {
  if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
    return value.toDouble() != 0.0;  // NaN too, as a C cast to bool
  }
  if (LWIsNumber(value)) return value.toLongLong() != 0 || value.toULongLong() != 0;
  if (!LWIsString(value)) return std::nullopt;
  const QString s = value.toString();
  qsizetype i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) ++i;
  while (i < s.size() && s[i] == QLatin1Char('0')) ++i;
  // Covers empty, blank and all-zero strings, and keeps the index below in range. "-0012" stops at
  // '1' and is true; "0.5" stops at '.' and is false, unlike the number 0.5.
  if (i == s.size()) return false;
  const char16_t c = s[i].unicode();
  return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

std::optional<uint8_t> LWUnsignedCharValue(const QVariant& value) {
  if (!LWIsNumber(value)) return std::nullopt;
  // The dereference relies on the number check above, for which LWIntegerValue has a result. 300
  // gives 44 and -1 gives 255.
  return static_cast<uint8_t>(static_cast<uint64_t>(*LWIntegerValue(value)) & 0xFF);
}

// An empty container gives 0, which callers can tell from nullopt for a value that has no count,
// such as a string.
std::optional<qsizetype> LWCount(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QVariantList:
      return value.toList().size();
    case QMetaType::QStringList:
      return value.toStringList().size();
    case QMetaType::QVariantMap:
      return value.toMap().size();
    case QMetaType::QVariantHash:
      return value.toHash().size();
    default:
      return std::nullopt;
  }
}

std::optional<qsizetype> LWLength(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::QString:
      // Counts UTF-16 units, so a character outside the basic plane counts as two.
      return value.toString().size();
    case QMetaType::QByteArray:
      return value.toByteArray().size();
    default:
      return std::nullopt;
  }
}
