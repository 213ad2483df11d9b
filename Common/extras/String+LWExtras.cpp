// String extras: comma- and tab-separated text, hex text, a XOR scrambler, ICU encodings,
// path tests, four-character codes and length-prefixed byte strings.
#include "String+LWExtras.h"

#include "FileManager+LWExtras.h"
#include "LWHexCodec.h"

#include <QFileInfo>
#include <QVariantMap>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <mutex>

namespace {

// The two row readers, csvRows and tsvRows, end a row at these characters. The set is wider than
// isLineTerminator's: vertical tab, form feed and U+0085 end a row there but stay inside a line in
// componentsSeparatedByLineBreaks.
bool isNewline(QChar c) {
  switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
      return true;
    default:
      return false;
  }
}

bool isLineTerminator(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029;
}

// Both table readers test lines here, so a "#" line is skipped wherever it stands, even between
// data rows. A line of spaces, or one with a space before "#", still counts as data.
bool isDataLine(const QString& line) { return !line.isEmpty() && !line.startsWith(QLatin1Char('#')); }

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first character or byte it cannot map.
Converter strictConverter(const char* name) {
  // ICU calls do nothing once err holds a failure, so one check after both callback calls covers
  // the pair. ICU's default callbacks would put in substitute characters instead of reporting an
  // error.
  UErrorCode err = U_ZERO_ERROR;
  Converter conv(ucnv_open(name, &err));
  if (U_FAILURE(err)) return nullptr;
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return nullptr;
  return conv;
}

std::optional<QByteArray> encode(const QString& text, const char* converter) {
  Converter conv = strictConverter(converter);
  // The converter is opened before the test for empty text, so an unknown converter name gives
  // nullopt even when there is nothing to convert.
  if (!conv) return std::nullopt;
  if (text.isEmpty()) return QByteArray();
  // The macro reckons (length + 10) * the converter's largest character size: four characters at
  // one byte each reserve 14 bytes. The buffer is cut to the real length n afterwards.
  const int32_t capacity = UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(conv.get()));
  QByteArray out(capacity, '\0');
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv.get(), out.data(), capacity, reinterpret_cast<const UChar*>(text.utf16()),
                                    int32_t(text.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  out.truncate(n);
  return out;
}

std::optional<QString> decode(const QByteArray& bytes, const char* converter) {
  Converter conv = strictConverter(converter);
  if (!conv) return std::nullopt;
  if (bytes.isEmpty()) return QString();
  // Two UTF-16 units are reserved for each byte. Should a conversion need more, ICU reports an
  // overflow as a failure and the result is nullopt, not a shortened string.
  QString out(bytes.size() * 2, QChar(0));
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), bytes.constData(),
                                  int32_t(bytes.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  out.truncate(n);
  return out;
}

constexpr const char* kMacRoman = "macintosh";

// Splits a path into components: "/" first when absolute, empty components dropped.
QStringList pathComponents(const QString& path) {
  // "/usr//lib/" gives "/", "usr", "lib", while "usr/lib" gives "usr", "lib". The leading "/" is
  // what keeps an absolute path from matching a relative one in LWCommonPathComponents.
  QStringList parts;
  if (path.startsWith(QLatin1Char('/'))) parts << QStringLiteral("/");
  for (const QString& p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) parts << p;
  return parts;
}

}  // namespace

QStringList componentsSeparatedByLineBreaks(const QString& text) {
  QStringList lines;
  // Without this return the append after the loop would give one empty line for empty text.
  if (text.isEmpty()) return lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLineTerminator(text[i])) continue;
    lines << text.mid(start, i - start);
    // Steps over the LF of a CR LF pair so that it does not end a second, empty line. In "a\r\nb"
    // the CR at 1 ends "a", i moves to 2, and the next line starts at 3.
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  lines << text.mid(start);
  return lines;
}

std::optional<QString> componentSeparator(const QString& text) {
  for (const QString& line : componentsSeparatedByLineBreaks(text)) {
    // The first data line settles it alone. One tab anywhere in it wins over any number of commas,
    // and a single-column line answers ",".
    if (isDataLine(line)) return line.contains(QLatin1Char('\t')) ? QStringLiteral("\t") : QStringLiteral(",");
  }
  return std::nullopt;
}

