// Registration of the standard value transformers under their class names.
// Done once by an explicit call: self-registering statics would be dropped by the linker.
#include "LWValueTransformers.h"

#include <mutex>

namespace {
template <class T>
void registerOne(const char* name) {
  ValueTransformer::setValueTransformer(std::make_shared<const T>(), QString::fromLatin1(name));
}
}  // namespace

void registerStandardValueTransformers() {
  static std::once_flag once;
  std::call_once(once, [] {
#define LW_REGISTER(T) registerOne<T>(#T)
    LW_REGISTER(LWPathToIconValueTransformer);
    LW_REGISTER(LWFloatToPercentValueTransformer);
    LW_REGISTER(LWFloatGreaterThanZeroTransformer);
    LW_REGISTER(LWIntegerNotZeroTransformer);
    LW_REGISTER(LWIntegerIsTwoTransformer);
    LW_REGISTER(LWAnythingToBoolTransformer);
    LW_REGISTER(LWAnythingToBoolNegatedTransformer);
    LW_REGISTER(LWBoolToStringTransformer);
    LW_REGISTER(LWFontNameToDisplayNameTransformer);
    LW_REGISTER(LWRadiansToDegreesTransformer);
    LW_REGISTER(LWNormalizedFloatToDegreesTransformer);
    LW_REGISTER(LWDateToWeekdayValueTransformer);
    LW_REGISTER(LWNormalizedFloatToUnsignedCharTransformer);
#undef LW_REGISTER
  });
}
