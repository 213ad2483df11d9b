// Fuzz target: the native document's parameter block and TIFF directory walk on any bytes; a
// block that reads must write back to a block that reads to the same settings.
#include "ParameterBlock.h"
#include "TIFFDirectories.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TIFFDirectories dirs = readTIFFDirectories(data, size);
  if (dirs.valid && dirs.nextLinkOffsets.size() != dirs.pageCount) std::abort();
  const QString block = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  if (auto settings = settingsFromParameterBlock(block)) {
    const QString written = parameterBlockFromSettings(*settings);
    auto again = settingsFromParameterBlock(written);
    if (!again || parameterBlockFromSettings(*again) != written) std::abort();
  }
  return 0;
}
