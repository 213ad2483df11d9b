// Fuzz target: the hex codec's strict readers on any text, and what they accept written back
// to the same digits.
#include "LWHexCodec.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Gives one input to the 64-bit, double and byte readers in turn and aborts when accepted text is
// not written back at the expected length. For the integer and the bytes the digits must match
// too, after upper-casing the input, so lower-case hex is accepted as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
  const char* t = text.c_str();
  char out[64];
  uint64_t u64 = 0;
  if (unsigned n = LWUInt64FromHexCString(&u64, t)) {
    if (n != 16 || LWHexCStringFromUInt64(out, u64) != 16) std::abort();
    for (unsigned i = 0; i < 16; ++i)
      if (out[i] != std::toupper(static_cast<unsigned char>(t[i]))) std::abort();
  }
  double d = 0;
  if (LWDoubleFromHexCString(&d, t) && LWHexCStringFromDouble(out, d) != 16) std::abort();
  uint8_t bytes[32];
  // Half the input length, capped at the buffer: 70 characters ask for 32 bytes, while a single
  // character asks for 0 and skips the check.
  const unsigned want = unsigned(std::min<size_t>(size / 2, sizeof bytes));
  if (want > 0 && LWHexDecodeBytes(bytes, want, t) == 2 * want) {
    char again[2 * sizeof bytes + 1];
    if (LWHexEncodeBytes(again, bytes, want) != 2 * want) std::abort();
    for (unsigned i = 0; i < 2 * want; ++i)
      if (again[i] != std::toupper(static_cast<unsigned char>(t[i]))) std::abort();
  }
  (void)LWHexStringFromUInt32(uint32_t(size));
  return 0;
}
