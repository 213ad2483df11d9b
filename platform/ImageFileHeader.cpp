// The header checks of the three common formats; other known formats pass on their signature.
// Nothing here decodes: a header that passes can still fail in the full reading.
#include "ImageFileHeader.h"

#include "FileDescriptor.h"
#include "ImageFormats.h"

#include <cstdint>
#include <cstring>

namespace {

uint32_t bigEndian(const uint8_t* b, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
  return v;
}

bool pngLooksUsable(int fd) {
  uint8_t b[26];
  if (readAt(fd, b, sizeof b, 0) != sizeof b) return false;
  if (bigEndian(b + 8, 4) != 13 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  if (bigEndian(b + 16, 4) == 0 || bigEndian(b + 20, 4) == 0) return false;
  const uint8_t colourType = b[25];
  return colourType == 2 || colourType == 3 || colourType == 6;  // truecolour, palette, with alpha
}

bool isStartOfFrame(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Walks the marker segments up to the frame header; each must lie inside the file.
bool jpegLooksUsable(int fd, uint64_t size) {
  uint64_t at = 2;
  for (int segments = 0; segments < 256; ++segments) {
    uint8_t m[2];
    if (readAt(fd, m, 2, at) != 2 || m[0] != 0xFF) return false;
    if (m[1] == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD7)) {  // standalone markers
      at += 2;
      continue;
    }
    if (m[1] == 0xD8 || m[1] == 0xD9 || m[1] == 0xDA) return false;  // no frame before the data
    uint8_t len[2];
    if (readAt(fd, len, 2, at + 2) != 2) return false;
    const uint32_t length = bigEndian(len, 2);
    if (length < 2 || at + 2 + length > size) return false;
    if (isStartOfFrame(m[1])) {
      uint8_t f[6];
      if (length < 8 || readAt(fd, f, sizeof f, at + 4) != sizeof f) return false;
      const uint32_t width = bigEndian(f + 3, 2), components = f[5];
      return width != 0 && components == 3 && length >= 8 + 3 * components;
    }
    at += 2 + length;
  }
  return false;
}

bool tiffLooksUsable(int fd, uint64_t size) {
  uint8_t h[8];
  if (readAt(fd, h, sizeof h, 0) != sizeof h) return false;
  const bool little = h[0] == 'I';
  auto value = [little](const uint8_t* b, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(b[little ? i : n - 1 - i]) << (8 * (little ? i : n - 1 - i));
    return v;
  };
  if (value(h + 2, 2) == 43) return size >= 16;  // BigTIFF: left to the reader
  const uint64_t ifd = value(h + 4, 4);
  uint8_t c[2];
  if (ifd < 8 || readAt(fd, c, 2, ifd) != 2) return false;
  const uint32_t count = value(c, 2);
  if (count == 0 || ifd + 2 + 12ull * count > size) return false;
  for (uint32_t i = 0; i < count && i < 512; ++i) {
    uint8_t e[12];
    if (readAt(fd, e, sizeof e, ifd + 2 + 12ull * i) != sizeof e) return false;
    if (value(e, 2) != 262) continue;  // PhotometricInterpretation
    const uint32_t photometric = value(e + 8, 2);
    return photometric != 0 && photometric != 1 && photometric != 4 && photometric != 5;
  }
  return true;
}

}  // namespace

bool imageHeaderLooksUsable(const std::string& path) {
  const OpenedFile file = openRegularFile(path);
  if (!file.fd) return false;
  const int fd = file.fd.get();
  const uint64_t size = fileSize(fd);
  const std::string format = imageFormatOfContent(fd, size);
  if (format == "png") return pngLooksUsable(fd);
  if (format == "jpeg") return jpegLooksUsable(fd, size);
  if (format == "tiff") return tiffLooksUsable(fd, size);
  return !format.empty();
}
