// Image input over OpenImageIO: one reader chosen by content or extension, every header value
// checked before use, 8/16-bit depth, straight alpha, ICC profile and resolution kept.
#include "ImageDecoder.h"

#include "CheckedSize.h"
#include "ColorSpace.h"
#include "FileDescriptor.h"
#include "ImageFileJPEG.h"
#include "ImageFormats.h"
#include "JP2Boxes.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <sys/mman.h>

namespace {

using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

enum class FileModel { Grey, RGB, CMYK, Lab, Other };

// Far more pages than any document holds; the library's page seek takes time that grows with
// the square of the page count (4,096 pages take 40 s).
constexpr int kMaxPages = 256;
// More channels than any picture has: a header declaring thousands is damage or an attack.
constexpr int kMaxChannels = 64;
// Files whose channels are not ours in order are read in bands of rows of all their channels.
constexpr int64_t kMaxBandRows = 64;
constexpr int64_t kMaxBandBytes = int64_t(64) << 20;
// A tile larger than this is no real file's (readers allocate whole tiles).
constexpr uint64_t kMaxTileBytes = uint64_t(256) << 20;
// Text tags longer than this are cut (the native file's parameter block is far shorter).
constexpr size_t kMaxTagBytes = 64 << 10;

const char* const kTextTags[] = {"Artist", "ImageDescription", "Software", "DocumentName",
                                 "PageName", "Copyright", "DateTime", "HostComputer"};

ImageFileResult failure(ImageFileError code, std::string message) {
  ImageFileResult r;
  r.code = code;
  r.error = std::move(message);
  return r;
}

std::string detail(std::string why) {
  // Readers name the file by the descriptor path they were given; the user knows it by its name,
  // which our sentence already gives: a quoted path in brackets goes, any other is "the file".
  static const std::string kProc = "/proc/self/fd/";
  for (size_t at; (at = why.find(kProc)) != std::string::npos;) {
    size_t end = at + kProc.size();
    while (end < why.size() && std::isdigit(static_cast<unsigned char>(why[end]))) ++end;
    std::string by = "the file";
    if (at > 0 && end < why.size() && (why[at - 1] == '"' || why[at - 1] == '\'') && why[end] == why[at - 1]) {
      --at, ++end;
      if (at > 0 && end < why.size() && why[at - 1] == '(' && why[end] == ')') {
        for (--at, ++end; at > 0 && why[at - 1] == ' ';) --at;
        by.clear();
      }
    }
    why.replace(at, end - at, by);
  }
  const std::string reason = readableReason(why);
  return reason.empty() ? std::string(".") : " (" + reason + ").";
}

// The bitmap of a file whose pixels the reader turned into RGB must still say what the file held.
std::shared_ptr<const ColorSpace> placeholderFor(FileModel model) {
  switch (model) {
    case FileModel::CMYK: return builtinImageSpace(kBuiltinCMYKPlaceholder);
    case FileModel::Lab: return builtinImageSpace(kBuiltinLabPlaceholder);
    default: return builtinImageSpace(kBuiltinOtherPlaceholder);
  }
}

bool equalsNoCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The colour model the file itself stores, before the reader converts anything.
FileModel fileModel(const std::string& format, const ImageSpec& spec) {
  const std::string oiioSpace = spec.get_string_attribute("oiio:ColorSpace");
  if (format == "tiff") {
    const int photometric = spec.get_int_attribute("tiff:PhotometricInterpretation", 2);
    switch (photometric) {
      case 0: case 1: case 4: return FileModel::Grey;  // min-is-white, min-is-black, mask
      case 2: case 3: case 6: break;                   // RGB, palette, YCbCr
      case 5: return FileModel::CMYK;
      case 8: case 9: case 10: return FileModel::Lab;
      default: return FileModel::Other;
    }
    const std::string tiffSpace = spec.get_string_attribute("tiff:ColorSpace");
    if (equalsNoCase(tiffSpace, "CMYK") || equalsNoCase(tiffSpace, "color separated")) return FileModel::CMYK;
  } else if (format == "jpeg") {
    const std::string js = spec.get_string_attribute("jpeg:ColorSpace");
    if (equalsNoCase(js, "CMYK") || equalsNoCase(js, "YCbCrK")) return FileModel::CMYK;
  } else if (format == "psd") {
    switch (spec.get_int_attribute("psd:ColorMode", 3)) {
      case 1: case 8: return FileModel::Grey;
      case 2: case 3: break;  // indexed, RGB
      case 4: return FileModel::CMYK;
      case 9: return FileModel::Lab;
      default: return FileModel::Other;
    }
  }
  if (equalsNoCase(oiioSpace, "CMYK") || equalsNoCase(oiioSpace, "color separated")) return FileModel::CMYK;
  return spec.nchannels >= 3 ? FileModel::RGB : FileModel::Grey;
}

std::shared_ptr<const ColorSpace> embeddedProfile(const ImageSpec& spec) {
  const OIIO::ParamValue* p = spec.find_attribute("ICCProfile");
  if (!p || p->type().basetype != TypeDesc::UINT8) return nullptr;
  const auto bytes = checkedProduct({uint64_t(p->type().numelements()), uint64_t(p->nvalues())});
  if (!bytes || *bytes == 0) return nullptr;
  return ColorSpace::fromICC(p->data(), size_t(*bytes));
}

// A profile describes the pixels only when its colour model is theirs: an RGB file with a
// grey profile is read as untagged sRGB, not labelled grey.
std::shared_ptr<const ColorSpace> colourSpaceFor(FileModel model, const std::shared_ptr<const ColorSpace>& profile) {
  switch (model) {
    case FileModel::RGB: return profile && profile->isRGB() ? profile : ColorSpace::sRGB();
    case FileModel::Grey: return profile && profile->model() == ColorSpace::Model::Grey ? profile : ColorSpace::genericGray();
    default: return profile && profile->model() == ColorSpace::Model::Other ? profile : placeholderFor(model);
  }
}

double dotsPerInch(const ImageSpec& spec, const char* name, double fallback) {
  double v = spec.get_float_attribute(name, 0.0f);
  const std::string unit = spec.get_string_attribute("ResolutionUnit", "in");
  if (equalsNoCase(unit, "none")) return 72.0;
  if (equalsNoCase(unit, "cm") || equalsNoCase(unit, "centimeter")) v *= 2.54;
  return std::isfinite(v) && v > 0 && v < 1e7 ? v : fallback;
}

struct Channels {
  int colour[3] = {0, 1, 2};
  int colourCount = 3;
  int alpha = -1;
};

Channels channelsOf(const ImageSpec& spec) {
  Channels c;
  const int n = spec.nchannels;
  const int a = spec.alpha_channel;
  if (n <= 2) {
    c.colourCount = 1;
    if (n == 2) {
      c.alpha = (a == 0) ? 0 : 1;
      c.colour[0] = 1 - c.alpha;
    }
    return c;
  }
  c.alpha = (a >= 3 && a < n) ? a : (n >= 4 ? 3 : -1);
  if (a >= 0 && a < 3 && n >= 4) {  // alpha among the first channels: colour from the others
    c.alpha = a;
    int k = 0;
    for (int i = 0; i < n && k < 3; ++i)
      if (i != a) c.colour[k++] = i;
  }
  return c;
}

ImageTextTags textTagsOf(const ImageSpec& spec) {
  ImageTextTags tags;
  for (const char* name : kTextTags) {
    const OIIO::ParamValue* p = spec.find_attribute(name, TypeDesc::STRING);
    if (!p) continue;
    std::string value = spec.get_string_attribute(name);
    if (value.size() > kMaxTagBytes) value.resize(kMaxTagBytes);
    tags[name] = std::move(value);
  }
  return tags;
}

struct Page {
  std::shared_ptr<BitmapImageRep> rep;
  ImageTextTags tags;
};

ImageFileResult tooLarge(const std::string& name) {
  return failure(ImageFileError::TooLarge, "The image “" + name +
                                               "” is too large: its pixel data would take 4 GB or more, which is "
                                               "more than Tintamar can handle.");
}

// Reads the current subimage of in into a new bitmap; fileBytes is the size of the file (0 if
// unknown). pixels, when given, fills the bitmap instead of the reader (false: a failure).
using PixelSource = std::function<bool(BitmapImageRep& rep)>;
ImageFileResult readSubimage(ImageInput& in, int subimage, const std::string& name, uint64_t fileBytes,
                             PixelStore* store, const PixelSource& pixels = {}) {
  const ImageSpec& spec = in.spec();
  const std::string format = in.format_name();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0)
    return failure(ImageFileError::Corrupt, "The image file “" + name + "” is damaged: it declares no pixels.");
  if (spec.depth > 1 || spec.deep)
    return failure(ImageFileError::Unsupported, "The image file “" + name + "” holds volume or deep data, which cannot be opened.");
  if (spec.nchannels > kMaxChannels)
    return failure(ImageFileError::Unsupported, "The image file “" + name + "” declares " +
                                                    std::to_string(spec.nchannels) + " channels; at most " +
                                                    std::to_string(kMaxChannels) + " can be opened.");

