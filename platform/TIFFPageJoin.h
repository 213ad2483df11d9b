// Joining single-page classic TIFF files into one multi-page file, so pages can be encoded
// apart (at once, on several cores) and still be saved as one file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The pages in order, each file's directory moved behind the ones before it and every offset
// in it (strips, out-of-line values, the EXIF and GPS directories) moved with it. nullopt for
// anything it does not understand (BigTIFF, mixed byte orders, more than one page in a file,
// a tag whose value might be an offset it does not know, offsets out of range, over 4 GB):
// the caller then encodes the pages together instead.
std::optional<std::vector<uint8_t>> joinTIFFPages(const std::vector<std::vector<uint8_t>>& files);
