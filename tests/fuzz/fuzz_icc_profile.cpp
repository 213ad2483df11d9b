// Fuzz target: ICC profile bytes from files, parsed into a colour space and asked what it is.
// An accepted profile must hold together and come back unchanged from its own bytes.
#include "ColorSpace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto space = ColorSpace::fromICC(data, size);
  if (!space) return 0;
  if (space->isRGB() && space->numberOfColorComponents() != 3) std::abort();
  (void)space->name();
  (void)space->rawTag("wtpt");
  auto again = ColorSpace::fromICC(space->iccData());
  if (!again || *again != *space) std::abort();
  return 0;
}
