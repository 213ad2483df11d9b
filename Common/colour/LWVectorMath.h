// pow over arrays, four lanes at a time where the processor has AVX2 and FMA (glibc's vector
// math library, within a few ulps of std::pow), one at a time otherwise; chosen at run time.
#pragma once

#include <cstddef>

// out[i] = pow(x[i], y) for i < n; out may be x.
void LWPowArray(const double* x, double y, double* out, size_t n);

// Whether LWPowArray runs in vector lanes on this processor.
bool LWVectorMathInLanes();
