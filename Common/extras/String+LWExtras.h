// String extras: comma- and tab-separated text, hex text, a XOR scrambler, ICU encodings,
// path tests, four-character codes and length-prefixed byte strings.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <optional>

// How substringUpToString and stringByRemovingCharactersInSet search (bits as the original's options).
enum LWStringSearchOptions : unsigned {
  LWCaseInsensitiveSearch = 1,
  LWLiteralSearch = 2,  // always the case: strings are compared by code unit
  LWBackwardsSearch = 4,
  LWAnchoredSearch = 8,
};

// One entry of allAvailableEncodings(): a display name and the encoding's number here.
struct LWStringEncoding {
  QString name;
  int64_t number = 0;
};

// Lines without their terminators (CR, LF, CR LF, U+2028, U+2029); a final terminator gives a final
// empty line; empty text gives no lines.
QStringList componentsSeparatedByLineBreaks(const QString& text);

// "\t" when the first data line (not empty, not starting with "#") holds a tab, "," when it does not,
// nullopt when there is no data line.
std::optional<QString> componentSeparator(const QString& text);

// A header-keyed table: [{"keys": header fields}, {header field: data field}...]. The first data line
// is the header; a pair is kept when both its header field and its data field are non-empty; a data row
// with no pair is left out.
QVariantList componentsSeparatedByBreaksAndString(const QString& text, const QString& separator);
QVariantList componentsSeparatedByTabsAndBreaks(const QString& text);
QVariantList componentsSeparatedByCommasAndBreaks(const QString& text);

// Comma-separated rows with double-quote quoting. Whitespace around a field is trimmed, whitespace
// inside quotes is kept; rows whose fields are all empty are left out.
QList<QStringList> csvRows(const QString& text);
// Tab-separated rows: every tab separates two fields, so a run of tabs yields empty fields and
// columns never shift. Fields are trimmed; a run of line breaks ends one row.
QList<QStringList> tsvRows(const QString& text);
// A header-keyed table from rows such as csvRows gives; nullopt for no rows. Every later row with a
// field gives one dictionary (even an empty one); empty values are kept, empty header fields skipped.
std::optional<QVariantList> dictionariesFromCSVRows(const QList<QStringList>& rows);

// The UTF-8 bytes as uppercase hex pairs.
QString hexStringFromString(const QString& text);
// The inverse of hexStringFromString: hex pairs read as UTF-8 bytes. nullopt for non-ASCII text, an odd
// length, a pair that is not hex, or bytes that are not UTF-8.
std::optional<QString> stringFromHexString(const QString& hex);

// Each Mac OS Roman byte XOR the key's byte (repeating key), read back as Mac OS Roman; applying it twice
// with the same key restores the text. nullopt when either has no Mac OS Roman form or the key is empty.
std::optional<QString> obfuscatedMacOSRomanStringEncodedWithKey(const QString& text, const QString& key);

// The text before the first occurrence of s (the last one with LWBackwardsSearch; only at the start,
// or the end when backwards, with LWAnchoredSearch); nullopt when there is none.
std::optional<QString> substringUpToString(const QString& text, const QString& s, unsigned options = 0);
// The text without any of the given characters (code points); only LWCaseInsensitiveSearch matters.
QString stringByRemovingCharactersInSet(const QString& text, const QString& characters, unsigned options = 0);
QString stringWithUnichar(char16_t unit);

// Every converter ICU offers, named by ICU's display name in the default locale and numbered from 1 in
// ICU's order (the numbers are stable for one ICU version only).
QList<LWStringEncoding> allAvailableEncodings();
// The number of the last encoding of that display name; 0 when there is none.
int64_t numberFromLocalizedStringEncodingName(const QString& name);

// Whether something exists at the cleaned path and is a directory (isFile: is not one); links followed.
bool isDirectory(const QString& path);
bool isFile(const QString& path);
// Symbolic links stand in for aliases: the final target of a link (chains followed), else the path itself.
QString stringByResolvingAliasesInPath(const QString& path);
// The leading components both paths share (the second cleaned first); nullopt when none. The rest of
// each path after them goes to rest1 and rest2 when given. "/" is a path's first component when absolute.
std::optional<QStringList> LWCommonPathComponents(const QString& path1, const QString& path2,
                                                  QStringList* rest1 = nullptr, QStringList* rest2 = nullptr);

// The four Mac OS Roman characters of a code, the most significant byte first.
QString initWithFourCharCode(uint32_t code);
// The code of a text of exactly four Mac OS Roman bytes; otherwise '????'.
uint32_t fourCharCode(const QString& text);

// Length-prefixed byte strings (a length byte, then up to 255 bytes). The original's encoding (Mac OS
// Roman permuted onto ISO Latin-1) exists in neither ICU nor Qt; ISO Latin-1 gives the same bytes for
// every character the two share.
QString stringWithPascalString(const uint8_t* bytes);
// Writes the text into buffer (size bytes, the length byte included); false when it does not fit, the
// size is not positive, or a character has no Latin-1 byte.
bool pascalString(const QString& text, uint8_t* buffer, int16_t size);