  const int bits = spec.get_int_attribute("oiio:BitsPerSample", 0);
  // 8 bits hold 1-, 2- and 4-bit samples exactly; every other depth becomes 16 bits.
  const int64_t depth = (spec.format == TypeDesc::UINT8 && bits <= 8) ? 8 : 16;
  const TypeDesc type = depth == 8 ? TypeDesc::UINT8 : TypeDesc::UINT16;
  const Channels ch = channelsOf(spec);
  const int64_t spp = ch.colourCount + (ch.alpha >= 0 ? 1 : 0);
  const int64_t sampleBytes = depth / 8;

  const auto bytes = checkedProduct({uint64_t(spec.width), uint64_t(spec.height), uint64_t(spp), uint64_t(sampleBytes)});
  if (uint64_t(spec.width) > (uint64_t(1) << 31) || uint64_t(spec.height) > (uint64_t(1) << 31) || !bytes ||
      *bytes > BitmapImageRep::kMaxPixelBytes)
    return tooLarge(name);

  // The bitmap's channels are the file's, in order, alpha (if any) last: read straight into it.
  bool inOrder = spec.nchannels == spp && (ch.alpha < 0 || ch.alpha == ch.colourCount);
  for (int i = 0; i < ch.colourCount; ++i) inOrder = inOrder && ch.colour[i] == i;
  const bool direct = inOrder;
  const bool tiled = spec.tile_width > 0;
  if (tiled) {
    const auto tile = checkedProduct({uint64_t(spec.tile_width), uint64_t(std::max(spec.tile_height, 1)),
                                      uint64_t(std::max(spec.tile_depth, 1)), uint64_t(spec.nchannels),
                                      uint64_t(std::max<size_t>(spec.format.size(), 1))});
    if (spec.tile_height <= 0 || !tile || *tile > kMaxTileBytes)
      return failure(ImageFileError::Unsupported,
                     "The image file “" + name + "” is cut into tiles too large to read.");
  }
  // Any other channel order is read in bands of rows of all the file's channels, channels the
  // bitmap drops included: bounded on their own.
  const auto rowBytes = checkedProduct({uint64_t(spec.width), uint64_t(spec.nchannels), uint64_t(sampleBytes)});
  const int64_t bandRows = tiled ? spec.tile_height : 1;
  if (!direct && (!rowBytes || *rowBytes * uint64_t(bandRows) > uint64_t(kMaxBandBytes)))
    return failure(ImageFileError::TooLarge, "The image “" + name +
                                                 "” is too large: one row of all its channels would take more than " +
                                                 std::to_string(kMaxBandBytes >> 20) + " MB.");

