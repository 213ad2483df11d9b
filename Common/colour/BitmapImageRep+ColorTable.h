// Building the colour table and the hue spectrum of a bitmap, once per image, gamma and
// model, on the builder thread; the results are immutable and read without locks.
#pragma once

#include "BitmapImageRep.h"
#include "LChColorTable.h"

#include <cstdint>
#include <vector>

// Every distinct colour of rep (keyed by its 8-bit red, green, blue and alpha; 16-bit samples
// by their most significant byte), converted from linear unpremultiplied RGB into the model
// (0 LCh(uv), 1 LCh(ab), 2 HCL, 3 HSB, 4 and above HSL). The result's status says why a table
// is empty; failures are also printed to standard error.
LChColorTable createLChColorTableWithImageGamma(const BitmapImageRep& rep, double gamma, int64_t model);

struct LChColorTableOptions {
  unsigned workers = 0;  // threads that build the table; 0: as many as the processors and the image allow
};
// The same table, whatever the number of workers.
LChColorTable createLChColorTableWithOptions(const BitmapImageRep& rep, double gamma, int64_t model,
                                             const LChColorTableOptions& options);

// The 361 bands of a table (the table's model decides the hue unit). rep is not used.
LChSpectrum createLChSpectrumFromLChColorTable(const BitmapImageRep& rep, const LChColorTable& table);
LChSpectrum createLChSpectrumFromLChColorTable(const LChColorTable& table);

// 361 entries, one per degree of component 0 (radians) with pixel-weighted means of components
// 1 and 2; empty when memory runs out.
std::vector<color_table_lch_entry_info> createLChColorSpectrumFromColorTable(const BitmapImageRep& rep,
                                                                             const color_table_lch_entry_info* colors,
                                                                             uint64_t count);
