// Row-array matrices of doubles (an array of separately allocated rows), kept for
// callers that want that shape; the gamut itself stores one flat vector.
#pragma once

#include <cstdint>

// rows zeroed rows of cols doubles; null (after a message on standard output) when
// an allocation fails.
double** LWAllocDoubleMatrix(uint64_t rows, uint64_t cols);
// Frees each of the rows and the array; nothing for null.
void LWFreeDoubleMatrix(double** matrix, uint32_t rows);
