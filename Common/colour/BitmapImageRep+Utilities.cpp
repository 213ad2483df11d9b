// Bitmap utilities: factories, encoders, resolution, cropping, white peeling, tinting, grey
// extraction, the saturation check, and the brush and bitmap buffers.
#include "BitmapImageRep+Utilities.h"

#include "BitmapImageRep+PixelAccess.h"
#include "LWColorPacking.h"
#include "LWDeviceColorModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Makes bitmaps and encoded files, and measures or rewrites pixels. The pixel routines share one
// pattern: describe the bitmap, leave if that fails, then walk rows and columns, reaching samples
// through sampleAt or the pixel readers. Those that copy or change pixels hold the bitmap's
// recursive mutex throughout, whereas whitespaceCroppingPixelRect takes no lock and leaves that to
// its caller. This gamma merely completes the description, since samples are handled here as
// stored. The buffer functions at the end need no BitmapImageRep and share one row-padding rule.
constexpr double kUtilityGamma = 1.0 / 2.2;

std::shared_ptr<BitmapImageRep> make8(int64_t w, int64_t h, int64_t spp, bool alpha, uint64_t format,
                                      std::shared_ptr<const ColorSpace> space) {
  BitmapImageRep::Layout l;
  l.pixelsWide = w;
  l.pixelsHigh = h;
  l.bitsPerSample = 8;
  l.samplesPerPixel = spp;
  l.hasAlpha = alpha;
  l.bitmapFormat = format;
  return BitmapImageRep::create(l, std::move(space));
}

// Premultiplied is the absence of a flag, hence 0.
uint64_t alphaFormat(bool premultiply) { return premultiply ? 0 : uint64_t(BitmapImageRep::AlphaNonpremultiplied); }

EncodedImage encode(const BitmapImageRep& rep, ImageFileType type, double quality = 0.9) {
  ImageEncodeOptions o;
  o.type = type;
  o.jpegQuality = quality;
  std::string error;
  // The error text stays here; callers learn of a failure just from the empty optional.
  EncodedImage bytes = encodeImage(rep, o, &error);
  return bytes;
}

inline uint8_t* sampleAt(const PixelManipulationOffsets& o, uint64_t offset, int64_t x, int64_t y) {
  // For example, green (offset 1) of pixel (2, 1) in 8-bit RGBA with 16-byte rows lies at 1 + 1 *
  // 16 + 2 * 4 = 25.
  return o.bitmapData + offset + y * o.bytesPerRow + x * o.bytesPerPixel;
}

// 8-bit RGB(A) of any interleaved or planar layout, described; false for everything else.
bool describe8BitRGB(const BitmapImageRep& rep, PixelManipulationOffsets* o) {
  return initializePixelManipulationOffsets(rep, o, kUtilityGamma) && o->bitsPerSample == 8 &&
         o->samplesPerPixel >= 3;
}

// Decides whether a pixel stops the cropping. With four samples, full transparency counts as
// margin whatever the colour, and so does opaque white, but white at alpha 128 is content. Grey
// pixels are judged by p[0], which holds their grey sample.
bool isContent(const uint8_t p[4], int64_t spp) {
  switch (spp) {
    case 4: return p[3] != 0 && (p[3] < 255 || p[0] < 255 || p[1] < 255 || p[2] < 255);
    case 3: return p[0] < 255 || p[1] < 255 || p[2] < 255;
    case 2: return p[3] != 0 && p[0] < 255;
    default: return p[0] < 255;
  }
}

uint64_t paddedRowBytes(uint64_t width, uint64_t bytesPerPixel, bool* ok) {
  *ok = bytesPerPixel != 0 && width <= (UINT64_MAX - 7) / bytesPerPixel;
  // Rounds up to a multiple of 8: 5 pixels of 3 bytes need 15, and (15 + 7) / 8 * 8 = 16. The test
  // above leaves room for the added 7, so the sum cannot wrap.
  return *ok ? (bytesPerPixel * width + 7) / 8 * 8 : 0;
}

}  // namespace

std::shared_ptr<BitmapImageRep> deviceWhite8RepWithPixelWidth(int64_t width, int64_t height) {
  return make8(width, height, 1, false, 0, ColorSpace::genericGray());
}

