// What the reader, the helpers and the program share about image files without any image
// library: the sentences failures are told in, and the colour spaces every process can name.
#pragma once

#include "ImageFile.h"

#include <memory>
#include <string>

// A reader's message made fit for a message box: its first line, valid UTF-8, a sentence long.
std::string readableReason(const std::string& message);

// The file name shown in messages: the last part of the path.
std::string imageDisplayName(const std::string& path);

// A result that is only an error.
ImageFileResult imageFileFailure(ImageFileError code, std::string message);

// Colour spaces made in this process (their profiles carry the time they were made, so no two
// processes' are equal): a code for each, 0 for any other space, and the space for a code.
// The placeholders only name the colour family of a file whose pixels the reader made RGB.
inline constexpr int kBuiltinSRGB = 1, kBuiltinGenericGray = 2, kBuiltinCMYKPlaceholder = 3,
                     kBuiltinLabPlaceholder = 4, kBuiltinOtherPlaceholder = 5;
int builtinImageSpaceCode(const ColorSpace& space);
std::shared_ptr<const ColorSpace> builtinImageSpace(int code);

struct OpenedFile;
// The error for a path that did not open as a regular file (file.problem is not None).
ImageFileResult openFailure(const OpenedFile& file, const std::string& name);
