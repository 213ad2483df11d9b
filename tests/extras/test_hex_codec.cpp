// The hex codec against published IEEE-754 bit patterns, a bit-exact random round trip and the
// strict decoder's refusals.
#include "LWHexCodec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// Each value goes out through both encoders and back through the decoder, in upper and lower case.
// The returned count of 16 leaves out the terminator, hence the buffer of 17.
TEST(HexCodec, PublishedDoublePatterns) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {1.0, "3FF0000000000000"},  {1.0 / 2.2, "3FDD1745D1745D17"}, {2.2, "400199999999999A"},
      {-1.0, "BFF0000000000000"}, {-0.0, "8000000000000000"},      {std::numeric_limits<double>::infinity(), "7FF0000000000000"},
      {0.1, "3FB999999999999A"},  {std::numeric_limits<double>::denorm_min(), "0000000000000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LWHexStringFromDouble(c.value), QLatin1String(c.text));
    char buffer[17];
    EXPECT_EQ(LWHexCStringFromDouble(buffer, c.value), 16u);
    EXPECT_STREQ(buffer, c.text);
    // The starting value is none of the table's, so a decoder that reports success without storing
    // is caught.
    double back = 42.0;
    EXPECT_EQ(LWDoubleFromHexCString(&back, c.text), 16u);
    // Bits are compared because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.value)) << c.text;
    const QByteArray lower = QByteArray(c.text).toLower();
    back = 42.0;
    EXPECT_EQ(LWDoubleFromHexCString(&back, lower.constData()), 16u);
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.value));
  }
}

TEST(HexCodec, IntegersAndFloatsMostSignificantFirst) {
  EXPECT_EQ(LWHexStringFromFloat(1.0f), QStringLiteral("3F800000"));
  // -2.5 is -1.25 * 2: sign 1, exponent 127 + 1 = 128 and fraction 0.25 give C0200000, whatever
  // the byte order of the machine.
  EXPECT_EQ(LWHexStringFromFloat(-2.5f), QStringLiteral("C0200000"));
  EXPECT_EQ(LWHexStringFromUInt8(10), QStringLiteral("0A"));
  EXPECT_EQ(LWHexStringFromUInt8(255), QStringLiteral("FF"));
  EXPECT_EQ(LWHexStringFromUInt16(0x1234), QStringLiteral("1234"));
  EXPECT_EQ(LWHexStringFromUInt32(0xDEADBEEF), QStringLiteral("DEADBEEF"));
  EXPECT_EQ(LWHexStringFromUInt64(0x0123456789ABCDEFull), QStringLiteral("0123456789ABCDEF"));
  EXPECT_EQ(LWUInt32FromHexString("deadbeef"), 0xDEADBEEFu);
  EXPECT_EQ(LWUInt16FromHexString("1234"), 0x1234);
  EXPECT_EQ(LWFloatFromHexString("3F800000"), 1.0f);
}

TEST(HexCodec, ReaderAdvancesFieldByField) {
  // A byte then a double, as the parameter block is read.
  const char* text = "7F3FF0000000000000";
  uint8_t version = 0;
  // A reader takes just the digits of its own type and ignores what follows. Its count is the
  // offset of the next field, here 2.
  ASSERT_EQ(LWUInt8FromHexCString(&version, text), 2u);
  EXPECT_EQ(version, 127);
  double gamma = 0;
  ASSERT_EQ(LWDoubleFromHexCString(&gamma, text + 2), 16u);
  EXPECT_EQ(gamma, 1.0);
}

TEST(HexCodec, RandomBitPatternsRoundTripExactly) {
  // The fixed seed makes a failing pattern come up again on the next run.
  std::mt19937_64 random(20261218);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    // Every pattern, NaN payloads included, stays the same pattern.
    char text[17];
    LWHexCStringFromDouble(text, std::bit_cast<double>(bits));
    double back;
    ASSERT_EQ(LWDoubleFromHexCString(&back, text), 16u);
    ASSERT_EQ(std::bit_cast<uint64_t>(back), bits) << text;
    // The shift takes the 32 bits from the middle of the same random number, and the cast drops
    // those above.
    const uint32_t bits32 = static_cast<uint32_t>(bits >> 17);
    LWHexCStringFromFloat(text, std::bit_cast<float>(bits32));
    float backFloat;
    ASSERT_EQ(LWFloatFromHexCString(&backFloat, text), 8u);
    // NaN differs from itself as a float, so only the bits can be compared.
    ASSERT_EQ(std::bit_cast<uint32_t>(backFloat), bits32) << text;
  }
}

// A refusal returns 0 and leaves the target alone, so 7.0 must survive. Some entries have the full
// 16 bytes, such as the one with the inner blank, so a length check alone would not refuse them.
TEST(HexCodec, StrictDecoderRefusesAndStoresNothing) {
  const char* const bad[] = {
      nullptr,
      "",
      "3",
      "3FF0000000",           // 10 characters
      " 3FF0000000000000",    // a blank
      "3FF00000 0000000",     // a blank inside
      "+3FF0000000000000",    // a sign
      "-3FF0000000000000",
      "0x3FF0000000000000",   // a prefix
      "3FF000000000000G",     // not a digit
      "3FF00000000000\xC3\xA9", // not ASCII
  };
  for (const char* text : bad) {
    double value = 7.0;
    EXPECT_EQ(LWDoubleFromHexCString(&value, text), 0u) << (text ? text : "NULL");
    EXPECT_EQ(value, 7.0);
    if (text) {
      // The string form has no count to return, so a refusal can only show as 0.0, the same as a
      // real zero.
      EXPECT_EQ(LWDoubleFromHexString(QString::fromUtf8(text)), 0.0) << text;
    }
  }
  uint8_t byte = 9;
  for (const char* text : {"7", "7 ", " 7", "-1", "x1", "G0"}) {
    EXPECT_EQ(LWUInt8FromHexCString(&byte, text), 0u) << text;
    EXPECT_EQ(byte, 9);
  }
  EXPECT_EQ(LWUInt8FromHexString(QStringLiteral("7F\u00E9")), 0);  // a string that is not pure ASCII
  char out[4] = "abc";
  // Encoding no bytes writes nothing, not even a terminator, so the old text stays.
  EXPECT_EQ(LWHexEncodeBytes(out, &byte, 0), 0u);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(LWHexEncodeBytes(nullptr, &byte, 1), 0u);
  EXPECT_EQ(LWHexDecodeBytes(&byte, 0, "00"), 0u);
}

}  // namespace
