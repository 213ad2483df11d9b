// Image input over OpenImageIO: checks every header value before use, keeps 8/16-bit depth,
// straight alpha, the ICC profile and the resolution, and tells RGB files from the rest.
#include "ImageFile.h"

#include "ColorSpace.h"
#include "JP2Boxes.h"
#include "TemporaryFile.h"

#include <OpenImageIO/imageio.h>
#include <lcms2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using OIIO::ImageInput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

enum class FileModel { Grey, RGB, CMYK, Lab, Other };

constexpr int kMaxPages = 4096;
// More channels than any picture has: a header declaring thousands is damage or an attack.
constexpr int kMaxChannels = 64;
// Files whose channels are not ours in order are read in bands of rows of all their channels.
constexpr int64_t kMaxBandRows = 64;
constexpr int64_t kMaxBandBytes = int64_t(64) << 20;

std::string displayName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

ImageFileResult failure(ImageFileError code, std::string message) {
  ImageFileResult r;
  r.code = code;
  r.error = std::move(message);
  return r;
}

// A profile that only names a colour family, for files without one of their own whose
// pixels the reader turned into RGB: the bitmap must still say what the file held.
std::shared_ptr<const ColorSpace> placeholderSpace(cmsColorSpaceSignature family, const char* description) {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  if (!p) return nullptr;
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, family);
  cmsSetPCS(p, cmsSigLabData);
  if (cmsMLU* mlu = cmsMLUalloc(nullptr, 1)) {
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
  }
  return ColorSpace::fromHandle(p);
}

