// Reading image files and pasted image data: only regular files, each decoded by one reader
// chosen by content or extension, every failure a short sentence naming the file.
#include "ImageFile.h"

#include "ImageDecoder.h"

ImageFileResult readImageFile(const std::string& path, const ImageFileReadOptions& options) {
  return readImageFileInProcess(path, options);
}

ImageFileResult readImageData(const void* data, size_t size, const ImageFileReadOptions& options) {
  return readImageDataInProcess(data, size, options);
}
