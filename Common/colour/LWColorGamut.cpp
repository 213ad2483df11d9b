// (being written)
#include "LWColorGamut.h"
std::shared_ptr<const LWColorGamut> LWColorGamut::fromColorSpace(const ColorSpace*, int64_t) { return nullptr; }
std::shared_ptr<const LWColorGamut> LWColorGamut::fromColorSpaceChromaticities(const ColorSpaceChromaticities*, int64_t) { return nullptr; }
std::shared_ptr<const LWColorGamut> LWColorGamut::makeDefault() { return nullptr; }
std::string LWColorGamut::description() const { return {}; }
void LWColorGamut::testChromaLUT() const {}
void LWColorGamut::testMaxChromaLUT() const {}
