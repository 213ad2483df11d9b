// Image output over OpenImageIO: bitmaps of any layout are written row by row as interleaved,
// alpha-last samples, with the profile, the resolution and the alpha association declared.
#include "ImageEncoder.h"

#include "JP2Boxes.h"
#include "TIFFPageJoin.h"
#include "TemporaryFile.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

// Returns false so that callers can report and leave in one statement. Functions returning an
// optional write "return fail(...), std::nullopt", where the comma discards the false. error may
// be null, and the message is then dropped.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Both specFor, which declares the channels, and writePage, which fills the rows, ask this. The
// two must agree, or the rows would not hold the number of samples the header promises.
bool dropsAlpha(ImageFileType t) { return t == ImageFileType::JPEG; }
// Affects only the depth declared for the file. 16-bit rows are still handed over as 16-bit, and
// OpenImageIO narrows them as it writes.
bool eightBitOnly(ImageFileType t) {
  return t == ImageFileType::JPEG || t == ImageFileType::GIF || t == ImageFileType::BMP;
}

// Declares one page as gatherRow will deliver it. An RGBA bitmap has 4 samples and so 3 colours:
// for PNG that gives 4 channels with alpha at index 3, for JPEG 3 channels and no alpha.
ImageSpec specFor(const BitmapImageRep& rep, const ImageEncodeOptions& o) {
  const bool keepAlpha = rep.hasAlpha() && !dropsAlpha(o.type);
  const int colour = int(rep.samplesPerPixel()) - (rep.hasAlpha() ? 1 : 0);
  const int channels = colour + (keepAlpha ? 1 : 0);
  const TypeDesc stored = (rep.bitsPerSample() == 8 || eightBitOnly(o.type)) ? TypeDesc::UINT8 : TypeDesc::UINT16;
  ImageSpec spec(int(rep.pixelsWide()), int(rep.pixelsHigh()), channels, stored);
  spec.channelnames.clear();
  if (colour == 1) {
    spec.channelnames.push_back("Y");
  } else {
    spec.channelnames = {"R", "G", "B"};
  }
  if (keepAlpha) {
    spec.channelnames.push_back("A");
    spec.alpha_channel = channels - 1;
    // The samples go out as they are held: say whether they are premultiplied.
    spec.attribute("oiio:UnassociatedAlpha", rep.alphaPremultiplied() ? 0 : 1);
  } else {
    spec.alpha_channel = -1;
  }
  const std::vector<uint8_t>& icc = rep.colorSpace()->iccData();
  if (!icc.empty()) spec.attribute("ICCProfile", TypeDesc(TypeDesc::UINT8, int(icc.size())), icc.data());
  // A bitmap's size is in points of 1/72 inch, so 600 pixels across a width of 144 give 600 * 72 /
  // 144 = 300 dpi. A zero, negative or NaN size falls back to 72, and so does a size so tiny that
  // the quotient overflows to infinity.
  const double xdpi = rep.width() > 0 ? double(rep.pixelsWide()) * 72.0 / rep.width() : 72.0;
  const double ydpi = rep.height() > 0 ? double(rep.pixelsHigh()) * 72.0 / rep.height() : 72.0;
  spec.attribute("XResolution", float(std::isfinite(xdpi) ? xdpi : 72.0));
  spec.attribute("YResolution", float(std::isfinite(ydpi) ? ydpi : 72.0));
  spec.attribute("ResolutionUnit", "in");
  switch (o.type) {
    case ImageFileType::TIFF:
      spec.attribute("compression", o.lzw ? "lzw" : "none");
      spec.attribute("planarconfig", "contig");
      break;
    case ImageFileType::JPEG: {
      // NaN is caught first because clamp would let it through and lround has no defined result
      // for it. The 0 to 1 scale becomes the 0 to 100 one: 0.9 gives 90.
      const double q = std::isnan(o.jpegQuality) ? 0.0 : std::clamp(o.jpegQuality, 0.0, 1.0);
      spec.attribute("CompressionQuality", int(std::lround(q * 100.0)));
      break;
    }
    default: break;
  }
  // Set last, so a caller's tag replaces one of the same name set above.
  for (const auto& [key, value] : o.attributes) spec.attribute(key, value);
  return spec;
}

