// Reading image files and image data into bitmaps: every format OpenImageIO reads, every
// page of a multi-page TIFF on request, with profile, resolution and straight alpha kept.
#pragma once

#include "BitmapImageRep.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class ImageFileError : int {
  None = 0,
  CannotOpen,   // missing or unreadable file
  NotAnImage,   // no reader recognises the data
  Corrupt,      // recognised, but truncated or damaged
  TooLarge,     // pixel data of 4 GiB or more
  Unsupported,  // a layout this program cannot hold (volumes, no colour channels...)
  NotRGB,       // only with ImageFileReadOptions::requireRGB
  DecoderStopped,  // the decoder crashed, ran out of time or of memory
};

struct ImageFileReadOptions {
  bool allPages = false;    // every page (subimage) instead of the first one
  bool requireRGB = false;  // refuse grey, CMYK and other non-RGB images
  double timeoutSeconds = 30;  // the decoder is stopped after this long (wall clock)
};

// The text tags a page of a file can carry ("Artist", "ImageDescription", "Software"...).
using ImageTextTags = std::map<std::string, std::string>;

struct ImageFileResult {
  // Interleaved, alpha-last, 8- or 16-bit grey or RGB, with or without alpha. A page whose file
  // is not RGB (a CMYK TIFF converted by the reader, say) gets a colour space that is not RGB.
  std::vector<std::shared_ptr<BitmapImageRep>> images;
  ImageFileError code = ImageFileError::None;
  std::string error;   // a sentence for the user when images is empty
  std::string format;  // the reader's format name ("tiff", "png", "jpeg"...)
  std::vector<ImageTextTags> textTags;  // one per image
  bool ok() const { return code == ImageFileError::None && !images.empty(); }
};

ImageFileResult readImageFile(const std::string& path, const ImageFileReadOptions& options = {});
// The same for encoded bytes held in memory (pasted or dropped data).
ImageFileResult readImageData(const void* data, size_t size, const ImageFileReadOptions& options = {});