  // Uncompressed pixels must all be in the file: a header claiming more is refused before
  // anything is allocated for it.
  if (fileBytes > 0 && equalsNoCase(spec.get_string_attribute("compression"), "none")) {
    const uint64_t fileBits = uint64_t(bits > 0 ? bits : int(spec.format.size() * 8));
    const auto needBits = checkedProduct({uint64_t(spec.width), uint64_t(spec.height), uint64_t(spec.nchannels), fileBits});
    if (!needBits || *needBits / 8 > fileBytes)
      return failure(ImageFileError::Corrupt, "The image file “" + name +
                                                  "” is damaged or incomplete: it declares more pixels than it holds.");
  }

  BitmapImageRep::Layout l;
  l.pixelsWide = spec.width;
  l.pixelsHigh = spec.height;
  l.bitsPerSample = depth;
  l.samplesPerPixel = spp;
  l.hasAlpha = ch.alpha >= 0;
  l.isPlanar = false;
  l.bitmapFormat = (l.hasAlpha && spec.get_int_attribute("oiio:UnassociatedAlpha", 0))
                       ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : 0;
  const FileModel model = fileModel(format, spec);
  std::string why;
  auto space = colourSpaceFor(model, embeddedProfile(spec));
  auto rep = store ? store->create(l, std::move(space), &why) : BitmapImageRep::create(l, std::move(space), &why);
  if (!rep) return failure(ImageFileError::TooLarge, "The image “" + name + "” cannot be held in memory: " + why);

