// Row-array matrices of doubles: zeroed allocation that reports and unwinds a
// failure, and release.
#include "LWDoubleMatrix.h"

#include <cstdio>
#include <cstdlib>

// Each row is its own zeroed block reached through an array of row pointers, and the row count is
// not stored, so the caller must keep it for the release.
double** LWAllocDoubleMatrix(uint64_t rows, uint64_t cols) {
  // A zero count still asks for one element, because calloc of size zero may return null and pass
  // for a failure.
  double** m = static_cast<double**>(std::calloc(rows ? rows : 1, sizeof(double*)));
  if (!m) {
    std::printf("Memory allocation failed while allocating for matrix[].\n");
    return nullptr;
  }
  for (uint64_t i = 0; i < rows; ++i) {
    m[i] = static_cast<double*>(std::calloc(cols ? cols : 1, sizeof(double)));
    if (!m[i]) {
      std::printf("Memory allocation failed while allocating matrix[%lu][%lu]\n", (unsigned long)rows,
                  (unsigned long)cols);
      // Only rows before i exist here: failing at i = 2 frees m[0] and m[1].
      for (uint64_t k = 0; k < i; ++k) std::free(m[k]);
      std::free(m);
      return nullptr;
    }
  }
  return m;
}

void LWFreeDoubleMatrix(double** matrix, uint32_t rows) {
  if (!matrix) return;
  // Rows go first, since their pointers live in the array freed last.
  for (uint32_t i = 0; i < rows; ++i) std::free(matrix[i]);
  std::free(matrix);
}
