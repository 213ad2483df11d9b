// Image files: encoder round trips per format and layout, multi-page TIFF, and the refusal
// of non-RGB, truncated, huge and non-image files.
#include "ImageEncoder.h"
#include "ImageFile.h"
#include "TestBitmaps.h"
#include "TestProfiles.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace test_bitmaps;
using test_profiles::adobeRGB1998;

namespace {

// The stream is a temporary, destroyed at the end of the statement. That flushes and closes the
// file, so a caller can read it back at once.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
  // Stream buffer iterators take the raw bytes; formatted reading with >> would skip those that
  // look like white space.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process id in the folder's name keeps test processes running at the same time apart. Within
// one process a repeated name gives the same path, so tests need different names unless they mean
// to overwrite.
std::string scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tintamar-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// A premultiplied-safe pattern: alpha 255 anywhere, else alpha M/5 with colours 0 or M/5 (exact both ways).
void fillPattern(BitmapImageRep& rep) {
  const uint32_t M = rep.bitsPerSample() == 8 ? 255 : 65535;
  const int64_t spp = rep.samplesPerPixel();
  const int64_t colour = spp - (rep.hasAlpha() ? 1 : 0);
  for (int64_t y = 0; y < rep.pixelsHigh(); ++y)
    for (int64_t x = 0; x < rep.pixelsWide(); ++x) {
      // One pixel in three along a row is translucent when there is alpha, so both kinds occur in
      // the small 7 × 5 bitmaps.
      const bool opaque = !rep.hasAlpha() || (x + y) % 3 != 0;
      for (int64_t c = 0; c < colour; ++c) {
        // For 16 bits the factor is 260, not 257, which would make the high and low bytes equal
        // and hide a byte swap or a loss of depth. At x = 1, y = 1, c = 1 the sum is 197: stored
        // as 197 in 8 bits, and as 51220 (0xC814) in 16.
        uint32_t v = uint32_t((x * 37 + y * 101 + c * 59) * (M == 255 ? 1 : 257 + 3)) % (M + 1);
        // M / 5 is exact for both depths, 51 and 13107. A premultiplied colour may not exceed its
        // alpha, and 0 and M / 5 are the two ends of that range.
        if (!opaque) v = ((x + c) % 2) ? M / 5 : 0;
        if (!opaque && !rep.alphaPremultiplied() && v) v = M;  // the straight form of M/5 over alpha M/5
        setSample(rep, x, y, c, v);
      }
      // Alpha is addressed as the last logical sample, also for the alpha-first layout.
      if (rep.hasAlpha()) setSample(rep, x, y, spp - 1, opaque ? M : M / 5);
    }
}

// Logical sample of a premultiplied or straight bitmap in premultiplied form.
uint32_t premultipliedSample(const BitmapImageRep& rep, int64_t x, int64_t y, int64_t s) {
  const uint32_t v = sample(rep, x, y, s);
  // Samples without alpha, those already premultiplied and the alpha sample itself need no
  // conversion.
  if (!rep.hasAlpha() || rep.alphaPremultiplied() || s == rep.samplesPerPixel() - 1) return v;
  const uint64_t M = rep.bitsPerSample() == 8 ? 255 : 65535;
  // Adding M / 2 rounds to nearest. A straight 255 over alpha 51 gives (13005 + 127) / 255 = 51,
  // the value the premultiplied pattern stores directly.
  return uint32_t((uint64_t(v) * sample(rep, x, y, rep.samplesPerPixel() - 1) + M / 2) / M);
}

ImageEncodeOptions as(ImageFileType type) {
  ImageEncodeOptions o;
  o.type = type;
  return o;
}

// Gives the first image, or null after recording the failure. An ASSERT cannot be used in a
// function that returns a value, so callers check the pointer before using it.
std::shared_ptr<BitmapImageRep> readBack(const std::vector<uint8_t>& bytes, ImageFileReadOptions o = {}) {
  ImageFileResult r = readImageData(bytes.data(), bytes.size(), o);
  EXPECT_TRUE(r.ok()) << r.error;
  return r.ok() ? r.images.front() : nullptr;
}

// A little-endian TIFF of 8-bit min-is-black samples that holds only its directory: the
// pixel data it points to lies past the end of the file.
std::vector<uint8_t> tiffDirectoryOnly(uint32_t width, uint32_t height, uint16_t channels) {
  // The header: byte order mark, the number 42, and the offset of the first directory, 8, which is
  // right behind these eight bytes.
  std::vector<uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Low byte first, to agree with the "II" mark; put32 builds on it and writes the low half first.
  auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(uint16_t(v)); put16(uint16_t(v >> 16)); };
  // Writes one 12-byte entry with a count of 1. Type 3 is a 16-bit value and occupies the first
  // half of the four-byte field, so two zero bytes fill the rest; type 4 uses the whole field.
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    put16(tag); put16(type); put32(1); type == 3 ? (put16(uint16_t(value)), put16(0)) : put32(value);
  };
  // The number of entries that follow. It must be changed together with them, and TIFF wants the
  // tags in ascending order.
  put16(9);
  // Width, height, 8 bits per sample, no compression, min-is-black.
  entry(256, 4, width); entry(257, 4, height); entry(258, 3, 8); entry(259, 3, 1); entry(262, 3, 1);
  // The single strip holds all rows and is said to start at byte 200, while the file ends after 8
  // + 2 + 9 * 12 + 4 = 122 bytes.
  entry(273, 4, 200); entry(277, 3, channels); entry(278, 4, height);
  // Multiplied in 64 bits, then cut to the 32 the field can hold. For 70000 × 70000 the declared
  // count is 605032704 instead of 4900000000, so the true size follows from the dimensions, not
  // from this entry.
  entry(279, 4, uint32_t(uint64_t(width) * height * channels));
  // A next-directory offset of zero ends the chain: one page.
  put32(0);
  return b;
}

}  // namespace