// Gathers row y as interleaved, alpha-last samples of the bitmap's depth; JPEG rows are
// composited over white, so transparent parts turn white rather than black.
template <typename T>
void gatherRow(const BitmapImageRep& rep, int64_t y, bool overWhite, T* out) {
  const int64_t spp = rep.samplesPerPixel();
  const bool alpha = rep.hasAlpha();
  const bool alphaFirst = alpha && (rep.bitmapFormat() & BitmapImageRep::AlphaFirst);
  const int64_t colour = spp - (alpha ? 1 : 0);
  uint8_t* planes[5];
  rep.getBitmapDataPlanes(planes);
  // Reads sample s of pixel x. A planar bitmap steps one sample per pixel inside plane s; an
  // interleaved one steps over whole pixels, so with 16-bit RGBA, x = 2 and s = 1 lie (2 * 4 + 1)
  // * 2 = 18 bytes into the row. memcpy spares the row from having to be aligned for T.
  auto sample = [&](int64_t x, int64_t s) -> uint32_t {
    const uint8_t* p = rep.isPlanar() ? planes[s] + y * rep.bytesPerRow() + x * int64_t(sizeof(T))
                                      : rep.bitmapData() + y * rep.bytesPerRow() + (x * spp + s) * int64_t(sizeof(T));
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
  };
  constexpr uint32_t M = sizeof(T) == 1 ? 255u : 65535u;
  const bool premultiplied = rep.alphaPremultiplied();
  // Without its alpha a pixel is narrower on output than in the bitmap, so the two strides are
  // kept apart.
  const int64_t outSpp = overWhite ? colour : spp;
  for (int64_t x = 0; x < rep.pixelsWide(); ++x) {
    T* o = out + x * outSpp;
    const int64_t first = alphaFirst ? 1 : 0;
    const uint32_t a = alpha ? sample(x, alphaFirst ? 0 : spp - 1) : M;
    for (int64_t c = 0; c < colour; ++c) {
      uint32_t v = sample(x, first + c);
      if (overWhite && alpha) {
        // Premultiplied colour only needs the white that shows through added, capped in case a
        // colour exceeds its alpha. Straight colour is weighted first, and M / 2 rounds to
        // nearest. In 8 bits, straight 100 at alpha 51 gives (5100 + 52020 + 127) / 255 = 224; its
        // premultiplied form, 20, gives 20 + 204 = 224 too.
        v = premultiplied ? std::min<uint32_t>(M, v + (M - a)) : uint32_t((uint64_t(v) * a + uint64_t(M) * (M - a) + M / 2) / M);
      }
      o[c] = T(v);
    }
    // Alpha goes after the colours even when the bitmap holds it first, matching the channel order
    // specFor declares.
    if (!overWhite && alpha) o[colour] = T(a);
  }
}

