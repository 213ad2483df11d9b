// ICC colour spaces over Little CMS: parsing, identity, family and raw tag reads.
// A profile cut short is refused when parsed, since Little CMS reads each tag only when asked.
#include "ColorSpace.h"

#include <lcms2.h>

#include <cstring>

namespace {

// Packs the characters with the first one highest: "rXYZ" becomes 0x7258595A. Going through
// uint8_t keeps a char above 0x7F from spreading its sign bit over the others.
cmsTagSignature tagSignature(const char s[4]) {
  return cmsTagSignature((uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
                         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3])));
}

// The first save, with no buffer, only asks for the size; the second writes the bytes. Failure
// gives an empty vector, and the handle stays open for the caller to close.
std::vector<uint8_t> serialise(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  if (!cmsSaveProfileToMem(p, nullptr, &n) || n == 0) return {};
  std::vector<uint8_t> bytes(n);
  if (!cmsSaveProfileToMem(p, bytes.data(), &n)) return {};
  bytes.resize(n);
  return bytes;
}

}  // namespace

ColorSpace::~ColorSpace() {
  if (profile_) cmsCloseProfile(cmsHPROFILE(profile_));
}

std::shared_ptr<const ColorSpace> ColorSpace::fromICC(const void* data, size_t size) {
  // 132 bytes are the 128-byte ICC header and the tag count. The upper limit keeps the size within
  // the 32-bit casts below.
  if (!data || size < 132 || size > (size_t(1) << 30)) return nullptr;
  // Little CMS reads tags lazily; a profile cut short must be refused here, not on first use.
  const uint8_t* b = static_cast<const uint8_t*>(data);
  // The header opens with the profile's size, high byte first: 00 00 02 0C means 524 bytes. Extra
  // bytes after that length are accepted.
  const uint32_t declared = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  if (declared > size) return nullptr;
  cmsHPROFILE p = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
  if (!p) return nullptr;
  std::shared_ptr<ColorSpace> cs(new ColorSpace);
  // From here the destructor closes the handle.
  cs->profile_ = p;
  cs->icc_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);

  // CMYK and Lab, for example, both become Other; components_ still tells their channel counts
  // apart.
  switch (cmsGetColorSpace(p)) {
    case cmsSigRgbData: cs->model_ = Model::RGB; break;
    case cmsSigGrayData: cs->model_ = Model::Grey; break;
    default: cs->model_ = Model::Other; break;
  }
  cs->components_ = int(cmsChannelsOf(cmsGetColorSpace(p)));
  cs->version_ = cmsGetProfileVersion(p);

  char buf[512] = {0};
  if (cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", buf, sizeof buf) > 0) cs->name_ = buf;

  cmsUInt8Number id[16];
  cmsGetHeaderProfileID(p, id);
  bool zero = true;
  for (uint8_t b : id) zero = zero && b == 0;
  if (zero) {
    // The header's ID is optional; compute it on a scratch copy so the stored bytes stay as given.
    cmsHPROFILE scratch = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    // If the copy cannot be opened or the digest fails, id keeps its zeros and the profile is
    // still accepted.
    if (scratch && cmsMD5computeID(scratch)) cmsGetHeaderProfileID(scratch, id);
    if (scratch) cmsCloseProfile(scratch);
  }
  std::memcpy(cs->id_.data(), id, 16);
  return cs;
}

// Takes over the handle and closes it even when serialising fails. Parsing the saved bytes again
// gives built-in profiles the same fields as profiles read from files.
std::shared_ptr<const ColorSpace> ColorSpace::fromHandle(void* handle) {
  cmsHPROFILE p = cmsHPROFILE(handle);
  if (!p) return nullptr;
  std::vector<uint8_t> bytes = serialise(p);
  cmsCloseProfile(p);
  return fromICC(bytes);
}

std::shared_ptr<const ColorSpace> ColorSpace::sRGB() {
  // Built on first use, once even if threads race here, and then shared by all callers.
  static const std::shared_ptr<const ColorSpace> space = fromHandle(cmsCreate_sRGBProfile());
  return space;
}

std::shared_ptr<const ColorSpace> ColorSpace::genericGray() {
  static const std::shared_ptr<const ColorSpace> space = [] {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    // The profile keeps its own copy of the curve, so this one can be freed before the profile is
    // serialised.
    cmsFreeToneCurve(curve);
    return fromHandle(p);
  }();
  return space;
}

std::optional<std::vector<uint8_t>> ColorSpace::rawTag(const char signature[4]) const {
  // Reading a tag moves the read position inside the shared profile, so even this const method
  // must keep other threads out.
  std::lock_guard<std::mutex> hold(lock_);
  cmsHPROFILE p = cmsHPROFILE(profile_);
  cmsTagSignature sig = tagSignature(signature);
  if (!p || !cmsIsTag(p, sig)) return std::nullopt;
  cmsUInt32Number n = cmsReadRawTag(p, sig, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::vector<uint8_t> bytes(n);
  // A read shorter than the announced size counts as failure, so no partly filled tag is returned.
  if (cmsReadRawTag(p, sig, bytes.data(), n) != n) return std::nullopt;
  return bytes;
}

// Two nulls match, but a null never matches a real space; it does not stand for sRGB here as it
// does when a bitmap is created.
bool sameColorSpace(const std::shared_ptr<const ColorSpace>& a, const std::shared_ptr<const ColorSpace>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}