TEST(ImageEncoder, TIFFAndPNGRoundTripsAreExactWithProfileAndResolution) {
  using F = BitmapImageRep::FormatFlags;
  struct Case { const char* name; BitmapImageRep::Layout l; };
  const Case layouts[] = {
      {"rgb8", layout(7, 5, 8, 3, false)},
      {"rgb16", layout(7, 5, 16, 3, false)},
      {"rgba8 straight", layout(7, 5, 8, 4, true, F::AlphaNonpremultiplied)},
      {"rgba16 straight", layout(7, 5, 16, 4, true, F::AlphaNonpremultiplied)},
      {"rgba8 premultiplied", layout(7, 5, 8, 4, true)},
      {"rgba16 premultiplied planar", layout(7, 5, 16, 4, true, 0, true)},
      {"argb8 straight, padded rows", layout(7, 5, 8, 4, true, F::AlphaFirst | F::AlphaNonpremultiplied, false, 40)},
      {"grey8", layout(7, 5, 8, 1, false)},
      {"grey+alpha16 straight", layout(7, 5, 16, 2, true, F::AlphaNonpremultiplied)},
  };
  const auto profile = adobeRGB1998();
  for (ImageFileType type : {ImageFileType::TIFF, ImageFileType::PNG}) {
    for (const Case& c : layouts) {
      SCOPED_TRACE(std::string(imageFileExtension(type)) + " " + c.name);
      // The profile's model must fit the samples: the one- and two-sample layouts are grey, with
      // or without alpha, and the others are RGB.
      auto rep = BitmapImageRep::create(c.l, c.l.samplesPerPixel >= 3 ? profile : ColorSpace::genericGray());
      ASSERT_TRUE(rep);
      fillPattern(*rep);
      rep->setSize(3.5, 2.5);  // 144 dpi
      ImageEncodeOptions o;
      o.type = type;
      std::string error;
      auto bytes = encodeImage(*rep, o, &error);
      ASSERT_TRUE(bytes) << error;
      auto back = readBack(*bytes);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->bitsPerSample(), rep->bitsPerSample());
      EXPECT_EQ(back->samplesPerPixel(), rep->samplesPerPixel());
      // Whatever the source layout, what is read back is interleaved with alpha last, so planar,
      // alpha-first and padded sources test the encoder's rearranging.
      EXPECT_FALSE(back->isPlanar());
      EXPECT_FALSE(back->bitmapFormat() & BitmapImageRep::AlphaFirst);
      // PNG can hold straight alpha alone, so the premultiplied form can be expected to survive in
      // TIFF but not there.
      if (type == ImageFileType::TIFF && rep->hasAlpha()) {
        EXPECT_EQ(back->alphaPremultiplied(), rep->alphaPremultiplied());
      }
      EXPECT_EQ(*back->colorSpace(), *rep->colorSpace());
      // Not exact, because PNG stores whole pixels per metre: 144 dpi becomes 5669, which gives a
      // width of about 3.50018 points.
      EXPECT_NEAR(back->width(), 3.5, 1e-3);
      EXPECT_NEAR(back->height(), 2.5, 1e-3);
      // Both sides are compared in premultiplied form, since a PNG may come back straight from a
      // premultiplied source. Exact equality is fair because the values fillPattern chooses
      // convert without rounding loss.
      for (int64_t y = 0; y < 5; ++y)
        for (int64_t x = 0; x < 7; ++x)
          for (int64_t s = 0; s < rep->samplesPerPixel(); ++s)
            ASSERT_EQ(premultipliedSample(*back, x, y, s), premultipliedSample(*rep, x, y, s))
                << "pixel " << x << "," << y << " sample " << s;
    }
  }
}

