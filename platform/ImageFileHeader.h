// A quick look at an image file's first bytes: whether its header is whole and names an RGB
// image, so a window can be shown for it before the pixels are read.
#pragma once

#include <string>

// True when the content is a known image format and, for PNG, JPEG and TIFF, the header is
// intact (its segments lie inside the file, its size is not zero) and names colour, not grey
// or CMYK. False for anything else, unknown formats included: only the full reading can tell.
// Reads a few hundred bytes at most; any thread.
bool imageHeaderLooksUsable(const std::string& path);