// Writes every row of the page already open on out, top to bottom, through one reused row buffer.
// It neither opens nor closes the file; encodeFile does both.
bool writePage(ImageOutput& out, const BitmapImageRep& rep, ImageFileType type, std::string* error) {
  const bool overWhite = dropsAlpha(type);
  const int64_t outSpp = rep.samplesPerPixel() - (overWhite && rep.hasAlpha() ? 1 : 0);
  const size_t rowSamples = size_t(rep.pixelsWide() * std::max<int64_t>(outSpp, rep.samplesPerPixel()));
  std::vector<uint16_t> row16;
  std::vector<uint8_t> row8;
  try {
    // Only the buffer of the bitmap's own depth is allocated. Failing to get it becomes an
    // ordinary error instead of an exception.
    if (rep.bitsPerSample() == 16) row16.resize(rowSamples); else row8.resize(rowSamples);
  } catch (const std::bad_alloc&) {
    return fail(error, "Out of memory while encoding the image.");
  }
  for (int64_t y = 0; y < rep.pixelsHigh(); ++y) {
    bool ok;
    if (rep.bitsPerSample() == 16) {
      gatherRow<uint16_t>(rep, y, overWhite, row16.data());
      // The type given here describes the samples in memory, not those in the file, whose depth
      // comes from the spec.
      ok = out.write_scanline(int(y), 0, TypeDesc::UINT16, row16.data());
    } else {
      gatherRow<uint8_t>(rep, y, overWhite, row8.data());
      ok = out.write_scanline(int(y), 0, TypeDesc::UINT8, row8.data());
    }
    if (!ok) return fail(error, "The image could not be encoded: " + out.geterror());
  }
  return true;
}

