// Stable least-significant-digit radix sorts of packed 64-bit values: the colour table
// sorts (key << 32 | location) pairs and (sort key << 32 | index) entries with them.
#pragma once

#include <cstdint>
#include <cstddef>

// Byte histograms of the upper 32 bits of a set of packed values: counts[d][b] is the number of
// values whose byte d (0 the lowest byte of the upper half) is b.
struct LWRadixHistogram {
  uint32_t counts[4][256];
};

inline void LWRadixHistogramAdd(LWRadixHistogram* h, uint32_t key) {
  ++h->counts[0][key & 0xFF];
  ++h->counts[1][(key >> 8) & 0xFF];
  ++h->counts[2][(key >> 16) & 0xFF];
  ++h->counts[3][key >> 24];
}

// Sorts values[0..n) by their upper 32 bits, keeping the order of equal keys; scratch holds
// n values. A byte that is the same in every key costs no pass. The result may end in either
// buffer: the function returns the one that holds it.
uint64_t* LWRadixSortUpper32(uint64_t* values, uint64_t* scratch, size_t n, const LWRadixHistogram& histogram);
