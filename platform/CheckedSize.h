// Size arithmetic on values that come from files: products that say when they wrap
// around instead of handing back a small, wrong size.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

// The product of the factors, or nullopt when it does not fit in 64 bits.
inline std::optional<uint64_t> checkedProduct(std::initializer_list<uint64_t> factors) {
  uint64_t total = 1;
  for (uint64_t f : factors)
    if (__builtin_mul_overflow(total, f, &total)) return std::nullopt;
  return total;
}
