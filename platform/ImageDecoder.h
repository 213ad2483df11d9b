// Decoding an image inside the calling process, with OpenImageIO: what the decoder helper
// runs, and what the tests compare the helper's results with.
#pragma once

#include "ImageFile.h"

#include <string>

// Decodes the regular file open on fd (left open). name is the file's name, for messages and
// for picking a reader by extension when the content names none ("" for pasted data).
ImageFileResult decodeImageDescriptor(int fd, const std::string& name, const ImageFileReadOptions& options);

// readImageFile and readImageData without the helper process.
ImageFileResult readImageFileInProcess(const std::string& path, const ImageFileReadOptions& options = {});
ImageFileResult readImageDataInProcess(const void* data, size_t size, const ImageFileReadOptions& options = {});

// A reader's message made fit for a message box: its first line, valid UTF-8, a sentence long.
std::string readableReason(const std::string& message);

// The file name shown in messages: the last part of the path.
std::string imageDisplayName(const std::string& path);

// The result for a file that could not be opened as a regular file ("" when it opened fine).
ImageFileResult imageFileFailure(ImageFileError code, std::string message);