std::shared_ptr<BitmapImageRep> deviceWhiteAlpha88RepWithPixelWidth(int64_t width, int64_t height,
                                                                    bool premultiplyAlpha) {
  return make8(width, height, 2, true, alphaFormat(premultiplyAlpha), ColorSpace::genericGray());
}

std::shared_ptr<BitmapImageRep> deviceRGBA8888RepWithPixelWidth(int64_t width, int64_t height, bool premultiplyAlpha) {
  return make8(width, height, 4, true, alphaFormat(premultiplyAlpha), ColorSpace::sRGB());
}

std::shared_ptr<BitmapImageRep> deviceARGB8888RepWithPixelWidth(int64_t width, int64_t height, bool premultiplyAlpha) {
  return make8(width, height, 4, true, BitmapImageRep::AlphaFirst | alphaFormat(premultiplyAlpha), ColorSpace::sRGB());
}

std::shared_ptr<BitmapImageRep> extractMaskedRepFromFirstRep(const BitmapImageRep&, const BitmapImageRep&, double,
                                                             double, double, double) {
  return nullptr;
}

EncodedImage TIFFLZWRepresentation(const BitmapImageRep& rep) { return encode(rep, ImageFileType::TIFF); }
EncodedImage PNGRepresentation(const BitmapImageRep& rep) { return encode(rep, ImageFileType::PNG); }
EncodedImage JPEGRepresentationWithQuality(const BitmapImageRep& rep, double quality) {
  // NaN is caught first because std::clamp would hand it through unchanged.
  return encode(rep, ImageFileType::JPEG, std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0));
}
EncodedImage JPEGRepresentation(const BitmapImageRep& rep) { return JPEGRepresentationWithQuality(rep, 0.9); }
EncodedImage JPEG2000Representation(const BitmapImageRep& rep) { return encode(rep, ImageFileType::JPEG2000); }
EncodedImage GIFRepresentation(const BitmapImageRep& rep) { return encode(rep, ImageFileType::GIF); }
EncodedImage BMPRepresentation(const BitmapImageRep& rep) { return encode(rep, ImageFileType::BMP); }

bool isRGB(const BitmapImageRep& rep) { return rep.colorSpace() && rep.colorSpace()->isRGB(); }

BitmapResolution pixelsPerPicaPoint(const BitmapImageRep& rep) {
  // width() and height() are in points, independent of the pixel counts: 600 pixels across 144
  // points give about 4.17 per point, or 300 per inch.
  return {double(rep.pixelsWide()) / rep.width(), double(rep.pixelsHigh()) / rep.height()};
}

BitmapResolution pixelsPerInch(const BitmapImageRep& rep) {
  return {double(rep.pixelsWide()) / rep.width() * 72.0, double(rep.pixelsHigh()) / rep.height() * 72.0};
}

bool setPixelsPerPicaPoint(BitmapImageRep& rep, double pixelsPerPoint) {
  // Written as a negated comparison so that NaN is refused too; isfinite then stops infinity,
  // which would make the size zero.
  if (!(pixelsPerPoint > 0) || !std::isfinite(pixelsPerPoint)) {
    std::fprintf(stderr, "Dots-per-point should be greater than zero, but was actually %f\n", pixelsPerPoint);
    return false;
  }
  rep.setSize(double(rep.pixelsWide()) / pixelsPerPoint, double(rep.pixelsHigh()) / pixelsPerPoint);
  return true;
}

bool setPixelsPerInch(BitmapImageRep& rep, double dpi) {
  if (!(dpi > 0) || !std::isfinite(dpi)) {
    std::fprintf(stderr, "Dots-per-inch should be greater than zero, but was actually %f\n", dpi);
    return false;
  }
  // The inverse of pixelsPerInch: 600 pixels at 300 dpi become 600 * 72 / 300 = 144 points. Just
  // the size in points changes, not the pixels.
  rep.setSize(double(rep.pixelsWide()) * 72.0 / dpi, double(rep.pixelsHigh()) * 72.0 / dpi);
  return true;
}

