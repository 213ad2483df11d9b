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

}  // namespace

struct PreparedEncoding {
  UniqueFd input;   // the pages, as writeImagesForEncoding lays them out
  UniqueFd answer;  // the helper's answer
  ImageEncodeOptions options;
};

std::shared_ptr<PreparedEncoding> prepareEncoding(const std::vector<const BitmapImageRep*>& pages,
                                                  const ImageEncodeOptions& options, std::string* error) {
  const auto refuse = [error](std::string message) {
    fail(error, std::move(message));
    return nullptr;
  };
  // Refused here as the encoder would: nothing is handed over for them.
  if (pages.empty()) return refuse("There is no image to encode.");
  for (const BitmapImageRep* p : pages)
    if (!p || p->pixelsWide() <= 0 || p->pixelsHigh() <= 0) return refuse("There is no image to encode.");
  if (options.type == ImageFileType::JPEG2000 && (pages.front()->pixelsWide() < 32 || pages.front()->pixelsHigh() < 32))
    return refuse("JPEG 2000 needs an image of at least 32 × 32 pixels.");

  // Both memory files are sized here: the helper may not grow files. Unwritten, they cost nothing.
  auto prepared = std::make_shared<PreparedEncoding>();
  prepared->input = UniqueFd(::memfd_create("tintamar-encode-pages", MFD_CLOEXEC));
  prepared->answer = answerMemoryFile("tintamar-encoded");
  prepared->options = options;
  if (!prepared->input || !prepared->answer) return refuse("There is not enough memory to encode the image.");
  std::string why;
  if (!writeImagesForEncoding(prepared->input.get(), pages, options.attributes, &why)) return refuse(why);
  return prepared;
}

std::optional<std::vector<uint8_t>> encodePrepared(PreparedEncoding& prepared, std::string* error) {
  if (!prepared.input || !prepared.answer) return fail(error, "There is no image to encode.");
  const ImageEncodeOptions& options = prepared.options;
  DecoderRequest request;
  request.flags = DecoderRequest::Encode;
  request.cpuSeconds = int64_t(kEncodeSeconds) + 1;
  request.encodeType = int32_t(options.type);
  request.encodeLZW = options.lzw ? 1 : 0;
  request.encodeQuality = options.jpegQuality;
  static const char kName[] = "the image";
  request.nameBytes = sizeof kName - 1;
  std::memcpy(request.name, kName, request.nameBytes);

  const HelperEnd end = runDecoderHelper(request, prepared.input.get(), prepared.answer.get(), kEncodeSeconds);
  prepared.input.reset();  // the copy of the pages goes before the bytes are read back
  switch (end) {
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
  UniqueFd answer = std::move(prepared.answer);
  return readEncodedAnswer(answer.get(), error);
}

namespace {

std::optional<std::vector<uint8_t>> encodeInHelper(const std::vector<const BitmapImageRep*>& pages,
                                                   const ImageEncodeOptions& options, std::string* error) {
  const std::shared_ptr<PreparedEncoding> prepared = prepareEncoding(pages, options, error);
  if (!prepared) return std::nullopt;
  return encodePrepared(*prepared, error);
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

