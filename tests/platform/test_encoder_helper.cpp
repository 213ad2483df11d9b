// Encoding in the image helper: for every layout, file type and option the helper's bytes equal
// the in-process encoder's exactly (profiles, built-in ones too, resolution, tags, pages), and
// what cannot be encoded is refused with the encoder's own sentence.
#include "ImageEncoder.h"
#include "TestBitmaps.h"
#include "TestProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace test_bitmaps;

namespace {

// Samples that differ in every channel, row and column, so any shuffling shows.
void fillPattern(BitmapImageRep& rep) {
  // Bytes per sample, 1 or 2. It feeds the (i % bytes) * 53 term below, which sets the two halves
  // of a 16-bit sample apart: in row 2 of plane 0, bytes 4 and 5 become 170 and 4, so a swap of
  // the two shows.
  const int64_t bytes = rep.bitsPerSample() / 8;
  uint8_t* planes[5];
  rep.getBitmapDataPlanes(planes);
  // The inner loop runs over bytesPerRow, not the pixel width, so row padding is filled too. In
  // the 200-byte rows the 17 bytes after 61 * 3 = 183 hold pattern values, and an encoder that
  // took them for pixels would give other output.
  for (int64_t p = 0; p < rep.numberOfPlanes(); ++p)
    for (int64_t y = 0; y < rep.pixelsHigh(); ++y)
      for (int64_t i = 0; i < rep.bytesPerRow(); ++i)
        planes[p][y * rep.bytesPerRow() + i] = uint8_t((i * 37 + y * 11 + p * 101 + (i % bytes) * 53) & 0xff);
}

// The bytes with every TIFF time ("2026:12:19 09:00:00") blanked.
std::vector<uint8_t> withoutClockTimes(std::vector<uint8_t> bytes) {
  // A 'd' matches a digit; the other characters match themselves.
  static const char kShape[] = "dddd:dd:dd dd:dd:dd";
  // sizeof counts the closing zero byte, so one is taken off to leave 19.
  const size_t n = sizeof kShape - 1;
  // Written as i + n <= size, not i <= size - n, because the unsigned subtraction would wrap for
  // input shorter than 19 bytes.
  for (size_t i = 0; i + n <= bytes.size(); ++i) {
    bool time = true;
    for (size_t k = 0; k < n && time; ++k)
      time = kShape[k] == 'd' ? (bytes[i + k] >= '0' && bytes[i + k] <= '9') : bytes[i + k] == uint8_t(kShape[k]);
    // Overwritten in place rather than erased, so the length and the offsets of all other bytes
    // stay comparable.
    if (time) std::fill(bytes.begin() + ptrdiff_t(i), bytes.begin() + ptrdiff_t(i + n), uint8_t(0));
  }
  return bytes;
}

struct Case {
  const char* name;
  BitmapImageRep::Layout layout;
  std::shared_ptr<const ColorSpace> space;  // null: the built-in sRGB
  ImageEncodeOptions options;
};

// A fixed time: a TIFF without one is stamped with the clock's, which may tick between the two.
ImageEncodeOptions type(ImageFileType t, double quality = 0.9, bool lzw = true) {
  ImageEncodeOptions o;
  o.attributes = {{"DateTime", "2026:12:19 09:00:00"}};
  o.type = t;
  o.jpegQuality = quality;
  o.lzw = lzw;
  return o;
}

}  // namespace

