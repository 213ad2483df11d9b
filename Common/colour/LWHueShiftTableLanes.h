// Colour-table entries through the LCh shift four at a time in vector lanes (AVX2 and FMA, chosen
// at run time), to linear RGB: entries near one of the shift's edges are left to the one-colour way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LWHueShiftRowLanes.h"

// Up to kCapacity entries' LCh components in; state (kRowLaneUnselected, kRowLaneWritten or
// kRowLaneExact) and, when written, the shifted colour's linear, clamped RGBA out.
struct LWTableLanesBatch {
  static constexpr size_t kCapacity = 64;
  size_t count = 0;
  alignas(32) double L[kCapacity], C[kCapacity], h[kCapacity], a[kCapacity];
  alignas(32) double rgba[4][kCapacity];
  uint8_t state[kCapacity];
};

// l as LWMakeRowLanes fills it for the shift.
void LWShiftTableLanes(const LWRowLanes& l, LWTableLanesBatch* b);