PixelRect whitespaceCroppingPixelRect(const BitmapImageRep& rep) {
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(rep, &o, kUtilityGamma)) return {};
  const int64_t w = o.pixelsWide, h = o.pixelsHigh, spp = o.samplesPerPixel;
  auto content = [&](int64_t x, int64_t y) {
    uint8_t p[4];
    // The 8-bit reader takes the high byte of 16-bit samples, so a value such as 65300 (0xFF14)
    // reads as 255 and passes for white.
    LWReadPixelRGBA8(p, x, y, &o);
    return isContent(p, spp);
  };
  auto rowHas = [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x)
      if (content(x, y)) return true;
    return false;
  };
  // Starts as the whole image, which is also the answer if no row has content.
  PixelRect r{0, 0, w - 1, h - 1};
  int64_t top = 0;
  while (top < h && !rowHas(top)) ++top;
  if (top == h) return r;  // nothing but white
  r.top = top;
  int64_t bottom = h - 1;
  while (bottom > top && !rowHas(bottom)) --bottom;
  r.bottom = bottom;
  // Columns are searched just between top and bottom, as the rows outside are known to be empty.
  // Row top has content, so the search for left ends before w.
  auto columnHas = [&](int64_t x) {
    for (int64_t y = top; y <= bottom; ++y)
      if (content(x, y)) return true;
    return false;
  };
  int64_t left = 0;
  while (left < w && !columnHas(left)) ++left;
  r.left = left;
  int64_t right = w - 1;
  while (right > left && !columnHas(right)) --right;
  r.right = right;
  return r;
}

std::shared_ptr<BitmapImageRep> representationByCroppingWhitespace(const std::shared_ptr<BitmapImageRep>& rep) {
  if (!rep) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(rep->mutex());
  PixelManipulationOffsets o;
  // This check has to come before the measuring: for a bitmap that cannot be described the
  // rectangle is all zero, which would read as a 1 by 1 crop.
  if (!initializePixelManipulationOffsets(*rep, &o, kUtilityGamma)) return rep;
  const PixelRect r = whitespaceCroppingPixelRect(*rep);
  // Both edges are inclusive, hence the + 1: left 10 and right 19 keep 10 pixels.
  const int64_t w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  if (w == rep->pixelsWide() && h == rep->pixelsHigh()) return rep;
  BitmapImageRep::Layout l = rep->layout();
  l.pixelsWide = w;
  l.pixelsHigh = h;
  // The old stride belongs to the old width, so it is not carried over; the copy below asks each
  // bitmap for its own.
  l.bytesPerRow = 0;
  auto out = BitmapImageRep::create(l, rep->colorSpace());
  if (!out) return rep;
  // Every sample of the kept pixels, plane by plane.
  uint8_t* from[5];
  uint8_t* to[5];
  rep->getBitmapDataPlanes(from);
  out->getBitmapDataPlanes(to);
  const int64_t pixelBytes = rep->bitsPerPixel() / 8;
  for (int64_t p = 0; p < rep->numberOfPlanes(); ++p)
    for (int64_t y = 0; y < h; ++y)
      std::memcpy(to[p] + y * out->bytesPerRow(), from[p] + (y + r.top) * rep->bytesPerRow() + r.left * pixelBytes,
                  size_t(w * pixelBytes));
  // The size in points shrinks in proportion, which keeps the resolution: 1000 pixels over 500
  // points, cropped to 200 pixels, become 100 points.
  out->setSize(double(w) * rep->width() / double(rep->pixelsWide()),
               double(h) * rep->height() / double(rep->pixelsHigh()));
  return out;
}