const char* formatName(ImageFileType t) {
  switch (t) {
    case ImageFileType::TIFF: return "tiff";
    case ImageFileType::PNG: return "png";
    case ImageFileType::JPEG: return "jpeg";
    case ImageFileType::JPEG2000: return "jpeg2000";
    case ImageFileType::GIF: return "gif";
    case ImageFileType::BMP: return "bmp";
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return "tiff";
}

// Writes pages into a temporary file of the type's extension and returns its bytes; the first
// page carries the options' attributes.
std::optional<std::vector<uint8_t>> encodeFile(const std::vector<const BitmapImageRep*>& pages,
                                               const ImageEncodeOptions& options, bool firstOfFile,
                                               std::string* error) {
  // Declared before out, so the writer is destroyed before the temporary file on every path out of
  // here.
  TemporaryFile file(imageFileExtension(options.type));
  if (file.path().empty()) return fail(error, "No temporary file could be made for encoding."), std::nullopt;
  auto out = ImageOutput::create(formatName(options.type));
  if (!out) return fail(error, "No encoder for " + std::string(formatName(options.type)) + ": " + OIIO::geterror()),
                    std::nullopt;
  // Opening a file of several pages takes all their specs at once, so they are built before
  // anything is written.
  std::vector<ImageSpec> specs;
  for (size_t i = 0; i < pages.size(); ++i) {
    ImageEncodeOptions o = options;
    // A page encoded alone for later joining is at index 0 here without being the first of the
    // final file; firstOfFile tells the two apart.
    if (i > 0 || !firstOfFile) o.attributes.clear();
    specs.push_back(specFor(*pages[i], o));
  }
  const bool opened = pages.size() == 1 ? out->open(file.path(), specs[0])
                                        : out->open(file.path(), int(specs.size()), specs.data());
  if (!opened) return fail(error, "The image could not be encoded: " + out->geterror()), std::nullopt;
  for (size_t i = 0; i < pages.size(); ++i) {
    // The first page was opened above; each later one starts a new subimage in the same file.
    if (i > 0 && !out->open(file.path(), specs[i], ImageOutput::AppendSubimage))
      return fail(error, "The image could not be encoded: " + out->geterror()), std::nullopt;
    if (!writePage(*out, *pages[i], options.type, error)) return std::nullopt;
  }
  // Closing can still write data, so its failure counts as a failed encoding. The bytes are read
  // back only after that, once the writer is gone.
  if (!out->close()) return fail(error, "The image could not be encoded: " + out->geterror()), std::nullopt;
  out.reset();
  auto bytes = file.read();
  if (!bytes || bytes->empty()) return fail(error, "The encoded image could not be read back."), std::nullopt;
  return bytes;
}

// TIFF pages compressed at once, one thread each, then joined into one file: compression is
// nearly all of a save's time. nullopt when any of it fails; the caller then encodes them in turn.
std::optional<std::vector<uint8_t>> encodeTIFFPagesAtOnce(const std::vector<const BitmapImageRep*>& pages,
                                                          const ImageEncodeOptions& options) {
  // One slot per page, sized before any thread starts: each thread fills its own, so no lock is
  // needed and the page order is kept.
  std::vector<std::optional<std::vector<uint8_t>>> files(pages.size());
  std::vector<std::thread> threads;
  try {
    for (size_t i = 1; i < pages.size(); ++i)
      threads.emplace_back([&, i] { files[i] = encodeFile({pages[i]}, options, false, nullptr); });
  } catch (const std::system_error&) {
    // No more threads: those started finish, then all pages are encoded in turn.
  }
  // The calling thread takes the first page, the only one to carry the attributes. Errors are not
  // collected here, since encoding in turn will produce the message.
  files[0] = encodeFile({pages[0]}, options, true, nullptr);
  // All threads must be joined before the slots are read, and before the vector goes: destroying a
  // joinable thread ends the program.
  for (std::thread& t : threads) t.join();
  std::vector<std::vector<uint8_t>> parts;
  for (auto& f : files) {
    // An empty slot means a page failed or its thread never started.
    if (!f) return std::nullopt;
    parts.push_back(std::move(*f));
  }
  return joinTIFFPages(parts);
}

// Common path of both entry points: check the pages, encode them, then complete a JPEG 2000 file.
// Several pages arrive only as TIFF.
std::optional<std::vector<uint8_t>> encodePages(const std::vector<const BitmapImageRep*>& pages,
                                                const ImageEncodeOptions& options, std::string* error) {
  if (pages.empty()) return fail(error, "There is no image to encode."), std::nullopt;
  for (const BitmapImageRep* p : pages)
    if (!p || p->pixelsWide() <= 0 || p->pixelsHigh() <= 0)
      return fail(error, "There is no image to encode."), std::nullopt;
  if (options.type == ImageFileType::JPEG2000) {
    // OpenImageIO's JPEG 2000 writer silently produces an unreadable file below 32 pixels.
    const BitmapImageRep& r = *pages.front();
    if (r.pixelsWide() < 32 || r.pixelsHigh() < 32)
      return fail(error, "JPEG 2000 needs an image of at least 32 × 32 pixels."), std::nullopt;
  }
  if (options.type == ImageFileType::TIFF && pages.size() > 1) {
    // A failure here is not final: the pages are encoded again below, one after another, and only
    // that attempt sets error.
    if (auto joined = encodeTIFFPagesAtOnce(pages, options)) return joined;
  }
  auto bytes = encodeFile(pages, options, true, error);
  if (bytes && options.type == ImageFileType::JPEG2000) {
    // The JPEG 2000 writer drops the profile and the resolution: add their boxes.
    const BitmapImageRep& r = *pages.front();
    const double xdpi = r.width() > 0 ? double(r.pixelsWide()) * 72.0 / r.width() : 72.0;
    const double ydpi = r.height() > 0 ? double(r.pixelsHigh()) * 72.0 / r.height() : 72.0;
    bytes = jp2WithProfileAndResolution(*bytes, r.colorSpace()->iccData(), xdpi, ydpi);
    if (!bytes) return fail(error, "The JPEG 2000 encoder wrote no JP2 header."), std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeImageInProcess(const BitmapImageRep& rep, const ImageEncodeOptions& options,
                                                         std::string* error) {
  // Held until the whole file is encoded, so that code taking the same mutex cannot change the
  // pixels between two rows.
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  return encodePages({&rep}, options, error);
}

std::optional<std::vector<uint8_t>> encodeTIFFPagesInProcess(const std::vector<const BitmapImageRep*>& pages,
                                                             const ImageEncodeOptions& options, std::string* error) {
  // Copied so that the type can be forced to TIFF whatever the caller set, while the compression
  // choice and the tags are kept.
  ImageEncodeOptions o = options;
  o.type = ImageFileType::TIFF;
  return encodePages(pages, o, error);
}
