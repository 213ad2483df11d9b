// Shifted names with ICU's regular expressions; the counter is incremented as decimal text, so a
// name with a long number cannot overflow.
#include "ShiftedFileName.h"

#include <QFileInfo>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// Derives a document name from a path by finding a trailing counter and counting it on. The base
// name goes to ICU for matching; the text before the match and the captured digits come back as
// QString copies, and incrementedDecimal raises the digits. A failed ICU status falls back to the
// plain suffix.
QString fromICU(const icu::UnicodeString& s) {
  return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}
icu::UnicodeString toICU(const QString& s) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

// Adds one from the last digit, carrying through nines: "199" becomes "200". It expects ASCII
// digits, as the pattern's [0-9] captures.
QString incrementedDecimal(QString digits) {
  int i = int(digits.size()) - 1;
  for (; i >= 0; --i) {
    if (digits[i] == QLatin1Char('9')) {
      digits[i] = QLatin1Char('0');
    } else {
      digits[i] = QChar(digits[i].unicode() + 1);
      break;
    }
  }
  // The carry ran off the front: "99" is now "00" and becomes "100".
  if (i < 0) digits.prepend(QLatin1Char('1'));
  // Leading zeros are not part of the number ("007" counts as 7, so 8).
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  return digits;
}

}  // namespace

QString shiftedFileNameForPath(const QString& path) {
  // A name like ".jpg" has nothing before its last dot, so the whole file name is used.
  const QString name = QFileInfo(path).completeBaseName().isEmpty() ? QFileInfo(path).fileName()
                                                                     : QFileInfo(path).completeBaseName();
  static const QString suffix = QStringLiteral(" (hue-shifted)");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> pattern(
      icu::RegexPattern::compile(icu::UnicodeString(u"-shifted(-([0-9]+))?$"), 0, status));
  if (U_FAILURE(status)) return name + suffix;
  // The matcher refers to this string without copying it, so it must outlive m.
  const icu::UnicodeString text = toICU(name);
  std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
  if (U_FAILURE(status) || !m->find(0, status) || U_FAILURE(status)) return name + suffix;
  const int32_t start = m->start(status);
  const icu::UnicodeString number = m->group(2, status);
  if (U_FAILURE(status)) return name + suffix;
  const QString head = fromICU(text.tempSubString(0, start));
  // "beach-shifted-9" gives "beach (hue-shifted)-10"; group 2 is empty for a bare "-shifted",
  // which starts at 1 below.
  if (number.length() > 0) return head + suffix + "-" + incrementedDecimal(fromICU(number));
  return head + suffix + "-1";
}

QString shiftedFileNameForPath(const QString& path, const QString& extension) {
  const QString n = shiftedFileNameForPath(path);
  return extension.isEmpty() ? n : n + "." + extension;
}
