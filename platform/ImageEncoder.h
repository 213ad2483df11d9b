// Encoding bitmaps as TIFF (LZW), PNG, JPEG, JPEG 2000, GIF and BMP, keeping the ICC profile
// and the resolution; multi-page TIFF for the native document. In the image helper, so the
// program never loads OpenImageIO; the in-process forms are what the helper runs.
#pragma once

#include "BitmapImageRep.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class ImageFileType : int { TIFF, PNG, JPEG, JPEG2000, GIF, BMP };

struct ImageEncodeOptions {
  ImageFileType type = ImageFileType::TIFF;
  bool lzw = true;             // TIFF only: LZW, else no compression
  double jpegQuality = 0.9;    // JPEG only, clamped to [0, 1]
  // String tags of the first page (TIFF: "Software", "DateTime", "ImageDescription", ...).
  std::map<std::string, std::string> attributes;
};

// The encoded file's bytes, or nullopt with *error set. Alpha is dropped from JPEG by
// compositing over white; JPEG 2000 refuses sides under 32 pixels, which its writer cannot encode.
std::optional<std::vector<uint8_t>> encodeImage(const BitmapImageRep& rep, const ImageEncodeOptions& options,
                                                std::string* error = nullptr);
// Several bitmaps as the pages of one TIFF; options.attributes go to the first page only.
std::optional<std::vector<uint8_t>> encodeTIFFPages(const std::vector<const BitmapImageRep*>& pages,
                                                    const ImageEncodeOptions& options, std::string* error = nullptr);

// The same in this process, through OpenImageIO (the helper's side, and the tests').
std::optional<std::vector<uint8_t>> encodeImageInProcess(const BitmapImageRep& rep, const ImageEncodeOptions& options,
                                                         std::string* error = nullptr);
std::optional<std::vector<uint8_t>> encodeTIFFPagesInProcess(const std::vector<const BitmapImageRep*>& pages,
                                                             const ImageEncodeOptions& options,
                                                             std::string* error = nullptr);

// The usual file name extension of a type, without the dot ("tiff", "png", "jpg", "jp2", "gif", "bmp").
const char* imageFileExtension(ImageFileType type);
