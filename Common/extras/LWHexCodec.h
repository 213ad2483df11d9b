// Fixed-width numbers as text of hexadecimal digits and back, most significant byte first,
// floats and doubles as their IEEE-754 bit patterns, so a value read back is bit-for-bit the one written.
#pragma once

#include <QString>
#include <cstdint>

// Field widths in characters: byte 2, 16-bit 4, 32-bit 8, 64-bit 16, float 8, double 16.

// Writes the n bytes as 2n uppercase digits and a NUL (destination holds 2n + 1) and returns 2n;
// 0 and nothing written for a null pointer or n < 1.
unsigned LWHexEncodeBytes(char* destination, const void* bytes, unsigned n);
// Reads exactly 2n hexadecimal digits (either case) from text and stores the n bytes in the
// machine's order; returns 2n. Strict: when any of the 2n characters is not a hex digit (a NUL,
// a blank, a sign, an "x"), nothing is stored and 0 is returned. Also 0 for null pointers or n < 1.
unsigned LWHexDecodeBytes(void* destination, unsigned n, const char* text);

// C-text forms: encoders return the count written; decoders set *value only on success and
// return the count consumed (0 on failure), so a reader can advance by it.
unsigned LWHexCStringFromUInt8(char* destination, uint8_t value);
unsigned LWHexCStringFromUInt16(char* destination, uint16_t value);
unsigned LWHexCStringFromUInt32(char* destination, uint32_t value);
unsigned LWHexCStringFromUInt64(char* destination, uint64_t value);
unsigned LWHexCStringFromFloat(char* destination, float value);
unsigned LWHexCStringFromDouble(char* destination, double value);

unsigned LWUInt8FromHexCString(uint8_t* value, const char* text);
unsigned LWUInt16FromHexCString(uint16_t* value, const char* text);
unsigned LWUInt32FromHexCString(uint32_t* value, const char* text);
unsigned LWUInt64FromHexCString(uint64_t* value, const char* text);
unsigned LWFloatFromHexCString(float* value, const char* text);
unsigned LWDoubleFromHexCString(double* value, const char* text);

// String forms: decoders read the start of the string and give 0 on failure (a stored 0 and a
// failure look alike here; use the C-text forms to tell them apart). A string that is not pure
// ASCII fails.
QString LWHexStringFromUInt8(uint8_t value);
QString LWHexStringFromUInt16(uint16_t value);
QString LWHexStringFromUInt32(uint32_t value);
QString LWHexStringFromUInt64(uint64_t value);
QString LWHexStringFromFloat(float value);
QString LWHexStringFromDouble(double value);

uint8_t LWUInt8FromHexString(const QString& text);
uint16_t LWUInt16FromHexString(const QString& text);
uint32_t LWUInt32FromHexString(const QString& text);
uint64_t LWUInt64FromHexString(const QString& text);
float LWFloatFromHexString(const QString& text);
double LWDoubleFromHexString(const QString& text);
