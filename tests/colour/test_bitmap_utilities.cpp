// Bitmap utilities: factories, encoders, resolution, cropping, white peeling, tinting,
// grey extraction, the saturation check and the brush and bitmap buffers.
#include "BitmapImageRep+PixelAccess.h"
#include "BitmapImageRep+Utilities.h"
#include "ImageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

using F = BitmapImageRep::FormatFlags;

// The factory takes a premultiplied flag, the opposite of the format bit, hence the negation.
// Other bits of the format are ignored. The default is not premultiplied, so colours written
// beside a low alpha are legitimate as they stand.
std::shared_ptr<BitmapImageRep> rgba8(int64_t w, int64_t h, uint64_t format = F::AlphaNonpremultiplied) {
  return deviceRGBA8888RepWithPixelWidth(w, h, !(format & F::AlphaNonpremultiplied));
}

// Writes the bytes through the bitmap's own offsets, so the same call serves RGBA and alpha-first
// layouts. Values go in as given, without premultiplying, and one byte per sample means 8-bit
// bitmaps. Alpha is dropped where the bitmap has none.
void setRGBA(BitmapImageRep& rep, int64_t x, int64_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  PixelManipulationOffsets o;
  // In a helper a fatal assertion leaves the helper alone; the calling test goes on, with the
  // failure recorded.
  ASSERT_TRUE(initializePixelManipulationOffsets(rep, &o, 1));
  uint8_t* p = o.bitmapData + y * o.bytesPerRow + x * o.bytesPerPixel;
  p[o.redOffset] = r;
  p[o.greenOffset] = g;
  p[o.blueOffset] = b;
  if (o.hasAlpha) p[o.alphaOffset] = a;
}

// Returns the pixel in red, green, blue, alpha order whatever the bitmap's layout, so the
// expectations below needn't know it.
std::array<uint8_t, 4> getRGBA(const BitmapImageRep& rep, int64_t x, int64_t y) {
  const auto o = pixelManipulationOffsetsWithImageGamma(rep, 1);
  std::array<uint8_t, 4> p{};
  LWReadPixelRGBA8(p.data(), x, y, &o);
  return p;
}

// Setting the whole buffer to 255 also sets alpha where there is one, which gives opaque white.
void fillWhite(BitmapImageRep& rep) { std::memset(rep.bitmapData(), 255, rep.totalBytes()); }

}  // namespace

// Premultiplied alpha is the absence of a format bit, so those rows expect 0 or the alpha-first
// bit alone. A width of zero gives a null pointer instead of an empty bitmap.
TEST(BitmapUtilities, FactoriesMakeTheirLayouts) {
  struct Case { std::shared_ptr<BitmapImageRep> rep; int64_t spp; uint64_t format; bool rgb; };
  const Case cases[] = {
      {deviceWhite8RepWithPixelWidth(3, 2), 1, 0, false},
      {deviceWhiteAlpha88RepWithPixelWidth(3, 2, true), 2, 0, false},
      {deviceWhiteAlpha88RepWithPixelWidth(3, 2, false), 2, F::AlphaNonpremultiplied, false},
      {deviceRGBA8888RepWithPixelWidth(3, 2, false), 4, F::AlphaNonpremultiplied, true},
      {deviceARGB8888RepWithPixelWidth(3, 2, true), 4, F::AlphaFirst, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.rep);
    EXPECT_EQ(c.rep->bitsPerSample(), 8);
    EXPECT_EQ(c.rep->samplesPerPixel(), c.spp);
    EXPECT_EQ(c.rep->bitmapFormat(), c.format);
    EXPECT_FALSE(c.rep->isPlanar());
    EXPECT_EQ(isRGB(*c.rep), c.rgb);
  }
  EXPECT_FALSE(deviceWhite8RepWithPixelWidth(0, 2));
  EXPECT_FALSE(extractMaskedRepFromFirstRep(*cases[0].rep, *cases[1].rep, 0, 0, 0, 0));
}

