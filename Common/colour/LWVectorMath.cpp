// pow over arrays: glibc's AVX2 variant (libmvec) when the processor has it, else std::pow,
// so one binary runs on any x86-64.
#include "LWVectorMath.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>

// Raises each element of an array to one shared power. LWPowArray enters powLanes just when
// haveLanes is true, because its instructions would fault on a processor without AVX2 and FMA;
// otherwise a scalar loop does the work. Each group is loaded before it is stored, which is what
// lets out equal x.
extern "C" __m256d _ZGVdN4vv_pow(__m256d, __m256d);

namespace {

__attribute__((target("avx2,fma"))) void powLanes(const double* x, double y, double* out, size_t n) {
  const __m256d vy = _mm256_set1_pd(y);
  size_t i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _ZGVdN4vv_pow(_mm256_loadu_pd(x + i), vy));
  if (i < n) {
    // Pads the last 1 to 3 values with 1.0 so that no lane touches memory past the arrays: with n
    // = 6, i stops at 4 and two lanes are padding.
    double in[4] = {1.0, 1.0, 1.0, 1.0}, res[4];
    for (size_t j = i; j < n; ++j) in[j - i] = x[j];
    _mm256_storeu_pd(res, _ZGVdN4vv_pow(_mm256_loadu_pd(in), vy));
    for (size_t j = i; j < n; ++j) out[j] = res[j - i];
  }
}

bool haveLanes() {
  static const bool lanes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return lanes;
}

}  // namespace

bool LWVectorMathInLanes() { return haveLanes(); }

void LWPowArray(const double* x, double y, double* out, size_t n) {
  if (haveLanes()) return powLanes(x, y, out, n);
  for (size_t i = 0; i < n; ++i) out[i] = std::pow(x[i], y);
}

#else

bool LWVectorMathInLanes() { return false; }

void LWPowArray(const double* x, double y, double* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = std::pow(x[i], y);
}

#endif