TEST(ImageEncoder, JPEGCompositesAlphaOverWhiteAndKeepsProfile) {
  using F = BitmapImageRep::FormatFlags;
  // Zero means premultiplied. The pixels set below, fully clear or fully opaque, have the same
  // samples in both forms, so both must give the same picture.
  for (uint64_t format : {uint64_t(0), uint64_t(F::AlphaNonpremultiplied)}) {
    auto rep = BitmapImageRep::create(layout(16, 16, 8, 4, true, format), adobeRGB1998());
    ASSERT_TRUE(rep);
    for (int64_t y = 0; y < 16; ++y)
      for (int64_t x = 0; x < 16; ++x) {
        const bool left = x < 8;  // left half transparent, right half opaque blue
        for (int s = 0; s < 4; ++s) setSample(*rep, x, y, s, left ? 0 : (s == 2 || s == 3 ? 255 : 0));
      }
    rep->setSize(8, 8);
    std::string error;
    auto bytes = encodeImage(*rep, as(ImageFileType::JPEG), &error);
    ASSERT_TRUE(bytes) << error;
    auto back = readBack(*bytes);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->hasAlpha());
    EXPECT_EQ(*back->colorSpace(), *rep->colorSpace());
    EXPECT_NEAR(back->width(), 8, 1e-3);
    // JPEG is lossy, so the checks allow a margin and look at columns 2 and 13, well away from the
    // edge at x = 8.
    for (int s = 0; s < 3; ++s) EXPECT_GT(sample(*back, 2, 8, s), 245u) << "transparent becomes white";
    EXPECT_LT(sample(*back, 13, 8, 0), 20u);
    EXPECT_GT(sample(*back, 13, 8, 2), 235u);
  }
}

TEST(ImageEncoder, JPEGQualityIsClamped) {
  auto rep = BitmapImageRep::create(layout(24, 24, 8, 3, false), nullptr);
  ASSERT_TRUE(rep);
  fillPattern(*rep);
  auto at = [&](double q) {
    ImageEncodeOptions o;
    o.type = ImageFileType::JPEG;
    o.jpegQuality = q;
    // A failed encoding becomes an empty vector. If all of them failed the equalities would hold,
    // but the last check, that quality 0 and 1 differ, would not.
    return encodeImage(*rep, o).value_or(std::vector<uint8_t>{});
  };
  EXPECT_EQ(at(1.7), at(1.0));
  EXPECT_EQ(at(-0.3), at(0.0));
  EXPECT_NE(at(0.0), at(1.0));
}

TEST(ImageEncoder, JPEG2000RefusesSidesUnder32PixelsAndKeepsProfileAndResolution) {
  // One bitmap is too narrow and the other too low, so each side is tested by itself.
  for (auto [w, h] : {std::pair{31, 40}, std::pair{40, 8}}) {
    auto small = BitmapImageRep::create(layout(w, h, 8, 3, false), nullptr);
    std::string error;
    EXPECT_FALSE(encodeImage(*small, as(ImageFileType::JPEG2000), &error));
    EXPECT_NE(error.find("32"), std::string::npos) << error;
  }
  // 33 rows is just above the limit, and 16 bits with straight alpha takes the accepted case
  // beyond plain 8-bit RGB.
  auto rep = BitmapImageRep::create(layout(40, 33, 16, 4, true, BitmapImageRep::AlphaNonpremultiplied),
                                    adobeRGB1998());
  fillPattern(*rep);
  rep->setSize(20, 16.5);  // 144 dpi
  std::string error;
  auto bytes = encodeImage(*rep, as(ImageFileType::JPEG2000), &error);
  ASSERT_TRUE(bytes) << error;
  auto back = readBack(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelsWide(), 40);
  EXPECT_EQ(back->pixelsHigh(), 33);
  EXPECT_TRUE(back->hasAlpha());
  EXPECT_EQ(*back->colorSpace(), *rep->colorSpace()) << "the profile is kept";
  EXPECT_NEAR(back->width(), 20, 1e-3) << "the resolution is kept";
  EXPECT_NEAR(back->height(), 16.5, 1e-3);
}