std::shared_ptr<const ColorSpace> placeholderFor(FileModel model) {
  static const std::shared_ptr<const ColorSpace> cmyk = placeholderSpace(cmsSigCmykData, "CMYK image");
  static const std::shared_ptr<const ColorSpace> lab = placeholderSpace(cmsSigLabData, "Lab image");
  static const std::shared_ptr<const ColorSpace> other = placeholderSpace(cmsSigMCH5Data, "Other image");
  switch (model) {
    case FileModel::CMYK: return cmyk;
    case FileModel::Lab: return lab;
    default: return other;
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
  if (!p || p->type().basetype != TypeDesc::UINT8 || p->type().numelements() * p->nvalues() == 0) return nullptr;
  return ColorSpace::fromICC(p->data(), size_t(p->type().numelements()) * size_t(p->nvalues()));
}

// RGB only when the file is RGB and its profile, if any, is an RGB profile too.
std::shared_ptr<const ColorSpace> colourSpaceFor(FileModel model, const std::shared_ptr<const ColorSpace>& profile) {
  switch (model) {
    case FileModel::RGB: return profile ? profile : ColorSpace::sRGB();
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

// Reads the current subimage of in into a new bitmap.
ImageFileResult readSubimage(ImageInput& in, int subimage, const std::string& name) {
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

  const uint64_t bytes = uint64_t(spec.width) * uint64_t(spec.height) * uint64_t(spp) * uint64_t(depth / 8);
  if (uint64_t(spec.width) > (uint64_t(1) << 31) || uint64_t(spec.height) > (uint64_t(1) << 31) ||
      bytes > BitmapImageRep::kMaxPixelBytes)
    return failure(ImageFileError::TooLarge, "The image “" + name +
                                                 "” is too large: its pixel data would take 4 GB or more, which is "
                                                 "more than Tintamar can handle.");

  const int64_t sampleBytes = depth / 8;
  const bool direct = spec.nchannels == spp && (spp < 2 || ch.alpha == spp - 1) &&
                      (ch.colourCount == 1 || (ch.colour[0] == 0 && ch.colour[1] == 1 && ch.colour[2] == 2)) &&
                      (spp != 2 || ch.colour[0] == 0);
  // Any other channel order is read in bands of rows of all the file's channels, channels the
  // bitmap drops included: bounded on their own.
  if (!direct && uint64_t(spec.width) * uint64_t(spec.nchannels) * uint64_t(sampleBytes) > uint64_t(kMaxBandBytes))
    return failure(ImageFileError::TooLarge, "The image “" + name +
                                                 "” is too large: one row of all its channels would take more than " +
                                                 std::to_string(kMaxBandBytes >> 20) + " MB.");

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
  auto rep = BitmapImageRep::create(l, colourSpaceFor(model, embeddedProfile(spec)), &why);
  if (!rep) return failure(ImageFileError::TooLarge, "The image “" + name + "” cannot be held in memory: " + why);

  bool ok = true;
  if (direct) {
    ok = in.read_image(subimage, 0, 0, spec.nchannels, type, rep->bitmapData(), OIIO::AutoStride,
                       rep->bytesPerRow());
  } else {
    // Odd channel orders or extra channels: read bands of rows with all channels, keep ours.
    const int64_t rowBytes = int64_t(spec.width) * spec.nchannels * sampleBytes;
    const int64_t band = std::clamp<int64_t>(kMaxBandBytes / rowBytes, 1, kMaxBandRows);
    std::vector<uint8_t> tmp;
    try {
      tmp.resize(size_t(rowBytes * std::min<int64_t>(band, spec.height)));
    } catch (const std::bad_alloc&) {
      return failure(ImageFileError::TooLarge, "Out of memory while reading “" + name + "”.");
    }
    int order[4];
    for (int i = 0; i < ch.colourCount; ++i) order[i] = ch.colour[i];
    if (ch.alpha >= 0) order[ch.colourCount] = ch.alpha;
    for (int64_t y0 = 0; ok && y0 < spec.height; y0 += band) {
      const int64_t y1 = std::min<int64_t>(spec.height, y0 + band);
      ok = in.read_scanlines(subimage, 0, int(spec.y + y0), int(spec.y + y1), 0, 0, spec.nchannels, type, tmp.data(),
                             OIIO::AutoStride, rowBytes);
      for (int64_t y = y0; ok && y < y1; ++y) {
        const uint8_t* src = tmp.data() + (y - y0) * rowBytes;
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
    return failure(ImageFileError::Corrupt, "The image file “" + name + "” is damaged or incomplete" +
                                                (readerError.empty() ? std::string(".") : " (" + readerError + ")."));

  const double xdpi = dotsPerInch(spec, "XResolution", 72.0);
  const double ydpi = dotsPerInch(spec, "YResolution", xdpi);
  rep->setSize(double(spec.width) * 72.0 / xdpi, double(spec.height) * 72.0 / ydpi);

  ImageFileResult r;
  r.images.push_back(std::move(rep));
  r.format = format;
  return r;
}

bool knownImageSignature(const std::string& path);
bool pngEndsEarly(const std::string& path);

ImageFileResult readOpened(const std::string& path, const std::string& name, const ImageFileReadOptions& options) {
  if (pngEndsEarly(path))
    return failure(ImageFileError::Corrupt, "The image file “" + name + "” is damaged or incomplete (it ends early).");
  ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = ImageInput::open(path, &config);
  if (!in) {
    const std::string why = OIIO::geterror();
    const std::string detail = why.empty() ? std::string(".") : " (" + why + ").";
    if (knownImageSignature(path))
      return failure(ImageFileError::Corrupt, "The image file “" + name + "” is damaged or incomplete" + detail);
    return failure(ImageFileError::NotAnImage, "“" + name + "” is not an image file that Tintamar can read" + detail);
  }
  ImageFileResult all;
  for (int page = 0; page < kMaxPages; ++page) {
    if (page > 0 && !in->seek_subimage(page, 0)) break;
    ImageFileResult one = readSubimage(*in, page, name);
    if (!one.ok()) return one;
    all.format = one.format;
    all.images.push_back(std::move(one.images.front()));
    if (options.requireRGB && !all.images.back()->colorSpace()->isRGB())
      return failure(ImageFileError::NotRGB, "The image “" + name + "” is not an RGB image.");
    if (!options.allPages) break;
  }
  in->geterror();  // a failed seek past the last page leaves a message behind
  if (all.format == "jpeg2000" && !in->spec().find_attribute("XResolution")) {
    // The JPEG 2000 reader does not report the resolution box: read it from the header.
    std::vector<char> head(size_t(1) << 22);
    std::ifstream file(path, std::ios::binary);
    file.read(head.data(), std::streamsize(head.size()));
    if (auto dpi = jp2Resolution(reinterpret_cast<const uint8_t*>(head.data()), size_t(file.gcount())))
      for (auto& rep : all.images)
        rep->setSize(double(rep->pixelsWide()) * 72.0 / dpi->first, double(rep->pixelsHigh()) * 72.0 / dpi->second);
  }
  return all;
}

// An extension by which OpenImageIO picks its reader for bytes without a file name.
std::string sniffExtension(const uint8_t* b, size_t n) {
  auto starts = [&](const char* magic, size_t len, size_t at = 0) {
    return n >= at + len && std::memcmp(b + at, magic, len) == 0;
  };
  if (starts("\x89PNG", 4)) return "png";
  if (starts("\xFF\xD8\xFF", 3)) return "jpg";
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return "tif";
  if (starts("GIF8", 4)) return "gif";
  if (starts("BM", 2)) return "bmp";
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "webp";
  if (starts("\0\0\0\x0CjP  ", 8) || starts("\xFF\x4F\xFF\x51", 4)) return "jp2";
  if (starts("8BPS", 4)) return "psd";
  return "img";
}

// Whether the file starts like an image format, so that a failure to open it means damage.
bool knownImageSignature(const std::string& path) {
  uint8_t head[16] = {0};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return sniffExtension(head, size_t(in.gcount())) != "img";
}

// A PNG file whose chunks stop before the end chunk. Checked before the reader sees it: the
// PNG reader's error path leaks when a file ends early.
bool pngEndsEarly(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t b[8];
  if (!in.read(reinterpret_cast<char*>(b), 8) || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  in.seekg(0, std::ios::end);
  const uint64_t size = uint64_t(in.tellg());
  uint64_t at = 8;
  while (at + 8 <= size) {
    in.seekg(std::streamoff(at));
    if (!in.read(reinterpret_cast<char*>(b), 8)) return true;
    const uint64_t length = (uint64_t(b[0]) << 24) | (uint64_t(b[1]) << 16) | (uint64_t(b[2]) << 8) | b[3];
    if (std::memcmp(b + 4, "IEND", 4) == 0) return false;
    at += 12 + length;
  }
  return true;
}

}  // namespace

ImageFileResult readImageFile(const std::string& path, const ImageFileReadOptions& options) {
  const std::string name = displayName(path);
  {
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return failure(ImageFileError::CannotOpen, "The file “" + name + "” could not be opened: " +
                                                               std::strerror(errno) + ".");
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    return failure(ImageFileError::NotAnImage, "“" + name + "” is a folder, not an image file.");
  return readOpened(path, name, options);
}

ImageFileResult readImageData(const void* data, size_t size, const ImageFileReadOptions& options) {
  if (!data || size == 0) return failure(ImageFileError::NotAnImage, "The data is empty, not an image.");
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  TemporaryFile file(sniffExtension(bytes, size));
  if (!file.write(data, size))
    return failure(ImageFileError::CannotOpen, "The image data could not be stored for reading.");
  return readOpened(file.path(), "the pasted image", options);
}
