// Joins single-page TIFF files: each later file is appended without its header, every offset
// it holds is moved by where it landed, and the directories are linked in order.
#include "TIFFPageJoin.h"

#include <cstring>
#include <set>

namespace {

class Joiner {
 public:
  explicit Joiner(std::vector<uint8_t>& out) : out_(out) {}

  // Appends one file; false when it cannot be joined safely.
  bool append(const std::vector<uint8_t>& file) {
    if (file.size() < 8 || file.size() > UINT32_MAX) return false;
    const bool big = file[0] == 'M';
    if (!((file[0] == 'I' && file[1] == 'I') || (file[0] == 'M' && file[1] == 'M'))) return false;
    if (!first_ && big != big_) return false;
    big_ = big;
    if (u16(file.data() + 2) != 42) return false;  // BigTIFF and anything else
    if (first_) {
      out_.assign(file.begin(), file.end());
      base_ = 0;
    } else {
      if (out_.size() % 2) out_.push_back(0);  // directories and values start on a word boundary
      base_ = uint64_t(out_.size()) - 8;
      if (base_ + file.size() > UINT32_MAX) return false;
      out_.insert(out_.end(), file.begin() + 8, file.end());
    }
    fileSize_ = file.size();
    visited_.clear();
    const uint32_t directory = u32(file.data() + 4);
    size_t nextLink = 0;
    if (!relocateDirectory(directory, 0, &nextLink)) return false;
    if (u32(at(nextLink)) != 0) return false;  // a file of one page only
    if (!first_) put32(at(previousLink_), uint32_t(directory + base_));
    previousLink_ = nextLink;
    first_ = false;
    return true;
  }

 private:
  std::vector<uint8_t>& out_;
  bool first_ = true;
  bool big_ = false;
  uint64_t base_ = 0;      // where offset 0 of the current file lies in out_
  uint64_t fileSize_ = 0;  // the current file's size
  size_t previousLink_ = 0;
  std::set<uint64_t> visited_;  // offsets already moved in the current file

  uint8_t* at(uint64_t offsetInOut) { return out_.data() + offsetInOut; }
  uint16_t u16(const uint8_t* p) const { return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
  uint32_t u32(const uint8_t* p) const {
    return big_ ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  void put16(uint8_t* p, uint16_t v) const {
    p[big_ ? 0 : 1] = uint8_t(v >> 8);
    p[big_ ? 1 : 0] = uint8_t(v);
  }
  void put32(uint8_t* p, uint32_t v) const {
    for (int i = 0; i < 4; ++i) p[big_ ? 3 - i : i] = uint8_t(v >> (8 * i));
  }
  // An offset of the current file that lies inside it (past its header) with room for bytes.
  bool inside(uint64_t offset, uint64_t bytes) const { return offset >= 8 && offset <= fileSize_ && bytes <= fileSize_ - offset; }
  bool firstVisit(uint64_t offset) { return visited_.insert(offset).second; }

  static uint64_t typeSize(uint16_t type) {
    switch (type) {
      case 1: case 2: case 6: case 7: return 1;   // BYTE ASCII SBYTE UNDEFINED
      case 3: case 8: return 2;                   // SHORT SSHORT
      case 4: case 9: case 11: case 13: return 4; // LONG SLONG FLOAT IFD
      case 5: case 10: case 12: return 8;         // RATIONAL SRATIONAL DOUBLE
      default: return 0;
    }
  }
  static bool holdsOffsets(uint16_t tag) { return tag == 273 || tag == 324; }  // strip and tile offsets
  static bool pointsToDirectory(uint16_t tag) { return tag == 34665 || tag == 34853 || tag == 40965; }
  // Offsets this joiner does not follow: sub-images, old-style JPEG, free lists, maker notes.
  static bool refused(uint16_t tag) { return tag == 330 || tag == 513 || tag == 288 || tag == 37500; }

  // Moves the directory at offset (of the current file) and what it points to; *nextLink is
  // where its link to the next directory lies in out_.
  bool relocateDirectory(uint64_t offset, int depth, size_t* nextLink) {
    if (depth > 2 || !inside(offset, 2) || !firstVisit(offset)) return false;
    const uint64_t count = u16(at(base_ + offset));
    if (count == 0 || !inside(offset, 2 + 12 * count + 4)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      uint8_t* entry = at(base_ + offset + 2 + 12 * i);
      const uint16_t tag = u16(entry), type = u16(entry + 2);
      const uint64_t n = u32(entry + 4), size = typeSize(type);
      if (size == 0 || refused(tag)) return false;
      const uint64_t bytes = n * size;
      uint64_t values = base_ + offset + 2 + 12 * i + 8;  // in out_
      if (bytes > 4) {
        const uint64_t v = u32(entry + 8);
        if (!inside(v, bytes)) return false;
        put32(entry + 8, uint32_t(v + base_));
        values = base_ + v;
      }
      if (holdsOffsets(tag)) {
        if ((type != 3 && type != 4) || (bytes > 4 && !firstVisit(values - base_))) return false;
        for (uint64_t k = 0; k < n; ++k) {
          uint8_t* p = at(values + k * size);
          const uint64_t v = type == 3 ? u16(p) : u32(p);
          if (!inside(v, 0)) return false;
          if (type == 3) {
            if (v + base_ > 0xFFFF) return false;
            put16(p, uint16_t(v + base_));
          } else {
            put32(p, uint32_t(v + base_));
          }
        }
      } else if (pointsToDirectory(tag)) {
        if ((type != 4 && type != 13) || n != 1) return false;
        const uint64_t sub = u32(entry + 8);
        size_t subNext = 0;
        if (!relocateDirectory(sub, depth + 1, &subNext) || u32(at(subNext)) != 0) return false;
        put32(entry + 8, uint32_t(sub + base_));
      }
    }
    *nextLink = size_t(base_ + offset + 2 + 12 * count);
    return true;
  }
};

}  // namespace

std::optional<std::vector<uint8_t>> joinTIFFPages(const std::vector<std::vector<uint8_t>>& files) {
  if (files.empty()) return std::nullopt;
  std::vector<uint8_t> out;
  Joiner joiner(out);
  try {
    for (const auto& file : files)
      if (!joiner.append(file)) return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return out;
}