TEST(ImageFile, MultiPageTIFFGivesEveryPageOnRequest) {
  auto a = BitmapImageRep::create(layout(5, 4, 8, 3, false), nullptr);
  auto b = BitmapImageRep::create(layout(3, 2, 16, 4, true, BitmapImageRep::AlphaNonpremultiplied), nullptr);
  auto c = BitmapImageRep::create(layout(6, 6, 8, 1, false), ColorSpace::genericGray());
  // The three pages differ in size, depth and channel count, so a page that is lost or out of
  // order is noticed.
  for (auto* r : {a.get(), b.get(), c.get()}) fillPattern(*r);
  ImageEncodeOptions o;
  o.attributes["ImageDescription"] = "page zero";
  std::string error;
  auto bytes = encodeTIFFPages({a.get(), b.get(), c.get()}, o, &error);
  ASSERT_TRUE(bytes) << error;
  const std::string path = scratch("pages.tiff");
  writeFile(path, *bytes);

  // Without options the first page alone is returned, though the file holds three.
  ImageFileResult first = readImageFile(path);
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.images.size(), 1u);
  EXPECT_EQ(first.format, "tiff");

  ImageFileResult all = readImageFile(path, {.allPages = true});
  ASSERT_TRUE(all.ok()) << all.error;
  ASSERT_EQ(all.images.size(), 3u);
  EXPECT_EQ(all.images[1]->pixelsWide(), 3);
  EXPECT_EQ(all.images[1]->bitsPerSample(), 16);
  // Pixel (2, 1) is translucent, and its green is 65535 in straight form; premultiplied it would
  // be 13107. Comparing raw samples therefore also shows that the second page kept its straight
  // alpha.
  EXPECT_EQ(sample(*all.images[1], 2, 1, 1), sample(*b, 2, 1, 1));
  EXPECT_EQ(all.images[2]->samplesPerPixel(), 1);

  // The file is opened with OpenImageIO itself to look at the tags as stored on each page.
  auto in = OIIO::ImageInput::open(path);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->spec().get_string_attribute("ImageDescription"), "page zero");
  // The description was given for the document and belongs to the first page; the second must not
  // repeat it.
  ASSERT_TRUE(in->seek_subimage(1, 0));
  EXPECT_EQ(in->spec().get_string_attribute("ImageDescription"), "");
}

TEST(ImageFile, NonRGBImagesAreRecognisedAndRefusedOnRequest) {
  // Grey.
  auto grey = BitmapImageRep::create(layout(4, 4, 8, 1, false), ColorSpace::genericGray());
  const std::string greyPath = scratch("grey.png");
  writeFile(greyPath, *encodeImage(*grey, as(ImageFileType::PNG)));

  // CMYK TIFF: the reader turns it into RGB, the file is still CMYK.
  const std::string cmykPath = scratch("cmyk.tiff");
  {
    OIIO::ImageSpec spec(4, 4, 4, OIIO::TypeDesc::UINT8);
    spec.attribute("tiff:ColorSpace", "CMYK");
    spec.channelnames = {"C", "M", "Y", "K"};
    // Without this the fourth channel, K, could be taken for alpha.
    spec.alpha_channel = -1;
    auto out = OIIO::ImageOutput::create(cmykPath);
    ASSERT_TRUE(out && out->open(cmykPath, spec));
    // 4 × 4 pixels of four one-byte samples make 64 bytes.
    std::vector<uint8_t> px(64, 40);
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, px.data()));
    // Closing completes the file, which is read by path further down.
    out->close();
  }

  for (const std::string& path : {greyPath, cmykPath, std::string(TINTAMAR_TEST_DATA "/cmyk.jpg")}) {
    SCOPED_TRACE(path);
    // Without requireRGB the same files must open, and the colour space reports the model. This
    // shows that the refusal below comes from the option and not from an unreadable file.
    ImageFileResult plain = readImageFile(path);
    ASSERT_TRUE(plain.ok()) << plain.error;
    EXPECT_FALSE(plain.images.front()->colorSpace()->isRGB());
    ImageFileResult strict = readImageFile(path, {.requireRGB = true});
    EXPECT_FALSE(strict.ok());
    // A refusal hands over no pixels, not even those that could be decoded.
    EXPECT_TRUE(strict.images.empty());
    EXPECT_EQ(strict.code, ImageFileError::NotRGB);
    EXPECT_NE(strict.error.find("not an RGB image"), std::string::npos) << strict.error;
  }
}

