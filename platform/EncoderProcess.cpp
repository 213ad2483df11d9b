// Encoding in the image helper: the pages are written into a memory file, a helper encodes
// them with OpenImageIO and hands the file's bytes back in another, so the program never loads it.
#include "ImageEncoder.h"

#include "DecodedImageMemory.h"
#include "DecoderProcess.h"
#include "FileDescriptor.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Far longer than any real image takes (a large JPEG 2000 takes seconds), but not for ever.
constexpr double kEncodeSeconds = 600;

std::optional<std::vector<uint8_t>> fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> encodeInHelper(const std::vector<const BitmapImageRep*>& pages,
                                                   const ImageEncodeOptions& options, std::string* error) {
  // Refused here as the encoder would: nothing is handed over for them.
  if (pages.empty()) return fail(error, "There is no image to encode.");
  for (const BitmapImageRep* p : pages)
    if (!p || p->pixelsWide() <= 0 || p->pixelsHigh() <= 0) return fail(error, "There is no image to encode.");
  if (options.type == ImageFileType::JPEG2000 && (pages.front()->pixelsWide() < 32 || pages.front()->pixelsHigh() < 32))
    return fail(error, "JPEG 2000 needs an image of at least 32 × 32 pixels.");

  // Both memory files are sized here: the helper may not grow files. Unwritten, they cost nothing.
  UniqueFd input(::memfd_create("tintamar-encode-pages", MFD_CLOEXEC));
  UniqueFd answer = answerMemoryFile("tintamar-encoded");
  if (!input || !answer)
    return fail(error, "There is not enough memory to encode the image.");
  std::string why;
  if (!writeImagesForEncoding(input.get(), pages, options.attributes, &why)) return fail(error, why);

  DecoderRequest request;
  request.flags = DecoderRequest::Encode;
  request.cpuSeconds = int64_t(kEncodeSeconds) + 1;
  request.encodeType = int32_t(options.type);
  request.encodeLZW = options.lzw ? 1 : 0;
  request.encodeQuality = options.jpegQuality;
  static const char kName[] = "the image";
  request.nameBytes = sizeof kName - 1;
  std::memcpy(request.name, kName, request.nameBytes);

  switch (runDecoderHelper(request, input.get(), answer.get(), kEncodeSeconds)) {
    case HelperEnd::Done: break;
    case HelperEnd::NotStarted:
      return fail(error, std::string("The image could not be encoded: Tintamar's image helper (") + kDecoderHelperName +
                             ") could not be started.");
    case HelperEnd::TimedOut: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", kEncodeSeconds);
      return fail(error, std::string("The image could not be encoded: it took longer than ") + seconds + " seconds.");
    }
    case HelperEnd::OutOfCPU: return fail(error, "The image could not be encoded: it took too long.");
    case HelperEnd::Failed:
      return fail(error, "The image could not be encoded: the encoder stopped (it crashed or ran out of memory).");
  }
  input.reset();  // the copy of the pages goes before the bytes are read back
  return readEncodedAnswer(answer.get(), error);
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeImage(const BitmapImageRep& rep, const ImageEncodeOptions& options,
                                                std::string* error) {
  return encodeInHelper({&rep}, options, error);
}

std::optional<std::vector<uint8_t>> encodeTIFFPages(const std::vector<const BitmapImageRep*>& pages,
                                                    const ImageEncodeOptions& options, std::string* error) {
  ImageEncodeOptions o = options;
  o.type = ImageFileType::TIFF;
  return encodeInHelper(pages, o, error);
}

const char* imageFileExtension(ImageFileType type) {
  switch (type) {
    case ImageFileType::TIFF: return "tiff";
    case ImageFileType::PNG: return "png";
    case ImageFileType::JPEG: return "jpg";
    case ImageFileType::JPEG2000: return "jp2";
    case ImageFileType::GIF: return "gif";
    case ImageFileType::BMP: return "bmp";
  }
  return "tiff";
}