QVariantList componentsSeparatedByBreaksAndString(const QString& text, const QString& separator) {
  QVariantList table;
  QStringList header;
  bool haveHeader = false;
  for (const QString& line : componentsSeparatedByLineBreaks(text)) {
    if (!isDataLine(line)) continue;
    // A plain split: quotes have no special meaning here, unlike in csvRows, and fields are not
    // trimmed.
    const QStringList fields = line.split(separator);
    if (!haveHeader) {
      header = fields;
      haveHeader = true;
      table << QVariantMap{{QStringLiteral("keys"), header}};
      continue;
    }
    QVariantMap row;
    // Surplus fields on either side are ignored. With the header a,b,c the line "1,,3,4" gives {a:
    // 1, c: 3}: b has no value and the 4 has no header. When a header name occurs twice, the later
    // non-empty value replaces the earlier one.
    for (qsizetype i = 0; i < std::min(header.size(), fields.size()); ++i) {
      if (!header[i].isEmpty() && !fields[i].isEmpty()) row.insert(header[i], fields[i]);
    }
    if (!row.isEmpty()) table << row;
  }
  return table;
}

QVariantList componentsSeparatedByTabsAndBreaks(const QString& text) {
  return componentsSeparatedByBreaksAndString(text, QStringLiteral("\t"));
}

QVariantList componentsSeparatedByCommasAndBreaks(const QString& text) {
  return componentsSeparatedByBreaksAndString(text, QStringLiteral(","));
}

QList<QStringList> csvRows(const QString& text) {
  QList<QStringList> rows;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    QStringList row;
    bool rowEnded = false;
    // One pass reads one field. A comma ends the field but not the row, so "a," goes round once
    // more at the end of the text and gives "a" and an empty field.
    while (!rowEnded) {
      QString field;
      qsizetype keep = 0;  // length of the field up to its last quoted or non-space character
      bool inQuotes = false, fieldEnded = false, started = false;
      while (!fieldEnded) {
        // The end of the text closes field and row even inside open quotes, so an unclosed quote
        // takes in everything up to the end.
        if (i >= n) {
          fieldEnded = rowEnded = true;
          break;
        }
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
          // Inside quotes a doubled quote stands for one literal quote: "say ""hi""" in quotes
          // reads as say "hi". It is tested first, or the pair would switch quoting off and on and
          // be lost.
          if (inQuotes && i + 1 < n && text[i + 1] == QLatin1Char('"')) {
            field += c;
            keep = field.size();
            i += 2;
          } else {
            // Any other quote only switches the mode and is not stored. It may also come in
            // mid-field, and it moves keep up so that spaces already taken in before it survive
            // the cut.
            inQuotes = !inQuotes;
            started = true;
            keep = field.size();
            ++i;
          }
        } else if (c == QLatin1Char(',') && !inQuotes) {
          fieldEnded = true;
          ++i;
        } else if (isNewline(c) && !inQuotes) {
          while (i < n && isNewline(text[i])) ++i;
          // The whole run of breaks has been consumed by now, so CR LF and blank lines end one row
          // and add none.
          fieldEnded = rowEnded = true;
        } else if (!inQuotes && c.isSpace()) {
          // For "  a b  " the field grows to "a b  " while keep stays at 3, the length after b, so
          // the truncation leaves "a b". Spaces inside quotes take the last branch and move keep
          // along.
          if (started) field += c;  // leading space outside quotes is dropped, trailing space cut below
          ++i;
        } else {
          field += c;
          started = true;
          keep = field.size();
          ++i;
        }
      }
      field.truncate(keep);
      row << field;
    }
    bool anyField = false;
    for (const QString& f : row) anyField = anyField || !f.isEmpty();
    if (anyField) rows << row;
  }
  return rows;
}

QList<QStringList> tsvRows(const QString& text) {
  QList<QStringList> rows;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    QStringList row;
    row.reserve(10);
    for (;;) {
      const qsizetype start = i;
      while (i < n && text[i] != QLatin1Char('\t') && !isNewline(text[i])) ++i;
      // Trimming comes after the cut at the tab, so it cannot swallow a separator. A tab at the
      // very end of the text still yields a last empty field, because the loop comes back here
      // with start equal to n.
      row << text.mid(start, i - start).trimmed();
      if (i >= n) break;
      if (isNewline(text[i])) {
        while (i < n && isNewline(text[i])) ++i;
        break;
      }
      ++i;  // one tab, one separator
    }
    // Unlike csvRows, rows whose fields are all empty are kept.
    rows << row;
  }
  return rows;
}