TEST(ImageFile, RGBPixelsUnderAProfileOfAnotherModelReadAsUntaggedSRGB) {
  const std::string made = scratch("mislabelled.tiff");
  {
    // Three samples per pixel under a grey colour space: the TIFF written from it carries RGB
    // pixels and a grey profile.
    auto rgb = BitmapImageRep::create(layout(4, 4, 8, 3, false), ColorSpace::genericGray());
    writeFile(made, *encodeImage(*rgb, as(ImageFileType::TIFF)));
  }
  for (const std::string& path : {made, std::string(TINTAMAR_TEST_DATA "/hostile/mislabel_rgb_tiff_with_grey_icc.tif")}) {
    SCOPED_TRACE(path);
    // requireRGB looks at the pixels here, not at the profile, so the file passes and the
    // mismatched profile gives way to sRGB.
    ImageFileResult r = readImageFile(path, {.requireRGB = true});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.images.front()->samplesPerPixel(), 3);
    EXPECT_EQ(*r.images.front()->colorSpace(), *ColorSpace::sRGB());
  }
}

TEST(ImageFile, DamagedMissingHugeAndNonImageFilesGiveClearErrors) {
  auto rep = BitmapImageRep::create(layout(64, 64, 8, 3, false), nullptr);
  fillPattern(*rep);
  struct Case { std::string name; std::vector<uint8_t> bytes; ImageFileError code; };
  std::vector<Case> cases;
  for (ImageFileType t : {ImageFileType::PNG, ImageFileType::TIFF, ImageFileType::JPEG}) {
    ImageEncodeOptions o;
    o.type = t;
    // Uncompressed, the TIFF needs 64 * 64 * 3 = 12288 bytes for pixels alone, so half of the file
    // cannot hold them all.
    o.lzw = false;
    std::vector<uint8_t> whole = *encodeImage(*rep, o);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(whole.size() / 2));
    cases.push_back({std::string("truncated.") + imageFileExtension(t), cut, ImageFileError::Corrupt});
  }
  const std::string text = "just some text, no pixels at all\n";
  // The name says PNG but the content decides: text is not an image, rather than a damaged one.
  cases.push_back({"notes.png", std::vector<uint8_t>(text.begin(), text.end()), ImageFileError::NotAnImage});
  // With no bytes at all, data() may be null, so the in-memory reading below also meets a size of
  // zero.
  cases.push_back({"empty.tiff", {}, ImageFileError::NotAnImage});

  // TIFF directories declaring pixels that the file never holds: 70000 × 70000 grey (4.9 GB);
  // a thousand channels (OpenImageIO itself stops at 1024); and 2M × 1 grey pixels with 63
  // extra channels, whose row of all channels (128 MB) dwarfs the 2 MB of grey kept from it.
  const std::vector<uint8_t> huge = tiffDirectoryOnly(70000, 70000, 1);
  cases.push_back({"channels.tiff", tiffDirectoryOnly(4, 1, 1000), ImageFileError::Unsupported});
  cases.push_back({"wide.tiff", tiffDirectoryOnly(uint32_t(1) << 21, 1, 64), ImageFileError::TooLarge});
  cases.push_back({"huge.tiff", huge, ImageFileError::TooLarge});
  // 48 MB of uncompressed grey declared in a file of a hundred bytes: refused before reading.
  cases.push_back({"short.tiff", tiffDirectoryOnly(7000, 7000, 1), ImageFileError::Corrupt});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch(c.name);
    writeFile(path, c.bytes);
    ImageFileResult r = readImageFile(path);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.images.empty());
    // Cast to int so that a failure prints the two codes as numbers.
    EXPECT_EQ(int(r.code), int(c.code)) << r.error;
    // The message must name the file, which is why the case names double as file names.
    EXPECT_NE(r.error.find(c.name), std::string::npos) << r.error;
    // The reader's reason reads as part of the sentence: no descriptor path, quoted or not.
    for (const char* leftover : {"/proc/", "\"the file\"", "(\"", "))"})
      EXPECT_EQ(r.error.find(leftover), std::string::npos) << r.error;
    // The same bytes from memory must fail too. There is no file name to expect there, so any
    // non-empty message will do.
    ImageFileResult m = readImageData(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(m.ok());
    EXPECT_FALSE(m.error.empty());
  }
  // No test writes this name, and a missing file has its own code, apart from those for bad
  // content.
  ImageFileResult missing = readImageFile(scratch("does-not-exist.png"));
  EXPECT_EQ(missing.code, ImageFileError::CannotOpen);
  EXPECT_NE(missing.error.find("does-not-exist.png"), std::string::npos);
}

