// Fuzz target: the in-process image decoder on bytes in memory, every page, and the bitmaps it
// gives checked against their own layout.
#include "ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageFileReadOptions options;
  options.allPages = true;
  const ImageFileResult r = readImageDataInProcess(data, size, options);
  if (r.ok() != r.error.empty() || r.images.size() != r.textTags.size()) std::abort();
  uint64_t sum = 0;
  for (const auto& rep : r.images) {
    const uint8_t* p = rep->bitmapData();
    const uint64_t bytes = rep->totalBytes();
    // Touch the first and last byte: a bitmap shorter than its layout shows here under ASan.
    if (bytes) sum += p[0] + p[bytes - 1];
  }
  return int(sum & 0);
}