TEST(BitmapUtilities, EncodersRoundTripAndClampJPEGQuality) {
  auto rep = rgba8(40, 40);
  // The factor 6 keeps the ramps in a byte, 39 * 6 = 234, and alpha runs from 100 to 139. Pixel
  // (7, 9) is therefore 42, 54, 90, 107, four different values that would expose swapped channels
  // or a lost alpha.
  for (int64_t y = 0; y < 40; ++y)
    for (int64_t x = 0; x < 40; ++x) setRGBA(*rep, x, y, uint8_t(x * 6), uint8_t(y * 6), 90, uint8_t(100 + x));
  for (const EncodedImage& bytes : {TIFFLZWRepresentation(*rep), PNGRepresentation(*rep)}) {
    ASSERT_TRUE(bytes);
    ImageFileResult r = readImageData(bytes->data(), bytes->size());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(getRGBA(*r.images[0], 7, 9), getRGBA(*rep, 7, 9));
  }
  // Comparing whole encoded files shows that a quality outside 0..1 acts just like the nearest
  // limit, and that the plain JPEG call means 0.9.
  EXPECT_EQ(*JPEGRepresentationWithQuality(*rep, 1.7), *JPEGRepresentationWithQuality(*rep, 1.0));
  EXPECT_EQ(*JPEGRepresentationWithQuality(*rep, -0.3), *JPEGRepresentationWithQuality(*rep, 0.0));
  EXPECT_EQ(*JPEGRepresentation(*rep), *JPEGRepresentationWithQuality(*rep, 0.9));
  EXPECT_TRUE(JPEG2000Representation(*rep));
  EXPECT_FALSE(JPEG2000Representation(*rgba8(20, 40))) << "under 32 pixels";
  EXPECT_TRUE(BMPRepresentation(*rep));
  EXPECT_TRUE(GIFRepresentation(*rep));
}

// There are 72 points to the inch: 144 pixels over 72 points is 2 per point, or 144 per inch. The
// setters change the size in points and keep the pixels, so 4 per point makes the width 144 / 4 =
// 36, and 288 per inch is the same density again.
TEST(BitmapUtilities, ResolutionGettersAndSetters) {
  auto rep = rgba8(144, 72);
  rep->setSize(72, 36);
  EXPECT_DOUBLE_EQ(pixelsPerPicaPoint(*rep).x, 2);
  EXPECT_DOUBLE_EQ(pixelsPerPicaPoint(*rep).y, 2);
  EXPECT_DOUBLE_EQ(pixelsPerInch(*rep).x, 144);
  EXPECT_TRUE(setPixelsPerPicaPoint(*rep, 4));
  EXPECT_DOUBLE_EQ(rep->width(), 36);
  EXPECT_DOUBLE_EQ(rep->height(), 18);
  EXPECT_TRUE(setPixelsPerInch(*rep, 288));
  EXPECT_DOUBLE_EQ(rep->width(), 36);
  for (double bad : {0.0, -1.0, std::nan("")}) {
    EXPECT_FALSE(setPixelsPerPicaPoint(*rep, bad));
    EXPECT_FALSE(setPixelsPerInch(*rep, bad));
  }
  EXPECT_DOUBLE_EQ(rep->width(), 36) << "a refused value leaves the size";
}

