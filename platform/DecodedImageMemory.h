// The shared memory files between the program and its image helper: pixels in page-aligned
// blocks, then one block of layouts, profiles, sizes and text tags (what a decoder read, or the
// pages the program gives an encoder), and an encoder's answer, its file's bytes.
#pragma once

#include "ImageDecoder.h"

#include <cstdint>
#include <optional>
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

// The program's side of encoding: writes pages (with text tags for the first) into the empty
// memory file fd as readDecodedImages reads them, without mapping it. Every profile goes as its
// bytes, so the encoder embeds exactly the program's. False with *error set when it cannot.
bool writeImagesForEncoding(int fd, const std::vector<const BitmapImageRep*>& pages, const ImageTextTags& firstPageTags,
                            std::string* error);

// An encoder's answer: the encoded bytes, or the sentence why there are none (the helper's side,
// through a mapping, as writeDecodedImages writes).
bool writeEncodedAnswer(int fd, const std::optional<std::vector<uint8_t>>& bytes, const std::string& error,
                        void (*reserve)(uint64_t));
// The program's side; nullopt with *error set for a failure or a malformed answer.
std::optional<std::vector<uint8_t>> readEncodedAnswer(int fd, std::string* error);
