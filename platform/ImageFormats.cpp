// Telling image formats by their signatures and extensions, limited to still-image formats:
// movie, volume and null readers are never offered a file.
#include "ImageFormats.h"

#include "FileDescriptor.h"

#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

// Names a file's format in two independent ways. By content, it reads a short prefix through the
// descriptor, tries the signatures in turn and, when none fits, looks at the file's last bytes. By
// name, it lowercases the extension and searches a fixed table of pairs. Both answer with the same
// format names or an empty string, and neither calls the other, so the caller decides which goes
// first.
struct Extension {
  const char* ext;
  const char* format;
};

// Still-image readers of OpenImageIO 2.4 and their extensions. Softimage PIC files are known
// by their extension only: that reader crashes on damaged files, so no content leads to it.
const Extension kExtensions[] = {
    {"png", "png"},      {"jpg", "jpeg"},     {"jpeg", "jpeg"},   {"jpe", "jpeg"},     {"jfif", "jpeg"},
    {"jif", "jpeg"},     {"jfi", "jpeg"},     {"tif", "tiff"},    {"tiff", "tiff"},    {"gif", "gif"},
    {"bmp", "bmp"},      {"dib", "bmp"},      {"webp", "webp"},   {"jp2", "jpeg2000"}, {"j2k", "jpeg2000"},
    {"j2c", "jpeg2000"}, {"psd", "psd"},      {"psb", "psd"},     {"pdd", "psd"},      {"exr", "openexr"},
    {"tga", "targa"},    {"tpic", "targa"},   {"dds", "dds"},     {"hdr", "hdr"},      {"rgbe", "hdr"},
    {"ppm", "pnm"},      {"pgm", "pnm"},      {"pbm", "pnm"},     {"pnm", "pnm"},      {"pfm", "pnm"},
    {"ico", "ico"},      {"sgi", "sgi"},      {"rgb", "sgi"},     {"rgba", "sgi"},     {"bw", "sgi"},
    {"fits", "fits"},    {"dpx", "dpx"},      {"cin", "cineon"},  {"iff", "iff"},      {"heic", "heif"},
    {"heif", "heif"},    {"avif", "heif"},    {"pic", "softimage"}, {"rla", "rla"},
    {"dng", "raw"},      {"cr2", "raw"},      {"cr3", "raw"},     {"nef", "raw"},      {"arw", "raw"},
    {"orf", "raw"},      {"raf", "raw"},      {"rw2", "raw"},     {"pef", "raw"},      {"srw", "raw"},
};

}  // namespace

std::string imageFormatOfContent(int fd, uint64_t size) {
  uint8_t b[136] = {0};
  // A short file fills only part of b and leaves zeros behind; n tells how much is real.
  const size_t n = readAt(fd, b, sizeof b, 0);
  auto starts = [&](const char* magic, size_t len, size_t at = 0) {
    // Lengths are passed by hand because some signatures contain zero bytes. Without the test on
    // n, a three-byte file "II*" would match "II*\0" through the zero padding.
    return n >= at + len && std::memcmp(b + at, magic, len) == 0;
  };
  if (starts("\x89PNG", 4)) return "png";
  if (starts("\xFF\xD8\xFF", 3)) return "jpeg";
  if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return "tiff";
  if (starts("GIF8", 4)) return "gif";
  if (starts("BM", 2)) return "bmp";
  // RIFF is a container for other kinds of data too, so the form name at byte 8 has to agree.
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "webp";
  if (starts("\0\0\0\x0CjP  ", 8) || starts("\xFF\x4F\xFF\x51", 4)) return "jpeg2000";
  if (starts("8BPS", 4)) return "psd";
  if (starts("\x76\x2F\x31\x01", 4)) return "openexr";
  if (starts("DDS ", 4)) return "dds";
  if (starts("#?RADIANCE", 10) || starts("#?RGBE", 6)) return "hdr";
  // strchr also finds the terminating zero, so b[1] is tested on its own to refuse "P\0". The
  // white space after the digit keeps out text that merely begins with "P5".
  if (n >= 3 && b[0] == 'P' && std::strchr("123456fF", b[1]) && b[1] && std::isspace(b[2])) return "pnm";
  if (starts("\x01\xDA", 2)) return "sgi";
  if (starts("SIMPLE  =", 9)) return "fits";
  if (starts("SDPX", 4) || starts("XPDS", 4)) return "dpx";
  if (starts("\x80\x2A\x5F\xD7", 4) || starts("\xD7\x5F\x2A\x80", 4)) return "cineon";
  if (starts("FOR4", 4) && starts("CIMG", 4, 8)) return "iff";
  if (starts("ftyp", 4, 4) && (starts("heic", 4, 8) || starts("heix", 4, 8) || starts("mif1", 4, 8) ||
                               starts("msf1", 4, 8) || starts("avif", 4, 8)))
    return "heif";
  // TGA has no signature at its start; version 2 files end with one.
  if (size >= 44) {
    char tail[18];
    if (readAt(fd, tail, sizeof tail, size - sizeof tail) == sizeof tail &&
        std::memcmp(tail, "TRUEVISION-XFILE.\0", sizeof tail) == 0)
      return "targa";
  }
  return "";
}

std::string imageFormatOfName(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  // Covers no extension and a bare dot: "photo" gives "" and "photo." gives ".".
  if (ext.size() < 2) return "";
  ext.erase(0, 1);
  // tolower is undefined for negative values, hence the cast. "Scan.JPG" becomes "jpg" and is
  // found as "jpeg".
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const Extension& e : kExtensions)
    if (ext == e.ext) return e.format;
  return "";
}