TEST(BitmapUtilities, WhitespaceCropping) {
  auto rep = rgba8(10, 10);
  fillWhite(*rep);
  PixelRect r = whitespaceCroppingPixelRect(*rep);
  // Right and bottom are the last pixels inside, not one past them, so ten columns end at 9. A
  // picture with nothing but white gives the full rectangle, and cropping then hands back the same
  // object without copying.
  EXPECT_EQ(r.left, 0); EXPECT_EQ(r.top, 0); EXPECT_EQ(r.right, 9); EXPECT_EQ(r.bottom, 9);
  EXPECT_EQ(representationByCroppingWhitespace(rep), rep);

  setRGBA(*rep, 3, 7, 0, 0, 0);
  r = whitespaceCroppingPixelRect(*rep);
  EXPECT_EQ(r.left, 3); EXPECT_EQ(r.top, 7); EXPECT_EQ(r.right, 3); EXPECT_EQ(r.bottom, 7);
  setRGBA(*rep, 8, 2, 255, 255, 255, 128);  // half-transparent white counts in RGBA
  r = whitespaceCroppingPixelRect(*rep);
  EXPECT_EQ(r.left, 3); EXPECT_EQ(r.top, 2); EXPECT_EQ(r.right, 8); EXPECT_EQ(r.bottom, 7);
  auto cropped = representationByCroppingWhitespace(rep);
  ASSERT_NE(cropped, rep);
  // Columns 3 to 8 and rows 2 to 7 are inclusive, so 8 - 3 + 1 = 6 each way. Pixel (0, 5) of the
  // result is the black one from (3, 7), and (5, 0) the half-transparent one from (8, 2).
  EXPECT_EQ(cropped->pixelsWide(), 6);
  EXPECT_EQ(cropped->pixelsHigh(), 6);
  EXPECT_EQ(cropped->bitmapFormat(), rep->bitmapFormat());
  EXPECT_EQ(getRGBA(*cropped, 0, 5), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(getRGBA(*cropped, 5, 0)[3], 128);

  auto grey = deviceWhiteAlpha88RepWithPixelWidth(4, 4, false);
  fillWhite(*grey);
  setRGBA(*grey, 1, 1, 255, 255, 255, 128);  // half-transparent white is background in grey + alpha
  r = whitespaceCroppingPixelRect(*grey);
  EXPECT_EQ(r.right, 3);
}

// Alpha becomes 255 less the smallest channel, and the colour is what must lie over white to give
// the old pixel. For pink, 255 - 128 = 127; red gives (255 - 128) * 255 / 127 = 255 and the others
// 0. White ends as all zeros, which also avoids dividing by an alpha of 0.
TEST(BitmapUtilities, PeelOffWhiteTurnsWhiteIntoTransparency) {
  auto rgb = BitmapImageRep::create({4, 1, 8, 3, false, false, 0, 0}, nullptr);
  setRGBA(*rgb, 0, 0, 255, 255, 255);
  setRGBA(*rgb, 1, 0, 0, 0, 0);
  setRGBA(*rgb, 2, 0, 255, 128, 128);
  auto out = peelOffWhite(rgb);
  ASSERT_TRUE(out);
  ASSERT_NE(out, rgb);
  EXPECT_EQ(out->samplesPerPixel(), 4);
  EXPECT_FALSE(out->alphaPremultiplied());
  EXPECT_EQ(getRGBA(*out, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(getRGBA(*out, 1, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(getRGBA(*out, 2, 0), (std::array<uint8_t, 4>{255, 0, 0, 127})) << "pink is half-covering red";

  // Grey follows the same rule with its one channel: 200 becomes black with alpha 255 - 200 = 55.
  auto grey = deviceWhite8RepWithPixelWidth(2, 1);
  grey->bitmapData()[0] = 200;
  grey->bitmapData()[1] = 255;
  auto g = peelOffWhite(grey);
  ASSERT_TRUE(g);
  EXPECT_EQ(getRGBA(*g, 0, 0)[3], 55);
  EXPECT_EQ(getRGBA(*g, 0, 0)[0], 0);
  EXPECT_EQ(getRGBA(*g, 1, 0)[3], 0);

  // A bitmap that already has alpha is changed itself and returned, while the two above got a new
  // one. A caller that needs the original must copy it first.
  auto withAlpha = rgba8(1, 1);
  setRGBA(*withAlpha, 0, 0, 255, 255, 255, 255);
  EXPECT_EQ(peelOffWhite(withAlpha), withAlpha) << "changed in place";
  EXPECT_EQ(getRGBA(*withAlpha, 0, 0)[3], 0);
  EXPECT_FALSE(peelOffWhite(BitmapImageRep::create({1, 1, 16, 3, false, false, 0, 0}, nullptr)));
}

// Tinting replaces the hue and keeps saturation, value and alpha. The last pixel has value 200 and
// saturation 0.5, so at 120° it becomes 100, 200, 100. Greys have no saturation and come out
// unchanged. The alpha-first layout checks that channels are found by offset.
TEST(BitmapUtilities, TintKeepsGreysAndRefusesOtherDepths) {
  auto rep = deviceARGB8888RepWithPixelWidth(4, 1, false);
  setRGBA(*rep, 0, 0, 0, 0, 0);
  setRGBA(*rep, 1, 0, 255, 255, 255);
  setRGBA(*rep, 2, 0, 90, 90, 90, 10);
  setRGBA(*rep, 3, 0, 200, 100, 100, 77);
  ASSERT_TRUE(tintWithHue(*rep, 120));
  EXPECT_EQ(getRGBA(*rep, 0, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(getRGBA(*rep, 1, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(getRGBA(*rep, 2, 0), (std::array<uint8_t, 4>{90, 90, 90, 10}));
  EXPECT_EQ(getRGBA(*rep, 3, 0), (std::array<uint8_t, 4>{100, 200, 100, 77})) << "green, same saturation and value";

  auto deep = BitmapImageRep::create({2, 2, 16, 4, true, false, 0, 0}, nullptr);
  // A known pattern in the 16-bit buffer lets the test see that a refusal happens before any write
  // reaches its last byte.
  std::memset(deep->bitmapData(), 0x55, deep->totalBytes());
  EXPECT_FALSE(tintWithHue(*deep, 120));
  EXPECT_FALSE(colorSaturationCheck(*deep));
  EXPECT_EQ(deep->bitmapData()[deep->totalBytes() - 1], 0x55) << "nothing touched";
  EXPECT_FALSE(tintWithHue(*deviceWhite8RepWithPixelWidth(2, 2), 120));
}

// The result is a diagnostic picture, made in place and opaque throughout, even where the input
// was nearly transparent. A spread of 3 between the channels, as in 120, 118, 121, still counts as
// grey, and low alpha outweighs a clear hue.
TEST(BitmapUtilities, SaturationCheckShowsHuesGreysAndTransparency) {
  auto rep = rgba8(4, 1);
  setRGBA(*rep, 0, 0, 200, 60, 60, 255);   // coloured: pure, bright red
  setRGBA(*rep, 1, 0, 120, 118, 121, 255); // nearly grey: white
  setRGBA(*rep, 2, 0, 200, 60, 60, 20);    // nearly transparent: black
  setRGBA(*rep, 3, 0, 0, 0, 0, 255);       // black stays black
  ASSERT_TRUE(colorSaturationCheck(*rep));
  EXPECT_EQ(getRGBA(*rep, 0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(getRGBA(*rep, 1, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(getRGBA(*rep, 2, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
  EXPECT_EQ(getRGBA(*rep, 3, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
}

// Luminance ignores alpha: the red pixel's 30 has no effect on its 54. The alpha version copies
// alpha unchanged, and returns null for a bitmap that has none.
TEST(BitmapUtilities, GreyscaleFromLuminanceAndAlpha) {
  auto rep = rgba8(2, 1);
  setRGBA(*rep, 0, 0, 255, 0, 0, 30);
  setRGBA(*rep, 1, 0, 100, 100, 100, 200);
  auto lum = grayscaleBitmapFromImageLuminance(*rep);
  ASSERT_TRUE(lum);
  EXPECT_EQ(lum->samplesPerPixel(), 1);
  EXPECT_FALSE(lum->hasAlpha());
  EXPECT_FALSE(isRGB(*lum));
  EXPECT_EQ(lum->bitmapData()[0], 54);   // 0.212671 * 255, truncated
  EXPECT_EQ(lum->bitmapData()[1], 100);  // the weights sum to 1
  auto alpha = grayscaleBitmapFromImageAlpha(*rep);
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->bitmapData()[0], 30);
  EXPECT_EQ(alpha->bitmapData()[1], 200);
  EXPECT_FALSE(grayscaleBitmapFromImageAlpha(*deviceWhite8RepWithPixelWidth(2, 1)));
}

// Rows are padded up to a multiple of 8 bytes: 5 * 2 = 10 becomes 16, an exact 8 stays, and 9
// becomes 16.
TEST(BitmapUtilities, BrushAndBitmapBuffers) {
  struct Case { uint64_t w, h, bpp, rowBytes; };
  for (const Case& c : {Case{5, 3, 2, 16}, Case{8, 1, 1, 8}, Case{9, 1, 1, 16}}) {
    BrushBitmap b = LWCreateBrushBitmap(c.w, c.h, c.bpp);
    EXPECT_EQ(b.rowBytes, c.rowBytes);
    ASSERT_TRUE(b.data);
    for (uint64_t i = 0; i < b.rowBytes * b.height; ++i) ASSERT_EQ(b.data[i], 0);
    LWFreeBrushBitmap(&b);
    // Freeing a second time must do nothing, which works because the first call clears the pointer
    // along with the sizes.
    LWFreeBrushBitmap(&b);
    EXPECT_EQ(b.bytesPerPixel, c.bpp) << "bytesPerPixel stays";
    EXPECT_EQ(b.width | b.height | b.rowBytes, 0u);
    EXPECT_EQ(b.data, nullptr);
  }
  BrushBitmap none = LWCreateBrushBitmap(5, 3, 0);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.width | none.height | none.rowBytes | none.bytesPerPixel, 0u);
  // 2^62 pixels of 4 bytes are 2^64, which wraps to 0 in 64 bits; unchecked, that would look like
  // a tiny row.
  EXPECT_EQ(LWCreateBrushBitmap(uint64_t(1) << 62, 4, 4).data, nullptr) << "overflow gives the empty record";
  LWFreeBrushBitmap(nullptr);

  uint64_t row = 0;
  auto buf = LWAllocBitmapBuffer32(3, 2, &row);
  ASSERT_TRUE(buf);
  EXPECT_EQ(row, 16u);
  // 3 * 4 = 12 bytes pad to 16, and two rows make 32, so index 31 is the last byte and must be
  // zeroed too.
  EXPECT_EQ(buf[31], 0);
  EXPECT_TRUE(LWAllocBitmapBuffer16(3, 2, &row));
  EXPECT_EQ(row, 8u);
  // The row length is a required output, since a caller couldn't step through the padded rows
  // without it; a null pointer gets no buffer.
  EXPECT_FALSE(LWAllocBitmapBuffer8(3, 2, nullptr));
  row = 77;
  EXPECT_FALSE(LWAllocBitmapBuffer(3, 2, 0, &row));
  EXPECT_EQ(row, 77u) << "nothing stored";
}
