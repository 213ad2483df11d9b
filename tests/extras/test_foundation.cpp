// Emptiness tests, flags, BCD, byte order, the numeric reads of values and the list helpers.
// Each group is a small table of inputs and expected answers, with the edge cases that matter.
#include "Array+LWExtras.h"
#include "LWByteOrder.h"
#include "LWFoundationExtras.h"
#include "LWVariantValues.h"
#include "Object+LWExtras.h"

#include <QPointF>
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(Foundation, Emptiness) {
  struct Case {
    QVariant value;
    bool empty;
  } const cases[] = {
      {QVariant(), true},
      {QVariant::fromValue(nullptr), true},
      {QString(""), true},
      {QVariantList(), true},
      {QVariantMap(), true},
      {QByteArray(), true},
      {0, false},
      {QString("a"), false},
      {QVariantList{1}, false},
      {QPointF(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LWIsEmpty(c.value), c.empty) << c.value.typeName();
    EXPECT_EQ(isNotEmpty(c.value), !c.empty);
  }
  EXPECT_TRUE(LWIsNull(QVariant::fromValue(nullptr)));
  EXPECT_FALSE(LWIsNull(QString()));
}

TEST(Foundation, FlagsAndBCD) {
  EXPECT_EQ(LWSetFlag(0x0F, 0x30, true), 0x3Fu);
  EXPECT_EQ(LWSetFlag(0xFF, 0x0F, false), 0xF0u);
  EXPECT_EQ(LWDecimalToBCD(42), 0x42);
  EXPECT_EQ(LWDecimalToBCD(99), 0x99);
  EXPECT_EQ(LWDecimalToBCD(0), 0x00);
  EXPECT_FALSE(LWDecimalToBCD(100));
  EXPECT_FALSE(LWDecimalToBCD(255));
  EXPECT_EQ(LWBCDToDecimal(0x42), 42);
  for (int v = 0; v <= 99; ++v) EXPECT_EQ(LWBCDToDecimal(*LWDecimalToBCD(uint8_t(v))), v);
}

TEST(Foundation, ByteOrder) {
  unsigned char bytes[] = {1, 2, 3, 4, 5};
  LWReverseBytes(bytes, 5);
  EXPECT_EQ(std::memcmp(bytes, "\x05\x04\x03\x02\x01", 5), 0);
  LWReverseBytes(bytes, 1);
  EXPECT_EQ(bytes[0], 5);

  uint32_t words[] = {0x11223344u, 0xA1B2C3D4u};
  LWSwapInt32Array(words, words, 2);  // in place
  EXPECT_EQ(words[0], 0x44332211u);
  EXPECT_EQ(words[1], 0xD4C3B2A1u);
  uint16_t halves[] = {0x1234, 0xABCD}, out[2];
  LWSwapInt16Array(out, halves, 2);
  EXPECT_EQ(out[0], 0x3412);
  EXPECT_EQ(out[1], 0xCDAB);

  // 1.0f is 3F800000; its bytes reversed are 0000803F, a denormal as a float.
  EXPECT_EQ(LWSwapFloat(1.0f), 0x0000803Fu);
  // A pattern that as a float would be a signalling NaN survives as an integer.
  const float quietNaNBytesReversed = std::bit_cast<float>(0x0100807Fu);
  EXPECT_EQ(LWSwapFloat(quietNaNBytesReversed), 0x7F800001u);
  const unsigned char big[] = {0x3F, 0x80, 0x00, 0x00};
  EXPECT_EQ(LWReadSwappedFloat(big), std::endian::native == std::endian::little ? 1.0f : std::bit_cast<float>(0x0000803Fu));
}

TEST(Foundation, NumericReadsOfValues) {
  EXPECT_EQ(LWDoubleValue(QStringLiteral("  -12.5e1xyz")), -125.0);
  EXPECT_EQ(LWDoubleValue(QStringLiteral("abc")), 0.0);
  EXPECT_EQ(LWDoubleValue(QStringLiteral(".5")), 0.5);
  EXPECT_EQ(LWDoubleValue(QStringLiteral("1e999")), HUGE_VAL);
  EXPECT_FALSE(LWDoubleValue(QVariantList{}));
  EXPECT_EQ(LWIntegerValue(QStringLiteral(" 42abc")), 42);
  EXPECT_EQ(LWIntegerValue(QStringLiteral("-99999999999999999999")), INT64_MIN);
  // 2e19 passes 2^64 on its last digit: it must saturate, not wrap around to 1553255926290448384.
  EXPECT_EQ(LWIntegerValue(QStringLiteral("20000000000000000000")), INT64_MAX);
  EXPECT_EQ(LWIntegerValue(QStringLiteral("-20000000000000000000")), INT64_MIN);
  EXPECT_EQ(LWIntegerValue(QStringLiteral("9223372036854775807")), INT64_MAX);
  EXPECT_EQ(LWIntegerValue(QStringLiteral("-9223372036854775807")), -INT64_MAX);
  EXPECT_EQ(LWIntegerValue(-2.9), -2);
  EXPECT_EQ(LWIntegerValue(NAN), 0);
  EXPECT_EQ(LWIntegerValue(1e300), INT64_MAX);
  EXPECT_EQ(LWBoolValue(QStringLiteral(" 007")), true);
  EXPECT_EQ(LWBoolValue(QStringLiteral("yes")), true);
  EXPECT_EQ(LWBoolValue(QStringLiteral("no")), false);
  EXPECT_EQ(LWBoolValue(QStringLiteral("000")), false);
  EXPECT_FALSE(LWUnsignedCharValue(QStringLiteral("1")));
  EXPECT_EQ(LWUnsignedCharValue(300), 44);  // the low byte, as a cast keeps it
}

TEST(Foundation, ListHelpers) {
  EXPECT_EQ(intersectionFromLastWithArray({1, 2, 3}, {9, 2, 3}), (QVariantList{2, 3}));
  EXPECT_FALSE(intersectionFromLastWithArray({1, 2}, {3, 4}));
  EXPECT_EQ(intersectionFromFirstWithArray({1, 2, 3}, {1, 2}), (QVariantList{1, 2}));
  EXPECT_FALSE(intersectionFromFirstWithArray({}, {1}));
  EXPECT_EQ(firstObject({}), QVariant());
  EXPECT_EQ(reversedArray({1, 2, 3}), (QVariantList{3, 2, 1}));

  struct Case {
    QVariantList strings;
    QString prefix;
  } const cases[] = {
      {{QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("ab")}, QStringLiteral("ab")},
      {{QStringLiteral("x"), QStringLiteral("y")}, QString()},
      {{42}, QString()},
      {{QStringLiteral("only")}, QStringLiteral("only")},
      {{}, QString()},
      // U+1F600 and U+1F601 share their high surrogate; the prefix must not keep half a character.
      {{QStringLiteral("a\U0001F600"), QStringLiteral("a\U0001F601")}, QStringLiteral("a")},
      {{QStringLiteral("a\U0001F600b"), QStringLiteral("a\U0001F600c")}, QStringLiteral("a\U0001F600")},
  };
  for (const Case& c : cases) EXPECT_EQ(longestCommonPrefixForStrings(c.strings), c.prefix);
}

}  // namespace