std::shared_ptr<BitmapImageRep> peelOffWhite(const std::shared_ptr<BitmapImageRep>& rep) {
  if (!rep) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(rep->mutex());
  PixelManipulationOffsets src;
  if (!initializePixelManipulationOffsets(*rep, &src, kUtilityGamma) || src.bitsPerSample != 8) return nullptr;
  // With alpha present, out is rep itself, and src and dst describe the same memory. That works
  // because each pixel is read completely into p before any of its samples is written.
  std::shared_ptr<BitmapImageRep> out = rep;
  if (!rep->hasAlpha()) {
    BitmapImageRep::Layout l = rep->layout();
    l.samplesPerPixel += 1;
    l.hasAlpha = true;
    l.bytesPerRow = 0;
    // The colours are written unmultiplied, so the new bitmap says so.
    l.bitmapFormat = BitmapImageRep::AlphaNonpremultiplied;
    out = BitmapImageRep::create(l, rep->colorSpace());
    if (!out) return nullptr;
    out->setSize(rep->width(), rep->height());
  }
  PixelManipulationOffsets dst;
  if (!initializePixelManipulationOffsets(*out, &dst, kUtilityGamma)) return nullptr;
  const bool grey = src.samplesPerPixel <= 2;
  // False for a source without alpha, which agrees with the straight-alpha format given to the new
  // bitmap.
  const bool premultiplied = src.hasAlpha && src.alphaPremultiplied;
  for (int64_t y = 0; y < src.pixelsHigh; ++y)
    for (int64_t x = 0; x < src.pixelsWide; ++x) {
      uint8_t p[4];
      LWReadPixelRGBA8(p, x, y, &src);
      const int a = p[3];
      int c[3] = {p[0], p[1], p[2]};
      // Lays a translucent pixel over white first, so that the rest can treat it as opaque. A
      // sample of 100 at alpha 200 becomes 100 + 55 = 155 when premultiplied, and 133 when
      // straight.
      if (src.hasAlpha && a < 255)
        for (int& v : c)
          v = premultiplied ? std::min(255, v + 255 - a) : int((double(v) / 255.0 - 1.0) * double(a) + 255.0);
      // Grey turns into black of varying opacity: grey 200 gets alpha 55, and black at 55 over
      // white shows 200 again. Black is 0 in both alpha forms, so no scaling is needed.
      if (grey) {
        *sampleAt(dst, dst.grayOffset, x, y) = 0;
        *sampleAt(dst, dst.alphaOffset, x, y) = uint8_t(255 - c[0]);
        continue;
      }
      // The smallest channel is the white share that can be taken out, which leaves the lowest
      // alpha that can still reproduce the colour over white.
      const int m = std::min({c[0], c[1], c[2]});
      const int A = 255 - m;
      uint8_t rgb[3] = {0, 0, 0};
      // A is 0 just for pure white, which becomes clear black and skips the division by A.
      if (A != 0)
        for (int i = 0; i < 3; ++i) {
          // Removes the white share and stretches the rest to full range. (255, 230, 204) has m =
          // 204 and A = 51, giving (255, 130, 0); over white, green returns as 130 * 0.2 + 204 =
          // 230.
          double v = double(c[i] + A - 255) * (255.0 / double(A));
          if (premultiplied) v *= double(A) / 255.0;
          rgb[i] = uint8_t(std::clamp(v, 0.0, 255.0));
        }
      *sampleAt(dst, dst.redOffset, x, y) = rgb[0];
      *sampleAt(dst, dst.greenOffset, x, y) = rgb[1];
      *sampleAt(dst, dst.blueOffset, x, y) = rgb[2];
      *sampleAt(dst, dst.alphaOffset, x, y) = uint8_t(A);
    }
  return out;
}

bool tintWithHue(BitmapImageRep& rep, double degrees) {
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  PixelManipulationOffsets o;
  if (!describe8BitRGB(rep, &o)) return false;
  if (!(degrees >= 0) || !std::isfinite(degrees)) return true;  // a negative hue leaves every pixel as it is
  // The hue splits into a 60-degree sector and the fraction f within it: 210 degrees give sector 3
  // and f = 0.5.
  const double sector = std::floor(degrees / 60.0);
  // The wrap to 0..5 is done in double before the conversion, so a very large angle cannot
  // overflow int; 400 degrees fall in sector 6 and wrap to 0.
  const int i = int(std::fmod(sector, 6.0));
  const double f = degrees / 60.0 - sector;
  for (int64_t y = 0; y < o.pixelsHigh; ++y)
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      uint8_t* r = sampleAt(o, o.redOffset, x, y);
      uint8_t* g = sampleAt(o, o.greenOffset, x, y);
      uint8_t* b = sampleAt(o, o.blueOffset, x, y);
      const int mx = std::max({*r, *g, *b}), mn = std::min({*r, *g, *b});
      // Equal channels have no hue to replace, and for black the saturation below would divide by
      // zero.
      if (mx == 0 || mx == mn) continue;
      const double s = double(mx - mn) / double(mx), v = double(mx) / 255.0;
      // V is the largest channel and P the smallest; Q falls and T rises between them across a
      // sector. For (200, 100, 50) at 210 degrees, s = 0.75 and the row {P, Q, V} gives about (50,
      // 125, 200).
      const uint8_t P = uint8_t((1 - s) * v * 255), Q = uint8_t((1 - f * s) * v * 255),
                    T = uint8_t((1 - (1 - f) * s) * v * 255), V = uint8_t(v * 255);
      // One row per sector, in red, green, blue order. Alpha is not touched.
      const uint8_t table[6][3] = {{V, T, P}, {Q, V, P}, {P, V, T}, {P, Q, V}, {T, P, V}, {V, P, Q}};
      *r = table[i][0];
      *g = table[i][1];
      *b = table[i][2];
    }
  return true;
}

