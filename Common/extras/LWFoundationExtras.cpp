// Emptiness tests over QVariant and flag words.
// Count is asked before length, as the original asks its objects.
#include "LWFoundationExtras.h"

#include "LWVariantValues.h"

bool LWIsNull(const QVariant& object) { return !object.isValid() || object.isNull(); }

bool LWIsEmpty(const QVariant& object) {
  if (LWIsNull(object)) return true;
  if (const auto count = LWCount(object)) return *count == 0;
  if (const auto length = LWLength(object)) return *length == 0;
  return false;
}

uint32_t LWSetFlag(uint32_t flags, uint32_t mask, bool on) { return on ? flags | mask : flags & ~mask; }
