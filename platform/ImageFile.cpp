// Reading image files and pasted image data: only regular files, each decoded in the decoder
// helper by one reader chosen by content or extension, every failure a sentence naming the file.
#include "ImageFile.h"

#include "DecoderProcess.h"
#include "FileDescriptor.h"
#include "ImageFileMessages.h"

ImageFileResult readImageFile(const std::string& path, const ImageFileReadOptions& options) {
  OpenedFile file = openRegularFile(path);
  const std::string name = imageDisplayName(path);
  if (file.problem != OpenFileProblem::None) return openFailure(file, name);
  return decodeInHelper(file.fd.get(), name, options);
}

ImageFileResult readImageData(const void* data, size_t size, const ImageFileReadOptions& options) {
  if (!data || size == 0) return imageFileFailure(ImageFileError::NotAnImage, "The data is empty, not an image.");
  UniqueFd fd = memoryFileWith(data, size);
  if (!fd) return imageFileFailure(ImageFileError::CannotOpen, "The image data could not be stored for reading.");
  return decodeInHelper(fd.get(), "", options);
}
