// Tests of the string extras: separated values, hex text, the scrambler, encodings, paths,
// four-character codes and length-prefixed strings.
#include "String+LWExtras.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using Rows = QList<QStringList>;

// Feeds literal inputs to the string helpers and compares exact results, so each expectation
// documents one parsing or conversion rule. The tests share no state and can run in any order; the
// path test works in its own temporary directory. Conversions that have an inverse, such as hex
// text, the scrambler, four-character codes and length-prefixed strings, are checked in both
// directions. Many helpers signal refusal by an optional without a value, so an empty string
// remains a legitimate result.
TEST(StringExtrasLines, SplitsEveryKindOfTerminator) {
  EXPECT_EQ(componentsSeparatedByLineBreaks(""), QStringList());
  // The pair \r\n is one terminator: four components come back, with no empty one between a and b.
  EXPECT_EQ(componentsSeparatedByLineBreaks("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(componentsSeparatedByLineBreaks(QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c"),
            (QStringList{"a", "b", "c"}));
  // A final terminator opens one more, empty component, so two line feeds give three. Only the
  // empty text gives none.
  EXPECT_EQ(componentsSeparatedByLineBreaks("a\n"), (QStringList{"a", ""}));
  EXPECT_EQ(componentsSeparatedByLineBreaks("\n\n"), (QStringList{"", "", ""}));
}

TEST(StringExtrasLines, SeparatorComesFromTheFirstDataLine) {
  // The comma in the comment line does not count. The first data line holds a tab, which decides
  // the matter before "c,d" is reached.
  EXPECT_EQ(componentSeparator("# comment, with comma\r\na\tb\nc,d"), QString("\t"));
  // Blank lines are passed over as well, so "a,b" decides and the later tab is ignored.
  EXPECT_EQ(componentSeparator("\n\na,b\n\tc\n"), QString(","));
  EXPECT_FALSE(componentSeparator("# only\n\n").has_value());
}

TEST(StringExtrasTables, HeaderKeyedTableSkipsEmptyPairsAndRows) {
  const QVariantList t = componentsSeparatedByCommasAndBreaks("x,y\n1,\n# note\n,\n3,4\n");
  // Entry 0 carries the header's keys. "1," keeps only x because its y is empty, the note and the
  // lone comma give no row, and "3,4" fills both keys: three entries in all.
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].toMap().value("keys").toStringList(), (QStringList{"x", "y"}));
  EXPECT_EQ(t[1].toMap(), (QVariantMap{{"x", "1"}}));
  EXPECT_EQ(t[2].toMap(), (QVariantMap{{"x", "3"}, {"y", "4"}}));
  const QVariantList tabs = componentsSeparatedByTabsAndBreaks("k\tv\na\tb");
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_EQ(tabs[1].toMap(), (QVariantMap{{"k", "a"}, {"v", "b"}}));
}