  bool ok = true;
  if (pixels) {
    if (!direct || !pixels(*rep))
      return failure(ImageFileError::Corrupt, "The image file “" + name + "” is damaged or incomplete.");
  } else if (direct) {
    // read_image reads tiled files tile by tile and striped files strip by strip.
    ok = in.read_image(subimage, 0, 0, spec.nchannels, type, rep->bitmapData(), OIIO::AutoStride,
                       rep->bytesPerRow());
  } else {
    // Odd channel orders or extra channels: read bands of rows with all channels, keep ours.
    // A tiled file's band is one row of tiles (its scan-line reader cannot read tiles).
    const int64_t row = int64_t(*rowBytes);
    const int64_t band = tiled ? bandRows : std::clamp<int64_t>(kMaxBandBytes / row, 1, kMaxBandRows);
    std::vector<uint8_t> tmp(size_t(row * std::min<int64_t>(band, spec.height)));
    int order[4];
    for (int i = 0; i < ch.colourCount; ++i) order[i] = ch.colour[i];
    if (ch.alpha >= 0) order[ch.colourCount] = ch.alpha;
    for (int64_t y0 = 0; ok && y0 < spec.height; y0 += band) {
      const int64_t y1 = std::min<int64_t>(spec.height, y0 + band);
      if (tiled)
        ok = in.read_tiles(subimage, 0, spec.x, spec.x + spec.width, int(spec.y + y0), int(spec.y + y1), spec.z,
                           spec.z + 1, 0, spec.nchannels, type, tmp.data(), OIIO::AutoStride, row);
      else
        ok = in.read_scanlines(subimage, 0, int(spec.y + y0), int(spec.y + y1), 0, 0, spec.nchannels, type,
                               tmp.data(), OIIO::AutoStride, row);
      for (int64_t y = y0; ok && y < y1; ++y) {
        const uint8_t* src = tmp.data() + (y - y0) * row;
        uint8_t* dst = rep->bitmapData() + y * rep->bytesPerRow();
        for (int64_t x = 0; x < spec.width; ++x)
          for (int64_t s = 0; s < spp; ++s)
            std::memcpy(dst + (x * spp + s) * sampleBytes, src + (x * spec.nchannels + order[s]) * sampleBytes,
                        size_t(sampleBytes));
      }
    }
  }
  const std::string readerError = in.geterror();
  if (!ok || !readerError.empty())
    return failure(ImageFileError::Corrupt, "The image file “" + name + "” is damaged or incomplete" + detail(readerError));

