// Walking TIFF directories: every offset and count is checked against the data before use.
// A directory seen twice ends the walk, so a looping chain cannot hang it; BigTIFF is not walked.
#include "TIFFDirectories.h"

#include <set>

namespace {

// Follows the chain of page directories in a TIFF held in memory and can cut that chain short in a
// copy. readTIFFDirectories reads through Bytes, which hides the byte order, and records where
// each directory's link lies. tiffWithFirstPages later uses those positions, so it needs the same
// data the walk was given.
struct Bytes {
  const uint8_t* data;
  size_t size;
  bool big;
  // Comparing n with size - at avoids the overflow that at + n could have; u16 and u32 check
  // nothing, so callers check the range first.
  bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint16_t u16(size_t at) const {
    return big ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at + 1] << 8 | data[at]);
  }
  uint32_t u32(size_t at) const {
    return big ? uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8 | data[at + 3]
               : uint32_t(data[at + 3]) << 24 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 1]) << 8 | data[at];
  }
};

constexpr uint16_t kTagSoftware = 305;
constexpr uint16_t kTagArtist = 315;
constexpr uint16_t kTypeASCII = 2;

std::optional<std::string> asciiValue(const Bytes& b, size_t entry) {
  if (b.u16(entry + 2) != kTypeASCII) return std::nullopt;
  const uint32_t count = b.u32(entry + 4);
  // Up to four bytes sit in the entry itself, at its offset 8; from five on, that field holds the
  // text's offset in the data.
  const size_t at = count <= 4 ? entry + 8 : size_t(b.u32(entry + 8));
  if (!b.has(at, count)) return std::nullopt;
  std::string s(reinterpret_cast<const char*>(b.data + at), count);
  const size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

}  // namespace

bool hasTIFFSignature(const uint8_t* data, size_t size) {
  if (!data || size < 4) return false;
  const bool little = data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0;
  const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
  return little || big;
}

TIFFDirectories readTIFFDirectories(const uint8_t* data, size_t size, size_t maxPages) {
  TIFFDirectories d;
  // Eight bytes cover the header, so the reads at 2 and 4 below need no further check.
  if (!data || size < 8) return d;
  if (!((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) return d;
  const Bytes b{data, size, data[0] == 'M'};
  if (b.u16(2) != 42) return d;  // BigTIFF is not walked here
  d.bigEndian = b.big;
  std::set<size_t> seen;
  size_t ifd = b.u32(4);
  while (ifd != 0 && d.pageCount < maxPages) {
    if (!b.has(ifd, 2) || !seen.insert(ifd).second) break;
    const size_t n = b.u16(ifd);
    const size_t entries = ifd + 2;
    const size_t link = entries + n * 12;
    // One check covers the entries and the four-byte link after them: with ifd = 8 and n = 2,
    // entries is 10, link is 34, and the data must reach 38.
    if (!b.has(entries, n * 12 + 4)) break;
    if (d.pageCount == 0) {
      for (size_t i = 0; i < n; ++i) {
        const size_t e = entries + i * 12;
        const uint16_t tag = b.u16(e);
        // If a tag is repeated, the last entry wins, even when it yields no text.
        if (tag == kTagSoftware) d.software = asciiValue(b, e);
        if (tag == kTagArtist) d.artist = asciiValue(b, e);
      }
    }
    d.nextLinkOffsets.push_back(link);
    ++d.pageCount;
    ifd = b.u32(link);
  }
  // A broken later directory keeps the pages already counted; a broken first one leaves the result
  // invalid.
  d.valid = d.pageCount > 0;
  return d;
}

std::vector<uint8_t> tiffWithFirstPages(const uint8_t* data, size_t size, const TIFFDirectories& dirs, size_t pages) {
  if (!dirs.valid || pages < 1 || pages > dirs.nextLinkOffsets.size()) return {};
  const size_t link = dirs.nextLinkOffsets[pages - 1];
  if (link > size || size - link < 4) return {};
  std::vector<uint8_t> copy;
  try {
    copy.assign(data, data + size);
  } catch (const std::bad_alloc&) {
    return {};
  }
  // A zero link ends the chain and reads the same in either byte order; the later pages' bytes
  // stay in the copy, so no offsets move.
  for (int i = 0; i < 4; ++i) copy[link + size_t(i)] = 0;
  return copy;
}
