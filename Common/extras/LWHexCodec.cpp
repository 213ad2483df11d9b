// The hex codec. Values are copied byte-wise (never converted), and the decoder checks every
// digit before it stores anything, so a bad field can neither corrupt a value nor half-fill it.
#include "LWHexCodec.h"

#include <bit>
#include <cstring>

namespace {

// Numbers and their hexadecimal text are converted through one pair of byte routines,
// LWHexEncodeBytes and LWHexDecodeBytes. The typed C-text functions reach them through the encode
// and decode templates, and the QString functions add a local buffer or an ASCII copy on top.
// Floats and doubles pass through as unsigned integers of the same size. Both directions take
// their byte order from significantByte, so the text is the same on little-endian and big-endian
// machines. No state is kept between calls.
const char kDigits[] = "0123456789ABCDEF";

// Returns -1 for a non-digit so that callers can tell it from the digit 0. For example, 'b' gives
// 1 + 10 = 11.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Index in memory of the k-th most significant byte of an n-byte value.
unsigned significantByte(unsigned k, unsigned n) {
  // On a little-endian machine the top byte of a 4-byte value (k = 0) sits at index 3.
  return std::endian::native == std::endian::little ? n - 1 - k : k;
}

template <class T>
unsigned encode(char* destination, T value) {
  return LWHexEncodeBytes(destination, &value, sizeof value);
}

template <class T>
unsigned decode(T* value, const char* text) {
  // This has to be tested here, because LWHexDecodeBytes is only handed the address of the
  // temporary.
  if (!value) return 0;
  T temporary;
  const unsigned count = LWHexDecodeBytes(&temporary, sizeof temporary, text);
  if (count) std::memcpy(value, &temporary, sizeof temporary);
  return count;
}

template <class T>
QString encodeString(T value) {
  // Two digits per byte plus the NUL, so 9 characters for a 32-bit value.
  char buffer[2 * sizeof(T) + 1];
  encode(buffer, value);
  return QString::fromLatin1(buffer, 2 * sizeof(T));
}

template <class T>
T decodeString(const QString& text) {
  // The whole string is checked, not just the digits that are read: for a 16-bit value, "00FF"
  // followed by an accented letter gives 0, not 255.
  for (QChar c : text)
    if (c.unicode() > 0x7F) return T(0);
  // The byte array ends in a NUL, which is what stops the decoder on a string that is too short.
  const QByteArray ascii = text.toLatin1();
  T value{};
  if (!decode(&value, ascii.constData())) return T(0);
  return value;
}

}  // namespace

unsigned LWHexEncodeBytes(char* destination, const void* bytes, unsigned n) {
  if (!destination || !bytes || n < 1) return 0;
  const auto* source = static_cast<const unsigned char*>(bytes);
  for (unsigned k = 0; k < n; ++k) {
    const unsigned char b = source[significantByte(k, n)];
    // High half first: byte 0xA7 becomes 'A', then '7'.
    destination[2 * k] = kDigits[b >> 4];
    destination[2 * k + 1] = kDigits[b & 0x0F];
  }
  destination[2 * n] = '\0';
  return 2 * n;
}

unsigned LWHexDecodeBytes(void* destination, unsigned n, const char* text) {
  if (!destination || !text || n < 1) return 0;
  // Checking stops at the first character that is not a digit, so a NUL ends it within bounds.
  for (unsigned i = 0; i < 2 * n; ++i)
    if (digitValue(text[i]) < 0) return 0;
  auto* target = static_cast<unsigned char*>(destination);
  // Every digit has passed by now, so digitValue cannot give -1 here. "1F" becomes 1 << 4 | 15 =
  // 31.
  for (unsigned k = 0; k < n; ++k)
    target[significantByte(k, n)] = static_cast<unsigned char>(digitValue(text[2 * k]) << 4 | digitValue(text[2 * k + 1]));
  return 2 * n;
}

unsigned LWHexCStringFromUInt8(char* d, uint8_t v) { return encode(d, v); }
unsigned LWHexCStringFromUInt16(char* d, uint16_t v) { return encode(d, v); }
unsigned LWHexCStringFromUInt32(char* d, uint32_t v) { return encode(d, v); }
unsigned LWHexCStringFromUInt64(char* d, uint64_t v) { return encode(d, v); }
// The bit pattern is encoded, not the numeric value: 1.0f becomes "3F800000".
unsigned LWHexCStringFromFloat(char* d, float v) { return encode(d, std::bit_cast<uint32_t>(v)); }
unsigned LWHexCStringFromDouble(char* d, double v) { return encode(d, std::bit_cast<uint64_t>(v)); }

unsigned LWUInt8FromHexCString(uint8_t* v, const char* t) { return decode(v, t); }
unsigned LWUInt16FromHexCString(uint16_t* v, const char* t) { return decode(v, t); }
unsigned LWUInt32FromHexCString(uint32_t* v, const char* t) { return decode(v, t); }
unsigned LWUInt64FromHexCString(uint64_t* v, const char* t) { return decode(v, t); }

unsigned LWFloatFromHexCString(float* v, const char* t) {
  uint32_t bits;
  // decode sees only the address of bits, so a null v must be caught here.
  const unsigned count = v ? decode(&bits, t) : 0;
  if (count) std::memcpy(v, &bits, sizeof bits);
  return count;
}

unsigned LWDoubleFromHexCString(double* v, const char* t) {
  uint64_t bits;
  const unsigned count = v ? decode(&bits, t) : 0;
  if (count) std::memcpy(v, &bits, sizeof bits);
  return count;
}

QString LWHexStringFromUInt8(uint8_t v) { return encodeString(v); }
QString LWHexStringFromUInt16(uint16_t v) { return encodeString(v); }
QString LWHexStringFromUInt32(uint32_t v) { return encodeString(v); }
QString LWHexStringFromUInt64(uint64_t v) { return encodeString(v); }
QString LWHexStringFromFloat(float v) { return encodeString(std::bit_cast<uint32_t>(v)); }
QString LWHexStringFromDouble(double v) { return encodeString(std::bit_cast<uint64_t>(v)); }

uint8_t LWUInt8FromHexString(const QString& t) { return decodeString<uint8_t>(t); }
uint16_t LWUInt16FromHexString(const QString& t) { return decodeString<uint16_t>(t); }
uint32_t LWUInt32FromHexString(const QString& t) { return decodeString<uint32_t>(t); }
uint64_t LWUInt64FromHexString(const QString& t) { return decodeString<uint64_t>(t); }
// On failure the bits are all zero, which reads as +0.0f.
float LWFloatFromHexString(const QString& t) { return std::bit_cast<float>(decodeString<uint32_t>(t)); }
double LWDoubleFromHexString(const QString& t) { return std::bit_cast<double>(decodeString<uint64_t>(t)); }