std::optional<QVariantList> dictionariesFromCSVRows(const QList<QStringList>& rows) {
  if (rows.isEmpty()) return std::nullopt;
  QVariantList table;
  const QStringList& header = rows.first();
  table << QVariantMap{{QStringLiteral("keys"), header}};
  for (qsizetype r = 1; r < rows.size(); ++r) {
    const QStringList& fields = rows[r];
    if (fields.isEmpty()) continue;
    QVariantMap row;
    for (qsizetype i = 0; i < std::min(header.size(), fields.size()); ++i) {
      // Empty values are stored, unlike in componentsSeparatedByBreaksAndString, but a short row
      // simply lacks the later keys: header a,b,c with the row 1,"" gives {a: 1, b: ""} and no c.
      if (!header[i].isEmpty()) row.insert(header[i], fields[i]);
    }
    table << row;
  }
  return table;
}

// "é" is the UTF-8 bytes C3 A9 and so becomes "C3A9".
QString hexStringFromString(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex().toUpper()); }

std::optional<QString> stringFromHexString(const QString& hex) {
  // The loop below reads two digits at a time, so an even length has to be settled first.
  if (hex.size() % 2 != 0) return std::nullopt;
  const QByteArray digits = hex.toLatin1();  // anything but ASCII becomes a byte no digit matches
  QByteArray bytes;
  bytes.reserve(hex.size() / 2);
  for (qsizetype i = 0; i < digits.size(); i += 2) {
    uint8_t b = 0;
    if (!LWUInt8FromHexCString(&b, digits.constData() + i)) return std::nullopt;
    bytes.append(char(b));
  }
  return decode(bytes, "UTF-8");
}

std::optional<QString> obfuscatedMacOSRomanStringEncodedWithKey(const QString& text, const QString& key) {
  const std::optional<QByteArray> bytes = encode(text, kMacRoman);
  const std::optional<QByteArray> keyBytes = encode(key, kMacRoman);
  // An empty key is refused here because the index below is taken modulo the key's length.
  if (!bytes || !keyBytes || keyBytes->isEmpty()) return std::nullopt;
  QByteArray out = *bytes;
  // The byte 0x41 with the key byte 0x61 becomes 0x20, and 0x20 with 0x61 is 0x41 again. With a
  // two-byte key, bytes 0, 2, 4 use its first byte and bytes 1, 3, 5 its second.
  for (qsizetype i = 0; i < out.size(); ++i) out[i] = char(out[i] ^ (*keyBytes)[i % keyBytes->size()]);
  return decode(out, kMacRoman);
}

std::optional<QString> substringUpToString(const QString& text, const QString& s, unsigned options) {
  // Qt finds an empty string at once in any text, so it is ruled out before the search.
  if (s.isEmpty()) return std::nullopt;
  const Qt::CaseSensitivity cs = (options & LWCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  const bool backwards = options & LWBackwardsSearch;
  qsizetype at;
  if (options & LWAnchoredSearch) {
    // Anchored forwards, a match is at 0 and the answer is an empty string, which differs from
    // nullopt. Anchored backwards this strips a suffix: "report.txt" with ".txt" gives "report".
    at = backwards ? (text.endsWith(s, cs) ? text.size() - s.size() : -1) : (text.startsWith(s, cs) ? 0 : -1);
  } else {
    at = backwards ? text.lastIndexOf(s, -1, cs) : text.indexOf(s, 0, cs);
  }
  if (at < 0) return std::nullopt;
  return text.left(at);
}

QString stringByRemovingCharactersInSet(const QString& text, const QString& characters, unsigned options) {
  const bool fold = options & LWCaseInsensitiveSearch;
  // Comparing whole code points keeps a character made of two UTF-16 units from being matched or
  // removed by halves.
  const QList<uint> set = (fold ? characters.toCaseFolded() : characters).toUcs4();
  QString out;
  out.reserve(text.size());
  for (uint c : text.toUcs4()) {
    // The folded form serves only the comparison; characters that stay are copied in their own
    // case.
    const uint key = fold ? QChar::toCaseFolded(c) : c;
    if (!set.contains(key)) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
  }
  return out;
}

QString stringWithUnichar(char16_t unit) { return QString(QChar(unit)); }

QList<LWStringEncoding> allAvailableEncodings() {
  // ICU's list does not change while the process runs.
  static const QList<LWStringEncoding> list = [] {
    QList<LWStringEncoding> l;
    const int32_t count = ucnv_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
      const char* name = ucnv_getAvailableName(i);
      UErrorCode err = U_ZERO_ERROR;
      Converter conv(ucnv_open(name, &err));
      // The converter's internal name is the fallback, so an entry without a usable display name
      // is still listed and the numbering has no gaps.
      QString display = QString::fromLatin1(name);
      if (U_SUCCESS(err) && conv) {
        UChar buf[256];
        UErrorCode derr = U_ZERO_ERROR;
        const int32_t n = ucnv_getDisplayName(conv.get(), nullptr, buf, 256, &derr);
        // ICU returns the full length even when the buffer is too small, hence the upper bound.
        // The length is passed on because a name of exactly 256 units has no terminator.
        if (U_SUCCESS(derr) && n > 0 && n <= 256) display = QString::fromUtf16(reinterpret_cast<const char16_t*>(buf), n);
      }
      // Counting from 1 leaves 0 free as numberFromLocalizedStringEncodingName's answer for an
      // unknown name.
      l << LWStringEncoding{display, i + 1};
    }
    return l;
  }();
  return list;
}

