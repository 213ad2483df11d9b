// A page hint for the hue shift's new destination: huge pages, so that scattered writes
// neither fault nor miss the TLB one small page at a time.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "LWHueShiftWorkers.h"

namespace {

// The whole pages inside [p, p + n).
bool innerPages(uint8_t* p, uint64_t n, uintptr_t* start, uintptr_t* length) {
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (e <= a) return false;
  *start = a;
  *length = e - a;
  return true;
}

}  // namespace

void LWPreferHugePages(uint8_t* p, uint64_t n) {
  uintptr_t a, len;
  if (innerPages(p, n, &a, &len)) madvise(reinterpret_cast<void*>(a), len, MADV_HUGEPAGE);
}
