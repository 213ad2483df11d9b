// Failure sentences and the built-in colour spaces: plain code every process links, so the
// program itself needs no image library to read a helper's answer or word a failure.
#include "ImageFileMessages.h"

#include "ColorSpace.h"
#include "FileDescriptor.h"

#include <filesystem>
#include <lcms2.h>

namespace {

// A profile that only names a colour family, for files without one of their own whose
// pixels the reader turned into RGB: the bitmap must still say what the file held.
std::shared_ptr<const ColorSpace> placeholderSpace(cmsColorSpaceSignature family, const char* description) {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  if (!p) return nullptr;
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, family);
  cmsSetPCS(p, cmsSigLabData);
  // If this allocation fails, the profile goes on without a description rather than being given
  // up.
  if (cmsMLU* mlu = cmsMLUalloc(nullptr, 1)) {
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    // cmsWriteTag stores a copy of its own, so the text is freed here whether or not the tag was
    // written.
    cmsMLUfree(mlu);
  }
  return ColorSpace::fromHandle(p);
}

// A continuation byte has the top bits 10: 0xA9 & 0xC0 is 0x80 and passes, while the lead byte
// 0xC3 gives 0xC0 and does not.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8Length(const std::string& s, size_t i) {
  // i must be below s.size(). The casts keep bytes from 0x80 up from turning negative where char
  // is signed, which would break the range tests.
  const auto c = static_cast<unsigned char>(s[i]);
  const size_t left = s.size() - i;
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms. "é" is C3 A9 and
  // gives 2; a lone C3 at the end of the string gives 0.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && continuation(at(1)) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !continuation(at(1)) || !continuation(at(2))) return 0;
    if (c == 0xE0 && at(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && at(1) >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !continuation(at(1)) || !continuation(at(2)) || !continuation(at(3))) return 0;
    // Overlong again: a second byte below 0x90 would encode a code point under U+10000, which fits
    // in three bytes.
    if (c == 0xF0 && at(1) < 0x90) return 0;
    // F4 90 and up would lie past U+10FFFF, the last code point.
    if (c == 0xF4 && at(1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string readableReason(const std::string& message) {
  constexpr size_t kMaxBytes = 200;
  std::string out;
  size_t i = 0;
  while (i < message.size() && (message[i] == ' ' || message[i] == '\n' || message[i] == '\r' || message[i] == '\t')) ++i;
  // Leading blanks and line breaks are already skipped, so the first break met here ends the first
  // line that has text.
  for (; i < message.size() && message[i] != '\n' && message[i] != '\r';) {
    const size_t n = utf8Length(message, i);
    // Dropped characters leave no space behind: "a\tb" becomes "ab". Stepping one byte at a time
    // finds the next valid sequence after a broken one.
    if (n == 0 || (n == 1 && static_cast<unsigned char>(message[i]) < 0x20)) {
      ++i;  // invalid bytes and control characters are dropped
      continue;
    }
    // The test comes before the append, so a character is never cut in half: with 199 bytes held,
    // a two-byte one ends the text. The ellipsis comes on top of the limit.
    if (out.size() + n > kMaxBytes) {
      out += "…";
      break;
    }
    out.append(message, i, n);
    i += n;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.' || out.back() == ':')) out.pop_back();
  return out;
}

std::string imageDisplayName(const std::string& path) {
  // A path ending in a slash has an empty last part; the whole path is shown then, so a message
  // never names nothing.
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

ImageFileResult imageFileFailure(ImageFileError code, std::string message) {
  ImageFileResult r;
  r.code = code;
  r.error = std::move(message);
  return r;
}

std::shared_ptr<const ColorSpace> builtinImageSpace(int code) {
  switch (code) {
    case kBuiltinSRGB: return ColorSpace::sRGB();
    case kBuiltinGenericGray: return ColorSpace::genericGray();
    case kBuiltinCMYKPlaceholder: {
      // Made on first use and kept, so each later call returns the same space. A second profile
      // made later could carry another time and no longer compare equal.
      static const std::shared_ptr<const ColorSpace> cmyk = placeholderSpace(cmsSigCmykData, "CMYK image");
      return cmyk;
    }
    case kBuiltinLabPlaceholder: {
      static const std::shared_ptr<const ColorSpace> lab = placeholderSpace(cmsSigLabData, "Lab image");
      return lab;
    }
    case kBuiltinOtherPlaceholder: {
      static const std::shared_ptr<const ColorSpace> other = placeholderSpace(cmsSigMCH5Data, "Other image");
      return other;
    }
    default: return nullptr;
  }
}

int builtinImageSpaceCode(const ColorSpace& space) {
  // Relies on the codes being consecutive from first to last. Going through them also makes the
  // placeholders not made so far, and a space that could not be made is skipped.
  for (int code = kBuiltinSRGB; code <= kBuiltinOtherPlaceholder; ++code)
    if (auto b = builtinImageSpace(code); b && *b == space) return code;
  return 0;
}

ImageFileResult openFailure(const OpenedFile& file, const std::string& name) {
  switch (file.problem) {
    // Leaves the switch for the general sentence at the end, which gives no reason.
    case OpenFileProblem::None: break;
    case OpenFileProblem::Missing:
    case OpenFileProblem::Unreadable:
      return imageFileFailure(ImageFileError::CannotOpen, "The file “" + name + "” could not be opened: " + file.reason + ".");
    case OpenFileProblem::Folder:
      return imageFileFailure(ImageFileError::NotAnImage, "“" + name + "” is a folder, not an image file.");
    case OpenFileProblem::NotRegular:
      // The reason is set into the middle of the sentence here, so it has to read as a noun
      // phrase, unlike in the sentence for a file that could not be opened.
      return imageFileFailure(ImageFileError::NotAnImage, "“" + name + "” is " + file.reason + ", not an image file.");
  }
  return imageFileFailure(ImageFileError::CannotOpen, "The file “" + name + "” could not be opened.");
}