TEST(StringExtrasCSV, QuotesCommasAndWhitespace) {
  // Blanks around a field are trimmed, but blanks, commas and line breaks inside quotes are kept,
  // and a doubled quote stands for one. A row whose fields are all empty disappears, while "a,"
  // keeps its empty second field.
  struct Case {
    const char* text;
    Rows rows;
  } cases[] = {
      {" a , \"b,c\" , d \n", {{"a", "b,c", "d"}}},
      {"\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
      {"a\n\n\nb", {{"a"}, {"b"}}},
      {"\"  padded \",x", {{"  padded ", "x"}}},
      {"\"two\nlines\",z\r\n", {{"two\nlines", "z"}}},
      {"a b , c", {{"a b", "c"}}},
      {",\n,,\n", {}},
      {"a,", {{"a", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(csvRows(c.text), c.rows) << c.text;
}

TEST(StringExtrasTSV, EveryTabSeparatesAField) {
  // Consecutive tabs are not merged, and a leading or trailing tab yields an empty field: "\tx\t"
  // has three. Blanks around a field are trimmed and blank lines give no row.
  struct Case {
    const char* text;
    Rows rows;
  } cases[] = {
      {"a\t\tb", {{"a", "", "b"}}},
      {"a\tb\n\nc\td\n", {{"a", "b"}, {"c", "d"}}},
      {" a \t b ", {{"a", "b"}}},
      {"\tx\t", {{"", "x", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tsvRows(c.text), c.rows) << c.text;
}

TEST(StringExtrasCSV, DictionariesFromRows) {
  EXPECT_FALSE(dictionariesFromCSVRows({}).has_value());
  // The first row is the header. In the next row, "2" is dropped because its header is empty and
  // "4" because it has no header. The row without fields adds nothing, but the one holding an
  // empty string does, since empty values are kept here.
  const auto t = dictionariesFromCSVRows({{"a", "", "c"}, {"1", "2", "3", "4"}, {}, {""}});
  ASSERT_TRUE(t.has_value());
  ASSERT_EQ(t->size(), 3);
  EXPECT_EQ((*t)[1].toMap(), (QVariantMap{{"a", "1"}, {"c", "3"}}));
  EXPECT_EQ((*t)[2].toMap(), (QVariantMap{{"a", ""}}));
}

TEST(StringExtrasHex, RoundTripsThroughUTF8) {
  // U+00E9 takes two bytes in UTF-8, C3 and A9, so one character becomes four upper-case digits.
  EXPECT_EQ(hexStringFromString(QString::fromUtf8("é")), QString("C3A9"));
  EXPECT_EQ(hexStringFromString(""), QString(""));
  for (const char* s : {"", "plain", "é and ü", "日本", "😀"}) {
    const QString text = QString::fromUtf8(s);
    EXPECT_EQ(stringFromHexString(hexStringFromString(text)), std::optional<QString>(text)) << s;
  }
  EXPECT_EQ(stringFromHexString("c3a9"), std::optional<QString>(QString::fromUtf8("é")));
  // In turn: an odd number of digits, letters that are not hex digits, a UTF-8 lead byte without
  // its continuation, and a byte that UTF-8 never uses.
  for (const char* bad : {"ABC", "ZZ", "C3", "FF"}) EXPECT_FALSE(stringFromHexString(bad).has_value()) << bad;
  EXPECT_FALSE(stringFromHexString(QString::fromUtf8("éé")).has_value());
}

TEST(StringExtrasScrambler, IsItsOwnInverse) {
  const QString text = QString::fromUtf8("Tintamar – Café ™");
  const auto once = obfuscatedMacOSRomanStringEncodedWithKey(text, "key");
  ASSERT_TRUE(once.has_value());
  EXPECT_NE(*once, text);
  // Applying the same key a second time restores the text. This needs the scrambled form to be
  // representable in Mac OS Roman too.
  EXPECT_EQ(obfuscatedMacOSRomanStringEncodedWithKey(*once, "key"), std::optional<QString>(text));
  // An empty key is refused, and so is text that Mac OS Roman cannot encode.
  EXPECT_FALSE(obfuscatedMacOSRomanStringEncodedWithKey(text, "").has_value());
  EXPECT_FALSE(obfuscatedMacOSRomanStringEncodedWithKey(QString::fromUtf8("日本"), "k").has_value());
}

TEST(StringExtrasSearch, SubstringAndRemoval) {
  EXPECT_EQ(substringUpToString("key=value=x", "="), std::optional<QString>("key"));
  EXPECT_EQ(substringUpToString("key=value=x", "=", LWBackwardsSearch), std::optional<QString>("key=value"));
  // Ignoring case, the lower-case c at index 2 matches before the capital at index 5.
  EXPECT_EQ(substringUpToString("abcABC", "C", LWCaseInsensitiveSearch), std::optional<QString>("ab"));
  EXPECT_FALSE(substringUpToString("abc", "x").has_value());
  // An anchored search accepts a match only at the start, and b sits at index 1.
  EXPECT_FALSE(substringUpToString("abc", "b", LWAnchoredSearch).has_value());
  EXPECT_EQ(stringByRemovingCharactersInSet("a-b_c-d", "-_"), QString("abcd"));
  EXPECT_EQ(stringByRemovingCharactersInSet("AbaB", "a", LWCaseInsensitiveSearch), QString("bB"));
  EXPECT_EQ(stringWithUnichar(u'é'), QString::fromUtf8("é"));
}

TEST(StringExtrasEncodings, ListComesFromICU) {
  // The size is asserted first because the entry at index 3 is read further down.
  const QList<LWStringEncoding> all = allAvailableEncodings();
  ASSERT_GT(all.size(), 10);
  bool utf8 = false;
  for (const LWStringEncoding& e : all) {
    EXPECT_FALSE(e.name.isEmpty());
    utf8 = utf8 || e.name == "UTF-8";
  }
  EXPECT_TRUE(utf8);
  // Several converters may share a display name: the last one answers.
  const int64_t n = numberFromLocalizedStringEncodingName(all[3].name);
  // Numbers count from 1, hence the index n - 1 below, which leaves 0 free to mean an unknown
  // name. With a shared display name the answer may lie after entry 3 but not before it.
  ASSERT_GE(n, all[3].number);
  EXPECT_EQ(all[n - 1].name, all[3].name);
  EXPECT_EQ(numberFromLocalizedStringEncodingName("no such encoding"), 0);
}

TEST(StringExtrasPaths, FilesDirectoriesLinksAndCommonComponents) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("f.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(isDirectory(dir.path()));
  EXPECT_FALSE(isFile(dir.path()));
  EXPECT_TRUE(isFile(file));
  // No folder "sub" is created, so the path must be tidied as text before the file system is
  // asked.
  EXPECT_TRUE(isFile(dir.path() + "/sub/../f.txt"));
  EXPECT_FALSE(isFile(dir.filePath("missing")));
  EXPECT_FALSE(isDirectory(dir.filePath("missing")));

  const QString link1 = dir.filePath("l1"), link2 = dir.filePath("l2");
  ASSERT_TRUE(QFile::link(file, link1));
  ASSERT_TRUE(QFile::link(link1, link2));
  // Both links are followed, l2 to l1 to the file. The canonical path is expected because the
  // temporary directory may itself lie behind a link.
  EXPECT_EQ(stringByResolvingAliasesInPath(link2), QFileInfo(file).canonicalFilePath());
  EXPECT_EQ(stringByResolvingAliasesInPath(file), file);
  ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("broken")));
  // A link whose target does not exist comes back unchanged.
  EXPECT_EQ(stringByResolvingAliasesInPath(dir.filePath("broken")), dir.filePath("broken"));

  QStringList r1, r2;
  // The "." component is ignored, so the paths share "/", "usr" and "lib"; what follows goes to
  // the two output lists.
  EXPECT_EQ(LWCommonPathComponents("/usr/lib/x", "/usr/./lib/y/z", &r1, &r2),
            std::optional<QStringList>({"/", "usr", "lib"}));
  EXPECT_EQ(r1, QStringList{"x"});
  EXPECT_EQ(r2, (QStringList{"y", "z"}));
  EXPECT_FALSE(LWCommonPathComponents("a/b", "c/d").has_value());
}

TEST(StringExtrasCodes, FourCharCodes) {
  // The first character lands in the highest byte: 'a' is 0x61 and leads the number.
  EXPECT_EQ(fourCharCode("abcd"), 0x61626364u);
  EXPECT_EQ(initWithFourCharCode(0x61626364u), QString("abcd"));
  // Four question marks are the answer for any text that is not exactly four Mac OS Roman
  // characters, as in the next two cases.
  EXPECT_EQ(fourCharCode("abc"), 0x3F3F3F3Fu);
  EXPECT_EQ(fourCharCode("abcde"), 0x3F3F3F3Fu);
  EXPECT_EQ(fourCharCode(QString::fromUtf8("日本語字")), 0x3F3F3F3Fu);
  // Mac OS Roman: 0xA5 is the bullet, 0x8E is e-acute.
  EXPECT_EQ(initWithFourCharCode(0x8EA56162u), QString::fromUtf8("é•ab"));
  EXPECT_EQ(fourCharCode(QString::fromUtf8("é•ab")), 0x8EA56162u);
}

TEST(StringExtrasCodes, PascalStrings) {
  uint8_t buf[8] = {};
  ASSERT_TRUE(pascalString(QString::fromUtf8("café"), buf, sizeof buf));
  // The length byte comes first, so the four characters occupy bytes 1 to 4, and the é in byte 4
  // is stored as 0xE9.
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[4], 0xE9);
  EXPECT_EQ(stringWithPascalString(buf), QString::fromUtf8("café"));
  // Nine characters need ten bytes with the length byte, but the buffer has eight. With a size of
  // 0 there is no room even for the length.
  EXPECT_FALSE(pascalString("too long!", buf, sizeof buf));
  EXPECT_FALSE(pascalString("x", buf, 0));
  EXPECT_FALSE(pascalString(QString::fromUtf8("日"), buf, sizeof buf));
  uint8_t big[400] = {};
  // The buffer would hold 300 characters, but a single length byte cannot count beyond 255.
  EXPECT_FALSE(pascalString(QString(300, 'a'), big, 400));
  EXPECT_TRUE(pascalString(QString(255, 'a'), big, 400));
}

}  // namespace