  const double xdpi = dotsPerInch(spec, "XResolution", 72.0);
  const double ydpi = dotsPerInch(spec, "YResolution", xdpi);
  rep->setSize(double(spec.width) * 72.0 / xdpi, double(spec.height) * 72.0 / ydpi);

  ImageFileResult r;
  r.images.push_back(std::move(rep));
  r.textTags.push_back(textTagsOf(spec));
  r.format = format;
  return r;
}

// A PNG file whose chunks stop before the end chunk. Checked before the reader sees it: the
// PNG reader's error path leaks when a file ends early.
bool pngEndsEarly(int fd, uint64_t size) {
  uint8_t b[8];
  if (readAt(fd, b, 8, 0) != 8 || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  uint64_t at = 8;
  while (at + 8 <= size) {
    if (readAt(fd, b, 8, at) != 8) return true;
    const uint64_t length = (uint64_t(b[0]) << 24) | (uint64_t(b[1]) << 16) | (uint64_t(b[2]) << 8) | b[3];
    if (std::memcmp(b + 4, "IEND", 4) == 0) return false;
    at += 12 + length;
  }
  return true;
}

// A file's bytes, mapped for reading.
class MappedFile {
 public:
  MappedFile(int fd, uint64_t size) {
    if (size == 0 || size > (uint64_t(1) << 40)) return;
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return;
    data_ = static_cast<const uint8_t*>(p);
    size_ = size_t(size);
  }
  ~MappedFile() {
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// A progressive JPEG: the reader is shown only the file's head (for the metadata), and the
// parallel decoder makes the pixels. False: the file is read the ordinary way (which also gives
// whatever error it has).
bool decodeProgressiveJPEG(int fd, uint64_t size, const std::string& shown, const ImageFileReadOptions& options,
                           PixelStore* store, ImageFileResult* out) {
  const MappedFile file(fd, size);
  if (!file.data()) return false;
  std::vector<uint8_t> head = progressiveJPEGHead(file.data(), file.size());
  if (head.empty()) return false;
  std::unique_ptr<ImageInput> in = ImageInput::create("jpeg");
  if (!in || !in->supports("ioproxy")) return false;
  OIIO::Filesystem::IOMemReader proxy(head.data(), head.size());
  ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  void* p = &proxy;
  config.attribute("oiio:ioproxy", TypeDesc::PTR, &p);
  ImageSpec opened;
  if (!in->open("head.jpg", opened, config)) {
    in->geterror();
    return false;
  }
  const PixelSource pixels = [&file](BitmapImageRep& rep) {
    return rep.bitsPerSample() == 8 && rep.samplesPerPixel() == 3 &&
           readProgressiveJPEGInParallel(file.data(), file.size(), rep.bitmapData(), rep.pixelsWide(),
                                         rep.pixelsHigh(), rep.bytesPerRow());
  };
  ImageFileResult r = readSubimage(*in, 0, shown, size, store, pixels);
  if (!r.ok()) return false;
  if (options.requireRGB && !r.images.front()->colorSpace()->isRGB()) {
    *out = failure(ImageFileError::NotRGB, "The image “" + shown + "” is not an RGB image.");
    return true;
  }
  *out = std::move(r);
  return true;
}

ImageFileResult decode(int fd, const std::string& name, const ImageFileReadOptions& options, PixelStore* store) {
  const uint64_t size = fileSize(fd);
  const std::string contentFormat = imageFormatOfContent(fd, size);
  const std::string format = contentFormat.empty() ? imageFormatOfName(name) : contentFormat;
  const std::string shown = name.empty() ? std::string("the pasted image") : name;
  if (format.empty())
    return failure(ImageFileError::NotAnImage, "“" + shown + "” is not an image file that Tintamar can read.");
  if (pngEndsEarly(fd, size))
    return failure(ImageFileError::Corrupt, "The image file “" + shown + "” is damaged or incomplete (it ends early).");

  if (format == "jpeg") {
    ImageFileResult parallel;
    if (decodeProgressiveJPEG(fd, size, shown, options, store, &parallel)) return parallel;
  }

  std::unique_ptr<ImageInput> in = ImageInput::create(format);
  if (!in) {
    OIIO::geterror();
    return failure(ImageFileError::NotAnImage, "“" + shown + "” is not an image file that Tintamar can read.");
  }
  ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  ImageSpec opened;
  // The reader opens the descriptor's file again through its /proc name: the very file checked.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (!in->open(path, opened, config)) {
    const std::string why = in->geterror() + OIIO::geterror();
    if (!contentFormat.empty())
      return failure(ImageFileError::Corrupt, "The image file “" + shown + "” is damaged or incomplete" + detail(why));
    return failure(ImageFileError::NotAnImage, "“" + shown + "” is not an image file that Tintamar can read" + detail(why));
  }
  ImageFileResult all;
  for (int page = 0; page < kMaxPages + 1; ++page) {
    if (page > 0 && !in->seek_subimage(page, 0)) break;
    if (page == kMaxPages)
      return failure(ImageFileError::Unsupported, "The image file “" + shown + "” has more than " +
                                                      std::to_string(kMaxPages) + " pages, more than Tintamar opens.");
    ImageFileResult one = readSubimage(*in, page, shown, size, store);
    if (!one.ok()) return one;
    all.format = one.format;
    all.images.push_back(std::move(one.images.front()));
    all.textTags.push_back(std::move(one.textTags.front()));
    if (options.requireRGB && !all.images.back()->colorSpace()->isRGB())
      return failure(ImageFileError::NotRGB, "The image “" + shown + "” is not an RGB image.");
    if (!options.allPages) break;
  }
  in->geterror();  // a failed seek past the last page leaves a message behind
  if (all.format == "jpeg2000" && !in->spec().find_attribute("XResolution")) {
    // The JPEG 2000 reader does not report the resolution box: read it from the header.
    std::vector<uint8_t> head(std::min<uint64_t>(size, uint64_t(1) << 22));
    head.resize(readAt(fd, head.data(), head.size(), 0));
    if (auto dpi = jp2Resolution(head.data(), head.size()))
      for (auto& rep : all.images)
        rep->setSize(double(rep->pixelsWide()) * 72.0 / dpi->first, double(rep->pixelsHigh()) * 72.0 / dpi->second);
  }
  return all;
}

}  // namespace

ImageFileResult decodeImageDescriptor(int fd, const std::string& name, const ImageFileReadOptions& options,
                                      PixelStore* store) {
  const std::string shown = name.empty() ? std::string("the pasted image") : name;
  // The readers throw on some damaged files (length_error, bad_alloc): each becomes an error.
  try {
    return decode(fd, name, options, store);
  } catch (const std::bad_alloc&) {
    return failure(ImageFileError::TooLarge, "Tintamar ran out of memory while reading “" + shown + "”.");
  } catch (...) {
    // The library's own exception texts ("vector::_M_default_append") tell a user nothing.
    return failure(ImageFileError::Corrupt, "The image file “" + shown + "” is damaged or incomplete.");
  }
}

ImageFileResult readImageFileInProcess(const std::string& path, const ImageFileReadOptions& options) {
  OpenedFile file = openRegularFile(path);
  const std::string name = imageDisplayName(path);
  if (file.problem != OpenFileProblem::None) return openFailure(file, name);
  return decodeImageDescriptor(file.fd.get(), name, options);
}

ImageFileResult readImageDataInProcess(const void* data, size_t size, const ImageFileReadOptions& options) {
  if (!data || size == 0) return failure(ImageFileError::NotAnImage, "The data is empty, not an image.");
  UniqueFd fd = memoryFileWith(data, size);
  if (!fd) return failure(ImageFileError::CannotOpen, "The image data could not be stored for reading.");
  return decodeImageDescriptor(fd.get(), "", options);
}