TEST(ImageFile, ResolutionGivesTheSizeInPointsAnd72DpiWithoutOne) {
  auto rep = BitmapImageRep::create(layout(300, 150, 8, 3, false), nullptr);
  rep->setSize(72, 36);  // 300 dpi
  auto back = readBack(*encodeImage(*rep, as(ImageFileType::PNG)));  // PNG stores pixels per metre
  ASSERT_TRUE(back);
  // 300 dpi is 11811.02 pixels per metre and is stored as 11811, so the size comes back very
  // slightly off.
  EXPECT_NEAR(back->width(), 72, 0.05);
  EXPECT_NEAR(back->height(), 36, 0.05);

  // No resolution is set on this image, so 72 dpi is assumed and one pixel is one point: 30 × 20
  // pixels are exactly 30 × 20 points.
  OIIO::ImageSpec spec(30, 20, 3, OIIO::TypeDesc::UINT8);
  const std::string path = scratch("nores.tga");
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out && out->open(path, spec));
  std::vector<uint8_t> px(30 * 20 * 3, 9);
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, px.data()));
  out->close();
  ImageFileResult r = readImageFile(path);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_DOUBLE_EQ(r.images.front()->width(), 30);
  EXPECT_DOUBLE_EQ(r.images.front()->height(), 20);
  EXPECT_TRUE(r.images.front()->colorSpace()->isRGB());
}

TEST(ImageFile, ReadsTheOtherCommonFormats) {
  auto rep = BitmapImageRep::create(layout(12, 9, 8, 4, true, BitmapImageRep::AlphaNonpremultiplied), nullptr);
  for (int64_t y = 0; y < 9; ++y)
    for (int64_t x = 0; x < 12; ++x) {
      // One opaque colour throughout, so a palette or lossy compression has little to change. Red
      // at 200 and blue at 90 lie far enough apart for an exchange of the two to fail the check on
      // red.
      const uint32_t px[4] = {200, 40, 90, 255};
      for (int s = 0; s < 4; ++s) setSample(*rep, x, y, s, px[s]);
    }
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  std::vector<Case> cases = {{"bmp", *encodeImage(*rep, as(ImageFileType::BMP))},
                             {"gif", *encodeImage(*rep, as(ImageFileType::GIF))}};
  for (const char* ext : {"webp", "tga"}) {
    const std::string path = scratch(std::string("other.") + ext);
    OIIO::ImageSpec spec(12, 9, 4, OIIO::TypeDesc::UINT8);
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out && out->open(path, spec)) << ext;
    std::vector<uint8_t> px(12 * 9 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = 200, px[i + 1] = 40, px[i + 2] = 90, px[i + 3] = 255;
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, px.data()));
    // The writer must be closed before readFile, or the end of the file may still be missing.
    out->close();
    cases.push_back({ext, readFile(path)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto back = readBack(c.bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelsWide(), 12);
    EXPECT_EQ(back->pixelsHigh(), 9);
    EXPECT_TRUE(back->colorSpace()->isRGB());
    // The margin of 6 leaves room for lossy formats and is applied to all four alike.
    EXPECT_NEAR(double(sample(*back, 5, 4, 0)), 200, 6);
    EXPECT_NEAR(double(sample(*back, 5, 4, 1)), 40, 6);
  }
}
