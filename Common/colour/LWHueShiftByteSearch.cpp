// The thresholds where each byte of an encoded linear value begins, found once per shift by
// bisection on the doubles, and the guess table that starts each search near its answer.
#include <algorithm>
#include <cmath>

#include "LWHueShiftByteSearch.h"

using namespace lw_hueshift;


void LWFillHueShiftByteThresholds(HueShiftByteThresholds* t, double gamma) {
  t->gamma = gamma;
  t->window = 0.0;
  if (!(gamma > 0.0) || !std::isfinite(gamma)) return;
  // Outside the window, v^gamma differs from a start's by far more than pow's error.
  const double window = 1e-9 / std::min(gamma, 1.0);
  if (!(window < 1e-3)) return;
  t->start[0] = 0.0;
  t->guessKeys = 0;
  auto bits = bitsOf;
  auto value = valueOfBits;
  for (unsigned b = 1; b < 256; ++b) {
    // Non-negative doubles order as their bits: bisect between a value below b and one at b or more.
    uint64_t lo = bits(0.0), hi = bits(1.0);
    const double guess = std::pow((b - 0.5) / 255.0, 1.0 / gamma);
    if (std::isfinite(guess) && guess > 0.0) {
      const double below = guess * (1.0 - 1e-10), above = std::min(1.0, guess * (1.0 + 1e-10));
      if (byteByPow(below, gamma) < b && byteByPow(above, gamma) >= b) lo = bits(below), hi = bits(above);
    }
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (byteByPow(value(mid), gamma) >= b) hi = mid;
      else lo = mid;
    }
    t->start[b] = value(hi);
  }
  // The keys from start[1]'s (or 64 binades below 1) to 1's.
  constexpr int shift = HueShiftByteThresholds::kKeyShift;
  const uint64_t top = bits(1.0) >> shift;
  uint64_t key0 = bits(t->start[1]) >> shift;
  if (top - key0 + 1 > HueShiftByteThresholds::kMaxKeys) key0 = top + 1 - HueShiftByteThresholds::kMaxKeys;
  unsigned b = 0;
  for (uint64_t k = 0; k <= top - key0; ++k) {
    const double lowest = value((key0 + k) << shift);
    while (b < 255 && t->start[b + 1] <= lowest) ++b;
    t->firstByte[k] = uint8_t(b);
  }
  t->guessKey0 = key0;
  t->guessKeys = top - key0 + 1;
  t->window = window;
}
