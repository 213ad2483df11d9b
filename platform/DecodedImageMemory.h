// The shared memory file through which the decoder helper hands back what it read: pixels in
// page-aligned blocks, then one block of layouts, profiles, sizes and text tags.
#pragma once

#include "ImageDecoder.h"

#include <cstdint>
#include <string>
#include <vector>

// Room the program reserves in the (sparse) memory file: costs nothing until written.
constexpr uint64_t kDecodedMemoryBytes = uint64_t(1) << 40;

// The helper's side: bitmaps made in the memory file, each in its own mapped pages.
class SharedPixelStore : public PixelStore {
 public:
  // fd: the memory file, already sized; before each bitmap is mapped, reserve(bytes) is called
  // (the helper raises its address-space limit by that much).
  explicit SharedPixelStore(int fd, uint64_t capacity);
  std::shared_ptr<BitmapImageRep> create(const BitmapImageRep::Layout& layout, std::shared_ptr<const ColorSpace> space,
                                         std::string* error) override;
  void (*reserve)(uint64_t bytes) = nullptr;

  // Where a bitmap made here begins in the file, or 0 when it was not made here.
  uint64_t offsetOf(const BitmapImageRep& rep) const;
  uint64_t end() const { return next_; }

 private:
  struct Block {
    const uint8_t* data;
    uint64_t offset;
  };
  int fd_;
  uint64_t capacity_;
  uint64_t next_;
  std::vector<Block> blocks_;
};

// Writes the result's header and descriptions into the memory file (the pixels are already
// there, made by the store). False when the file cannot take them.
bool writeDecodedImages(int fd, const ImageFileResult& result, const SharedPixelStore& store);

// Reads the helper's answer back, checking every offset and size against the file's; the
// bitmaps map the helper's pages (no copy). A malformed answer is an error naming the file.
ImageFileResult readDecodedImages(int fd, const std::string& name);
