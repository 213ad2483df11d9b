// Radix sort of packed values by their upper 32 bits, one byte per pass, passes over
// constant bytes skipped (opaque images never sort by alpha).
#include "LWRadixSort.h"

uint64_t* LWRadixSortUpper32(uint64_t* values, uint64_t* scratch, size_t n, const LWRadixHistogram& histogram) {
  uint64_t* from = values;
  uint64_t* to = scratch;
  for (int digit = 0; digit < 4; ++digit) {
    const uint32_t* counts = histogram.counts[digit];
    bool constant = false;
    for (int b = 0; b < 256; ++b)
      if (counts[b] == n) { constant = true; break; }
    if (constant || n == 0) continue;
    size_t offsets[256];
    size_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      offsets[b] = sum;
      sum += counts[b];
    }
    const unsigned shift = 32u + 8u * unsigned(digit);
    for (size_t i = 0; i < n; ++i) {
      const uint64_t v = from[i];
      to[offsets[(v >> shift) & 0xFF]++] = v;
    }
    uint64_t* t = from;
    from = to;
    to = t;
  }
  return from;
}
