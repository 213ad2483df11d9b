// Decoding an image inside the calling process, with OpenImageIO: what the decoder helper
// runs, and what the tests compare the helper's results with.
#pragma once

#include "ImageFile.h"
#include "ImageFileMessages.h"

#include <string>

// Where decoded pixels go: plain memory unless a store says otherwise (the decoder helper
// places them in memory shared with the program).
class PixelStore {
 public:
  virtual ~PixelStore() = default;
  // A zero-filled bitmap, as BitmapImageRep::create makes.
  virtual std::shared_ptr<BitmapImageRep> create(const BitmapImageRep::Layout& layout,
                                                 std::shared_ptr<const ColorSpace> space, std::string* error) = 0;
};

// Decodes the regular file open on fd (left open). name is the file's name, for messages and
// for picking a reader by extension when the content names none ("" for pasted data).
ImageFileResult decodeImageDescriptor(int fd, const std::string& name, const ImageFileReadOptions& options,
                                      PixelStore* store = nullptr);

// readImageFile and readImageData without the helper process.
ImageFileResult readImageFileInProcess(const std::string& path, const ImageFileReadOptions& options = {});
ImageFileResult readImageDataInProcess(const void* data, size_t size, const ImageFileReadOptions& options = {});