namespace {

std::shared_ptr<BitmapImageRep> greyLike(const BitmapImageRep& rep) {
  BitmapImageRep::Layout l;
  l.pixelsWide = rep.pixelsWide();
  l.pixelsHigh = rep.pixelsHigh();
  // Keeping the source depth lets raw samples be stored without rescaling.
  l.bitsPerSample = rep.bitsPerSample();
  l.samplesPerPixel = 1;
  l.hasAlpha = false;
  auto out = BitmapImageRep::create(l, ColorSpace::genericGray());
  if (out) out->setSize(rep.width(), rep.height());
  return out;
}

// Sample of the depth the description has, as an integer.
inline uint32_t rawSample(const PixelManipulationOffsets& o, uint64_t offset, int64_t x, int64_t y) {
  const uint8_t* p = sampleAt(o, offset, x, y);
  if (o.bitsPerSample == 8) return *p;
  uint16_t v;
  // Copied bytewise because the address need not be aligned for a 16-bit read; the value is in the
  // machine's byte order.
  std::memcpy(&v, p, 2);
  return v;
}

inline void storeSample(BitmapImageRep& out, int64_t x, int64_t y, uint32_t v) {
  // A greyLike bitmap has one sample per pixel, so the sample size is also the pixel step.
  uint8_t* p = out.bitmapData() + y * out.bytesPerRow() + x * (out.bitsPerSample() / 8);
  if (out.bitsPerSample() == 8) {
    *p = uint8_t(v);
  } else {
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
  }
}

}  // namespace

std::shared_ptr<BitmapImageRep> grayscaleBitmapFromImageLuminance(const BitmapImageRep& rep) {
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  PixelManipulationOffsets o;
  if (!initializePixelManipulationOffsets(rep, &o, kUtilityGamma)) return nullptr;
  auto out = greyLike(rep);
  if (!out) return nullptr;
  const bool colour = o.samplesPerPixel >= 3;
  for (int64_t y = 0; y < o.pixelsHigh; ++y)
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      uint32_t v;
      if (colour) {
        // The weights add up to 1, so the result stays on the scale of the source depth. They
        // apply to the stored samples, with neither gamma nor premultiplied alpha undone; (200,
        // 100, 50) gives 117.66, cut to 117.
        const float l = 0.212671f * float(rawSample(o, o.redOffset, x, y)) +
                        0.71516f * float(rawSample(o, o.greenOffset, x, y)) +
                        0.072169f * float(rawSample(o, o.blueOffset, x, y));
        v = uint32_t(l);
      } else {
        v = rawSample(o, o.grayOffset, x, y);
      }
      storeSample(*out, x, y, v);
    }
  return out;
}

std::shared_ptr<BitmapImageRep> grayscaleBitmapFromImageAlpha(const BitmapImageRep& rep) {
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  PixelManipulationOffsets o;
  // Besides the alpha flag, the sample count must be 2 or 4, the layouts in which alpha is a
  // counted sample with an offset of its own.
  if (!initializePixelManipulationOffsets(rep, &o, kUtilityGamma) || !o.hasAlpha ||
      (o.samplesPerPixel != 2 && o.samplesPerPixel != 4))
    return nullptr;
  auto out = greyLike(rep);
  if (!out) return nullptr;
  for (int64_t y = 0; y < o.pixelsHigh; ++y)
    for (int64_t x = 0; x < o.pixelsWide; ++x) storeSample(*out, x, y, rawSample(o, o.alphaOffset, x, y));
  return out;
}

