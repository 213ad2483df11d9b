// Seeded noise, and the harder copies of a photograph made with it that the tests and the
// benchmarks share: 8-bit samples widened to 16 bits with dither, and 8-bit samples with noise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "BitmapImageRep.h"

namespace dithered {

// Seeded noise that every standard library gives alike (splitmix64).
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  // Uniform in [-amplitude, amplitude].
  int next(int amplitude) {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return int(z % uint64_t(2 * amplitude + 1)) - amplitude;
  }

 private:
  uint64_t state_;
};

// The samples of an 8-bit bitmap widened (x 257) with ±dither of seeded noise (none for 0):
// with 128 the low bits all differ, a true 16-bit photograph.
inline std::shared_ptr<BitmapImageRep> sixteenBitCopy(const BitmapImageRep& rep8, int dither) {
  BitmapImageRep::Layout l = rep8.layout();
  l.bitsPerSample = 16;
  l.bytesPerRow = 0;
  std::shared_ptr<BitmapImageRep> rep16 = BitmapImageRep::create(l, rep8.colorSpace());
  const uint8_t* s = rep8.bitmapData();
  auto* d = reinterpret_cast<uint16_t*>(rep16->bitmapData());
  Noise noise(16);
  for (uint64_t i = 0; i < rep8.totalBytes(); ++i)
    d[i] = uint16_t(std::clamp(s[i] * 257 + (dither ? noise.next(dither) : 0), 0, 65535));
  return rep16;
}

// The 8-bit bitmap with ±amplitude of seeded noise on every sample: with 3, millions of distinct
// colours, a colour-rich photograph.
inline std::shared_ptr<BitmapImageRep> noisyCopy(const BitmapImageRep& rep8, int amplitude) {
  std::shared_ptr<BitmapImageRep> rich = BitmapImageRep::create(rep8.layout(), rep8.colorSpace());
  Noise noise(8);
  const uint8_t* s = rep8.bitmapData();
  uint8_t* d = rich->bitmapData();
  for (uint64_t i = 0; i < rep8.totalBytes(); ++i) d[i] = uint8_t(std::clamp(s[i] + noise.next(amplitude), 0, 255));
  return rich;
}

}  // namespace dithered