TEST(EncoderHelper, EncodesExactlyAsThisProcessWouldForEveryLayoutAndType) {
  ImageEncodeOptions tagged = type(ImageFileType::TIFF);
  // insert adds to the map that type() began, so the fixed DateTime stays. The long description
  // ends in a character that takes more than one byte in UTF-8, so both length and text encoding
  // are put to the test.
  tagged.attributes.insert({{"Software", "Tintamar"}, {"ImageDescription", std::string(3000, 'x') + "é"}});
  const uint64_t straight = BitmapImageRep::AlphaNonpremultiplied;
  const uint64_t first = BitmapImageRep::AlphaFirst;
  const std::vector<Case> cases = {
      {"8-bit RGB TIFF, built-in sRGB", layout(61, 37, 8, 3, false), nullptr, type(ImageFileType::TIFF)},
      {"8-bit RGB TIFF with tags", layout(61, 37, 8, 3, false), test_profiles::adobeRGB1998(), tagged},
      {"8-bit RGB TIFF uncompressed, padded rows", layout(61, 37, 8, 3, false, 0, false, 200),
       test_profiles::sRGBv2(), type(ImageFileType::TIFF, 0.9, false)},
      {"16-bit RGBA TIFF, premultiplied", layout(40, 33, 16, 4, true), test_profiles::adobeRGB1998(),
       type(ImageFileType::TIFF)},
      {"8-bit alpha-first straight PNG", layout(45, 32, 8, 4, true, first | straight), nullptr,
       type(ImageFileType::PNG)},
      {"16-bit planar RGB PNG", layout(45, 32, 16, 3, false, 0, true), test_profiles::sRGBv4(),
       type(ImageFileType::PNG)},
      {"8-bit grey PNG", layout(45, 32, 8, 1, false), ColorSpace::genericGray(), type(ImageFileType::PNG)},
      {"8-bit RGBA JPEG over white", layout(50, 40, 8, 4, true, straight), nullptr, type(ImageFileType::JPEG, 0.7)},
      {"16-bit RGB JPEG", layout(50, 40, 16, 3, false), test_profiles::adobeRGB1998(), type(ImageFileType::JPEG)},
      {"8-bit RGB JPEG 2000", layout(48, 40, 8, 3, false), test_profiles::adobeRGB1998(),
       type(ImageFileType::JPEG2000)},
      {"8-bit RGB GIF", layout(30, 20, 8, 3, false), nullptr, type(ImageFileType::GIF)},
      {"8-bit RGB BMP", layout(30, 20, 8, 3, false), nullptr, type(ImageFileType::BMP)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rep = BitmapImageRep::create(c.layout, c.space);
    ASSERT_TRUE(rep);
    fillPattern(*rep);
    // 300 dpi across and 150 dpi down, so exchanged axes would show: 61 × 37 pixels become 14.64 ×
    // 17.76 points.
    rep->setSize(double(rep->pixelsWide()) * 72.0 / 300.0, double(rep->pixelsHigh()) * 72.0 / 150.0);
    std::string localError, helperError;
    const auto local = encodeImageInProcess(*rep, c.options, &localError);
    // Stops here if the reference encoding fails, since the next comparison dereferences both
    // results.
    ASSERT_TRUE(local) << localError;
    const auto helper = encodeImage(*rep, c.options, &helperError);
    ASSERT_TRUE(helper) << helperError;
    // The vectors are compared inside EXPECT_TRUE so that a failure prints the two sizes instead
    // of dumping the bytes.
    EXPECT_TRUE(*helper == *local) << helper->size() << " bytes against " << local->size();
  }
}

TEST(EncoderHelper, NativePagesEncodeExactlyAsThisProcessWould) {
  auto source = BitmapImageRep::create(layout(64, 48, 8, 3, false), test_profiles::adobeRGB1998());
  auto result = BitmapImageRep::create(layout(64, 48, 8, 3, false), test_profiles::adobeRGB1998());
  auto mask = BitmapImageRep::create(layout(64, 48, 8, 1, false), ColorSpace::genericGray());
  ASSERT_TRUE(source && result && mask);
  fillPattern(*source);
  fillPattern(*mask);
  ImageEncodeOptions o;
  o.attributes = {{"Software", "Tintamar"}, {"DateTime", "2026:12:19 09:00:00"}};
  // These are plain pointers: source, result and mask keep ownership and must outlive both
  // encodings. The order matters, as the first page is treated differently from the others.
  const std::vector<const BitmapImageRep*> pages = {result.get(), source.get(), mask.get()};
  std::string error;
  const auto local = encodeTIFFPagesInProcess(pages, o, &error);
  ASSERT_TRUE(local) << error;
  const auto helper = encodeTIFFPages(pages, o, &error);
  ASSERT_TRUE(helper) << error;
  // The pages after the first carry the clock's time, which may have ticked between the two.
  EXPECT_TRUE(withoutClockTimes(*helper) == withoutClockTimes(*local));
}

TEST(EncoderHelper, RefusalsAreTheEncodersOwnSentences) {
  // 31 pixels wide is one short of the limit, while the height of 40 is enough, so one short side
  // must suffice for the refusal.
  auto small = bitmap(31, 40, 8, 3, false);
  std::string error;
  EXPECT_FALSE(encodeImage(*small, type(ImageFileType::JPEG2000), &error));
  EXPECT_EQ(error, "JPEG 2000 needs an image of at least 32 × 32 pixels.");
  error.clear();
  EXPECT_FALSE(encodeTIFFPages({}, ImageEncodeOptions{}, &error));
  EXPECT_EQ(error, "There is no image to encode.");
  // The next call expects the same sentence as the last one. Without this, a call that failed
  // silently would pass on the leftover text.
  error.clear();
  // A null page after a good one refuses the whole list; it is not skipped.
  EXPECT_FALSE(encodeTIFFPages({small.get(), nullptr}, ImageEncodeOptions{}, &error));
  EXPECT_EQ(error, "There is no image to encode.");
}
