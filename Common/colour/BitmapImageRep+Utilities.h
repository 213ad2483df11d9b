// Bitmap utilities without drawing: factories, encoded data, the RGB test, resolution,
// white-margin cropping, white-to-transparency, tinting, grey extraction, brush buffers.
#pragma once

#include "BitmapImageRep.h"
#include "ImageEncoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Empty (zero-filled) 8-bit interleaved bitmaps; device white is the generic grey space,
// device RGB is sRGB. nullptr when the size is impossible or memory runs out.
std::shared_ptr<BitmapImageRep> deviceWhite8RepWithPixelWidth(int64_t width, int64_t height);
std::shared_ptr<BitmapImageRep> deviceWhiteAlpha88RepWithPixelWidth(int64_t width, int64_t height, bool premultiplyAlpha);
std::shared_ptr<BitmapImageRep> deviceRGBA8888RepWithPixelWidth(int64_t width, int64_t height, bool premultiplyAlpha);
std::shared_ptr<BitmapImageRep> deviceARGB8888RepWithPixelWidth(int64_t width, int64_t height, bool premultiplyAlpha);
// Not built: always nullptr.
std::shared_ptr<BitmapImageRep> extractMaskedRepFromFirstRep(const BitmapImageRep& first, const BitmapImageRep& second,
                                                             double firstX, double firstY, double secondX,
                                                             double secondY);

// Encoded files with the profile and resolution kept; nullopt when the encoder refuses.
using EncodedImage = std::optional<std::vector<uint8_t>>;
EncodedImage TIFFLZWRepresentation(const BitmapImageRep& rep);
EncodedImage PNGRepresentation(const BitmapImageRep& rep);
// Quality clamped to [0, 1]; alpha is composited over white.
EncodedImage JPEGRepresentationWithQuality(const BitmapImageRep& rep, double quality);
EncodedImage JPEGRepresentation(const BitmapImageRep& rep);  // quality 0.9
// nullopt for a side under 32 pixels, which the JPEG 2000 writer cannot encode.
EncodedImage JPEG2000Representation(const BitmapImageRep& rep);
EncodedImage GIFRepresentation(const BitmapImageRep& rep);
EncodedImage BMPRepresentation(const BitmapImageRep& rep);

// The bitmap's colour space is an RGB space.
bool isRGB(const BitmapImageRep& rep);

struct BitmapResolution {
  double x = 0;
  double y = 0;
};
BitmapResolution pixelsPerPicaPoint(const BitmapImageRep& rep);  // pixels per point (1/72 inch)
BitmapResolution pixelsPerInch(const BitmapImageRep& rep);
// A value that is not greater than 0 (or not a number) is a programming error: it is reported
// on standard error, the size stays, and the result is false.
bool setPixelsPerPicaPoint(BitmapImageRep& rep, double pixelsPerPoint);
bool setPixelsPerInch(BitmapImageRep& rep, double dpi);

// Inclusive pixel bounds of what is not white (row 0 the top row); the whole image when
// everything is white, all zero when the bitmap cannot be described.
struct PixelRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
};
PixelRect whitespaceCroppingPixelRect(const BitmapImageRep& rep);
// A new bitmap of the same layout holding that rectangle; rep itself when it covers everything
// or rep cannot be described.
std::shared_ptr<BitmapImageRep> representationByCroppingWhitespace(const std::shared_ptr<BitmapImageRep>& rep);

// White turned into transparency (8-bit only): rep itself changed in place when it has alpha,
// else a new straight-alpha bitmap with one more sample. nullptr for other depths.
std::shared_ptr<BitmapImageRep> peelOffWhite(const std::shared_ptr<BitmapImageRep>& rep);

// Gives every coloured pixel of an 8-bit RGB(A) bitmap the hue (degrees) with its own saturation
// and value; black, white and greys stay. False, with nothing changed, for other bitmaps.
bool tintWithHue(BitmapImageRep& rep, double degrees);

// One-sample grey bitmaps of rep's size and depth in the generic grey space: the Rec. 709
// luminance of each pixel, or its alpha. nullptr when there is nothing to extract.
std::shared_ptr<BitmapImageRep> grayscaleBitmapFromImageLuminance(const BitmapImageRep& rep);
std::shared_ptr<BitmapImageRep> grayscaleBitmapFromImageAlpha(const BitmapImageRep& rep);

// Turns an 8-bit RGB(A) bitmap into a saturation diagnostic: nearly transparent pixels black,
// nearly grey pixels white, black stays black, every other pixel its pure, fully bright hue.
// False, with nothing changed, for other bitmaps.
bool colorSaturationCheck(BitmapImageRep& rep);

// The soft brush's pixel buffer: rows padded to whole 8-byte units, zero-filled when made.
// Copies share the buffer, which lives until the last copy is freed or destroyed.
struct BrushBitmap {
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t bytesPerPixel = 0;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  uint64_t rowBytes = 0;
  uint8_t* data = nullptr;
  std::shared_ptr<std::vector<uint8_t>> storage;
};
// The empty record when bytesPerPixel is 0, the size overflows or memory runs out.
BrushBitmap LWCreateBrushBitmap(uint64_t width, uint64_t height, uint64_t bytesPerPixel);
// Zeroes everything but bytesPerPixel; harmless twice or on nullptr.
void LWFreeBrushBitmap(BrushBitmap* bitmap);

// Zero-filled rows of whole 8-byte units; *rowBytes receives the stride. nullptr (nothing stored)
// when rowBytes is null, bytesPerPixel is 0, the size overflows or memory runs out.
std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer(uint64_t width, uint64_t height, uint64_t bytesPerPixel,
                                               uint64_t* rowBytes);
std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer8(uint64_t width, uint64_t height, uint64_t* rowBytes);
std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer16(uint64_t width, uint64_t height, uint64_t* rowBytes);
std::unique_ptr<uint8_t[]> LWAllocBitmapBuffer32(uint64_t width, uint64_t height, uint64_t* rowBytes);