int64_t numberFromLocalizedStringEncodingName(const QString& name) {
  int64_t number = 0;
  for (const LWStringEncoding& e : allAvailableEncodings()) {
    if (e.name == name) number = e.number;
  }
  return number;
}

bool isDirectory(const QString& path) { return directoryExistsAtPath(path); }

bool isFile(const QString& path) { return regularFileExistsAtPath(path); }

QString stringByResolvingAliasesInPath(const QString& path) {
  const QFileInfo info(path);
  // Only a path that is itself a link is resolved. A plain file reached through a linked folder
  // comes back as written, and so does a path that does not exist.
  if (!info.isSymLink()) return path;
  const QString target = info.canonicalFilePath();  // follows the whole chain; empty when it breaks
  return target.isEmpty() ? path : target;
}

std::optional<QStringList> LWCommonPathComponents(const QString& path1, const QString& path2, QStringList* rest1,
                                                  QStringList* rest2) {
  // The first path is compared as written, so "." or ".." in it counts as an ordinary component.
  const QStringList a = pathComponents(path1);
  const QStringList b = pathComponents(LWStandardizedPath(path2));
  qsizetype k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  // Both rests are set before the nullopt return, so the caller gets them even when nothing is
  // shared. Components a, b, c against a, b, d, e give k = 2 and the rests c and d, e.
  if (rest1) *rest1 = a.mid(k);
  if (rest2) *rest2 = b.mid(k);
  if (k == 0) return std::nullopt;
  return a.mid(0, k);
}

QString initWithFourCharCode(uint32_t code) {
  QByteArray bytes(4, '\0');
  // The shifts are 24, 16, 8 and 0: 0x54494646 gives the bytes 54 49 46 46, read as "TIFF".
  for (int i = 0; i < 4; ++i) bytes[i] = char((code >> (24 - 8 * i)) & 0xFF);
  return decode(bytes, kMacRoman).value_or(QString());
}

uint32_t fourCharCode(const QString& text) {
  const std::optional<QByteArray> bytes = encode(text, kMacRoman);
  if (!bytes || bytes->size() != 4) return 0x3F3F3F3Fu;
  uint32_t code = 0;
  // Without the cast a byte such as 0xA5 could be sign-extended where char is signed, and would
  // then overwrite the bytes already shifted up.
  for (char b : *bytes) code = (code << 8) | uint8_t(b);
  return code;
}

QString stringWithPascalString(const uint8_t* bytes) {
  if (!bytes) return QString();
  // The first byte gives the count, 0 to 255, and no terminator is looked for; the caller must
  // provide that many readable bytes after it.
  return QString::fromLatin1(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
}

bool pascalString(const QString& text, uint8_t* buffer, int16_t size) {
  if (!buffer || size <= 0) return false;
  const std::optional<QByteArray> bytes = encode(text, "ISO-8859-1");
  // All checks come before the first write, so the buffer is untouched on failure. "abc" needs a
  // size of at least 4; no terminator is added.
  if (!bytes || bytes->size() > 255 || bytes->size() + 1 > size) return false;
  buffer[0] = uint8_t(bytes->size());
  std::copy(bytes->begin(), bytes->end(), buffer + 1);
  return true;
}
