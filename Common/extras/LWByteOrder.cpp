// BCD and byte-order conversion. Everything goes through memcpy and integer swaps, so no float
// with a foreign bit pattern ever passes through a floating-point register.
#include "LWByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// 0x11223344 becomes 0x44332211.
uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}
// The shifts work on int, so the cast drops what lies above 16 bits: 0x1234 gives 0x123412, cut to
// 0x3412.
uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
}  // namespace

// 0x42 gives 4 * 10 + 2 = 42. Nibbles above 9 are not rejected: 0x1F gives 25.
uint8_t LWBCDToDecimal(uint8_t bcd) { return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F)); }

std::optional<uint8_t> LWDecimalToBCD(uint8_t value) {
  if (value > 99) return std::nullopt;
  // For 42, 4 << 4 | 2 is 0x42.
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

void LWReverseBytes(void* buffer, size_t length) {
  if (!buffer || length < 2) return;
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::reverse(bytes, bytes + length);
}

void LWSwapInt32Array(uint32_t* destination, const uint32_t* source, size_t count) {
  if (!destination || !source) return;
  // Each element is read before its own slot is written, which is what lets the conversion run in
  // place.
  for (size_t i = 0; i < count; ++i) destination[i] = swap32(source[i]);
}

void LWSwapInt16Array(uint16_t* destination, const uint16_t* source, size_t count) {
  if (!destination || !source) return;
  for (size_t i = 0; i < count; ++i) destination[i] = swap16(source[i]);
}

float LWReadSwappedFloat(const void* pointer) {
  uint32_t bits;
  // Copying bytes puts no alignment demand on the pointer, but four readable bytes must be there.
  std::memcpy(&bits, pointer, sizeof bits);
  return std::bit_cast<float>(swap32(bits));
}

uint32_t LWSwapFloat(float value) { return swap32(std::bit_cast<uint32_t>(value)); }
