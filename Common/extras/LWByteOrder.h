// Packed-BCD bytes and byte-order reversal of buffers, 16- and 32-bit words and floats.
// A float with reversed bytes travels as a 32-bit integer: as a float it could be a signalling NaN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// (high nibble) * 10 + low nibble.
uint8_t LWBCDToDecimal(uint8_t bcd);
// Tens in the high nibble, units in the low; nullopt for values over 99.
std::optional<uint8_t> LWDecimalToBCD(uint8_t value);

// Reverses the first length bytes in place; nothing for a length below 2.
void LWReverseBytes(void* buffer, size_t length);
// destination[i] = source[i] with its bytes reversed, i < count; the two may be the same buffer.
void LWSwapInt32Array(uint32_t* destination, const uint32_t* source, size_t count);
void LWSwapInt16Array(uint16_t* destination, const uint16_t* source, size_t count);
// The float whose bytes are the four at pointer in reverse order.
float LWReadSwappedFloat(const void* pointer);
// The bit pattern of value with its four bytes reversed.
uint32_t LWSwapFloat(float value);