bool colorSaturationCheck(BitmapImageRep& rep) {
  std::lock_guard<std::recursive_mutex> hold(rep.mutex());
  PixelManipulationOffsets o;
  if (!describe8BitRGB(rep, &o)) return false;
  for (int64_t y = 0; y < o.pixelsHigh; ++y)
    for (int64_t x = 0; x < o.pixelsWide; ++x) {
      uint8_t p[4];
      LWReadPixelRGBA8(p, x, y, &o);
      ColorRecord c = LWMakeRGBAFromBytes(p[0], p[1], p[2], p[3]);
      ColorRecord hsb = LWRGBToHSB(c);
      // The limit is 0.2 of full alpha: byte 50 (0.196) turns black, byte 52 goes on to the
      // saturation test.
      if (c[3] < 0.2) {
        hsb[1] = 0;
        hsb[2] = 0;
      } else {
        // Saturation snaps to none or full: (200, 180, 190) has 20 / 200 = 0.1 and ends white,
        // (200, 100, 100) has 0.5 and ends pure red. Value snaps likewise, so zero stays black.
        hsb[1] = hsb[1] < 0.15 ? 0.0 : 1.0;
        hsb[2] = hsb[2] > 0 ? 1.0 : 0.0;
      }
      hsb[3] = 1.0;
      ColorRecord out = LWHSBToRGB(hsb);
      // Where the bitmap has alpha, it is overwritten too, so even the nearly transparent pixels
      // end up opaque.
      out[3] = 1.0;
      LWWritePixelComponents(&out, x, y, &o);
    }
  return true;
}

BrushBitmap LWCreateBrushBitmap(uint64_t width, uint64_t height, uint64_t bytesPerPixel) {
  bool ok = false;
  const uint64_t rowBytes = paddedRowBytes(width, bytesPerPixel, &ok);
  // Dividing by height tests the product rowBytes * height without computing it, so it cannot wrap
  // to a small allocation.
  if (!ok || (height != 0 && rowBytes > UINT64_MAX / height)) return {};
  BrushBitmap b;
  try {
    b.storage = std::make_shared<std::vector<uint8_t>>(size_t(rowBytes * height), uint8_t(0));
  } catch (const std::exception&) {
    return {};
  }
  b.width = width;
  b.height = height;
  b.bytesPerPixel = bytesPerPixel;
  b.rowBytes = rowBytes;
  // data points into storage and is valid just as long as some copy of the record still holds that
  // storage.
  b.data = b.storage->data();
  return b;
}

void LWFreeBrushBitmap(BrushBitmap* bitmap) {
  if (!bitmap) return;
  // Gives up this record's share alone; other copies keep the buffer and their data pointers stay
  // good.
  bitmap->storage.reset();
  bitmap->data = nullptr;
  bitmap->width = bitmap->height = bitmap->rowBytes = 0;
}

std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer(uint64_t width, uint64_t height, uint64_t bytesPerPixel,
                                               uint64_t* rowBytes) {
  if (!rowBytes) return nullptr;
  bool ok = false;
  const uint64_t row = paddedRowBytes(width, bytesPerPixel, &ok);
  if (!ok || (height != 0 && row > UINT64_MAX / height)) return nullptr;
  // At least one byte is requested, so an empty size still yields a non-null pointer, distinct
  // from failure. The trailing parentheses zero the array, and nothrow reports lack of memory as
  // null.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(std::max<uint64_t>(1, row * height))]());
  if (!data) return nullptr;
  *rowBytes = row;
  return data;
}

std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer8(uint64_t width, uint64_t height, uint64_t* rowBytes) {
  // The three wrappers fix the pixel size at 1, 2 and 4 bytes; a width of 3 gives strides of 8, 8
  // and 16.
  return LWAllocBitmapBuffer(width, height, 1, rowBytes);
}
std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer16(uint64_t width, uint64_t height, uint64_t* rowBytes) {
  return LWAllocBitmapBuffer(width, height, 2, rowBytes);
}
std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer32(uint64_t width, uint64_t height, uint64_t* rowBytes) {
  return LWAllocBitmapBuffer(width, height, 4, rowBytes);
}
