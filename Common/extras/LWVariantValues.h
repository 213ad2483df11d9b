// Reading QVariants the way the original's objects answer floatValue, integerValue, count and
// length: numbers and strings answer the numeric reads, lists and maps count, strings and bytes length.
#pragma once

#include <QVariant>
#include <cstdint>
#include <optional>

bool LWIsNumber(const QVariant& value);  // a bool or any arithmetic type
bool LWIsString(const QVariant& value);  // QString

// The numeric reads: nullopt when the value does not answer them (nil, a list, an image...).
// Strings are read like the original's: leading blanks, then the longest numeric prefix, else 0.
std::optional<double> LWDoubleValue(const QVariant& value);
std::optional<float> LWFloatValue(const QVariant& value);
// Truncates toward zero; NaN gives 0 and out-of-range values saturate.
std::optional<int64_t> LWIntegerValue(const QVariant& value);
// Strings: true when the first character after blanks, a sign and leading zeros is Y, y, T, t or 1-9.
std::optional<bool> LWBoolValue(const QVariant& value);
// Numbers only (strings do not answer it); keeps the low byte of the integer value, as a cast would.
std::optional<uint8_t> LWUnsignedCharValue(const QVariant& value);

// Element count of lists, string lists and maps; character count of strings, byte count of bytes.
std::optional<qsizetype> LWCount(const QVariant& value);
std::optional<qsizetype> LWLength(const QVariant& value);
