// Joining single-page TIFF files: the joined file read by OpenImageIO and libtiff's tiffinfo
// (page by page, pixels, page 0's tags and EXIF), and the files the joiner must refuse.
#include "TIFFPageJoin.h"

#include "ImageEncoder.h"
#include "ImageFile.h"
#include "TestBitmaps.h"

#include <OpenImageIO/imageio.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test_bitmaps::bitmap;

// One sample gives a generic grey bitmap, more give sRGB, and alpha is stored straight, not
// premultiplied.
std::shared_ptr<BitmapImageRep> pattern(int64_t w, int64_t h, int64_t bps, int64_t spp, bool alpha, int seed) {
  auto rep = spp == 1 ? BitmapImageRep::create(test_bitmaps::layout(w, h, bps, 1, false), ColorSpace::genericGray())
                      : bitmap(w, h, bps, spp, alpha, alpha ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : 0);
  uint8_t* p = rep->bitmapData();
  // The seed makes pages differ, and i / 7 keeps the bytes from simply repeating every 256. With
  // seed 1, byte 7 is 259 + 1 + 1 = 261, kept as 5.
  for (uint64_t i = 0; i < rep->totalBytes(); ++i) p[i] = uint8_t((i * 37 + i / 7 + uint64_t(seed)) & 0xFF);
  return rep;
}

// Type and compression are set here whatever the caller passes; its attributes are kept. A failed
// encode is recorded and yields an empty vector, because ASSERT macros cannot be used in a
// function that returns a value.
std::vector<uint8_t> singlePage(const BitmapImageRep& rep, const ImageEncodeOptions& options = {}) {
  ImageEncodeOptions o = options;
  o.type = ImageFileType::TIFF;
  o.lzw = true;
  std::string error;
  auto bytes = encodeImageInProcess(rep, o, &error);
  EXPECT_TRUE(bytes) << error;
  return bytes ? *bytes : std::vector<uint8_t>{};
}

TEST(TIFFPageJoin, JoinedPagesReadBackWithTheirPixelsAndPageZerosTags) {
  // Tall enough for many strips per page; 16-bit with alpha, RGB and grey masks as a document holds.
  const std::vector<std::shared_ptr<BitmapImageRep>> reps{pattern(61, 300, 8, 3, false, 1),
                                                          pattern(61, 300, 16, 4, true, 2),
                                                          pattern(61, 300, 8, 1, false, 3), pattern(7, 5, 8, 1, false, 4)};
  ImageEncodeOptions first;
  first.attributes["Software"] = "joiner test";
  first.attributes["Artist"] = "someone";
  first.attributes["Exif:DateTimeDigitized"] = "2026:12:19 10:00:00";
  std::vector<std::vector<uint8_t>> files{singlePage(*reps[0], first)};
  // The later pages get no attributes, so a tag found on one of them must have leaked from page 0.
  for (size_t i = 1; i < reps.size(); ++i) files.push_back(singlePage(*reps[i]));
  const auto joined = joinTIFFPages(files);
  ASSERT_TRUE(joined);

  ImageFileReadOptions all;
  all.allPages = true;
  const ImageFileResult back = readImageData(joined->data(), joined->size(), all);
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.images.size(), reps.size());
  for (size_t i = 0; i < reps.size(); ++i)
    EXPECT_TRUE(test_bitmaps::samePixelBytes(*back.images[i], *reps[i])) << "page " << i;

  QTemporaryDir dir;
  const QString path = dir.filePath("joined.tiff");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(joined->data()), qint64(joined->size()));
  // Closing flushes the data, which the two readers below open by path.
  f.close();
  auto in = OIIO::ImageInput::open(path.toStdString());
  ASSERT_TRUE(in);
  EXPECT_EQ(in->spec().get_string_attribute("Software"), "joiner test");
  EXPECT_EQ(in->spec().get_string_attribute("Artist"), "someone");
  EXPECT_EQ(in->spec().get_string_attribute("Exif:DateTimeDigitized"), "2026:12:19 10:00:00");
  EXPECT_FALSE(in->spec().find_attribute("ICCProfile") == nullptr);
  // Subimages count from 0, so this is the second page.
  ASSERT_TRUE(in->seek_subimage(1, 0));
  EXPECT_EQ(in->spec().get_string_attribute("Software"), "");

  // libtiff itself: every directory, every strip, no complaint.
  QProcess p;
  // With -D tiffinfo also reads and decompresses the image data, so a wrongly moved strip offset
  // can show up as an error.
  p.start("tiffinfo", {"-D", path});
  // Also false when tiffinfo could not be started, so the test needs it on the path.
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString out = QString::fromLatin1(p.readAllStandardOutput());
  const QString err = QString::fromLatin1(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
  // Warnings go to standard error without changing the exit code, hence the separate check.
  EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
  EXPECT_EQ(out.count("=== TIFF directory"), 4) << out.toStdString();
  EXPECT_TRUE(out.contains("EXIF directory within directory 0")) << out.toStdString();
}

// A little-endian (or big-endian) classic TIFF of one 1 x 1 grey page, with extra entries.
struct Entry {
  // The fields follow the 12 bytes of a directory entry: two 16-bit numbers, then two 32-bit ones,
  // the last holding a value or an offset.
  uint16_t tag, type;
  uint32_t count, value;
};
// Lays out an 8-byte header, the directory at offset 8, then the pixel. The defaults give a valid
// page; extra, next and magic each let a caller spoil one thing.
std::vector<uint8_t> tinyTIFF(bool big, std::vector<Entry> extra = {}, uint32_t next = 0, uint16_t magic = 42) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint16_t v) {
    if (big) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
    else { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
  };
  auto u32 = [&](uint32_t v) {
    // The value 8 becomes 0 0 0 8 in big-endian order and 8 0 0 0 in little-endian.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (big ? 24 - 8 * i : 8 * i)));
  };
  b.push_back(big ? 'M' : 'I');
  b.push_back(big ? 'M' : 'I');
  u16(magic);
  u32(8);
  std::vector<Entry> entries{{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8}, {262, 3, 1, 1},
                             {273, 4, 1, 0}, {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 1}};
  // Directory entries must ascend by tag, so extras need tags above 279 and in order among
  // themselves.
  entries.insert(entries.end(), extra.begin(), extra.end());
  // With the eight entries above this is 8 + 2 + 96 + 4 = 110; one extra entry makes it 122.
  const uint32_t pixel = uint32_t(8 + 2 + 12 * entries.size() + 4);
  u16(uint16_t(entries.size()));
  for (const Entry& e : entries) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    // Tag 273 holds the pixel's position, known only once the extras are counted, so its 0 in the
    // table is replaced here.
    const uint32_t v = e.tag == 273 ? pixel : e.value;
    // A single 16-bit value fills the first two bytes of the four-byte field. Written as 32 bits
    // in big-endian order, 8 would be read back as 0.
    if (e.type == 3 && e.count == 1) { u16(uint16_t(v)); u16(0); }
    else u32(v);
  }
  // Zero ends the chain of directories; anything else announces another page.
  u32(next);
  b.push_back(0x80);
  // The padding byte makes the length even: 112 bytes without extras.
  b.push_back(0);
  return b;
}

TEST(TIFFPageJoin, HandMadePagesJoinAndWhatItCannotMoveIsRefused) {
  // Its own pages join: the second page's strip lands past the first file.
  const auto two = joinTIFFPages({tinyTIFF(false), tinyTIFF(false)});
  ASSERT_TRUE(two);
  const ImageFileResult back = readImageData(two->data(), two->size(), {.allPages = true});
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.images.size(), 2u);
  EXPECT_TRUE(joinTIFFPages({tinyTIFF(true), tinyTIFF(true)})) << "big-endian";

  const auto page = tinyTIFF(false);
  // Twenty bytes hold the header, the entry count and only 10 of the first entry's 12 bytes.
  std::vector<uint8_t> truncated(page.begin(), page.begin() + 20);
  // Apart from the empty list, each case starts with a page that joins in the checks above, so the
  // refusal must come from the second file or its byte order. Offset 5000 lies far beyond a file
  // of 124 bytes, and 8 is the file's own directory.
  const struct {
    const char* what;
    std::vector<std::vector<uint8_t>> files;
  } refused[] = {
      {"nothing", {}},
      {"mixed byte orders", {tinyTIFF(false), tinyTIFF(true)}},
      {"BigTIFF", {page, tinyTIFF(false, {}, 0, 43)}},
      {"a file of two pages", {page, tinyTIFF(false, {}, 8)}},
      {"a truncated directory", {page, truncated}},
      {"sub-images", {page, tinyTIFF(false, {{330, 4, 1, 8}})}},
      {"an unknown type", {page, tinyTIFF(false, {{305, 99, 1, 0}})}},
      {"a value outside the file", {page, tinyTIFF(false, {{305, 2, 40, 5000}})}},
      {"an EXIF directory pointing to itself", {page, tinyTIFF(false, {{34665, 4, 1, 8}})}},
      {"not a TIFF", {page, std::vector<uint8_t>(64, 'x')}},
  };
  for (const auto& c : refused) EXPECT_FALSE(joinTIFFPages(c.files)) << c.what;
}

TEST(TIFFPageJoin, EncodedPagesGiveTheSamePixelsAsEachPageAlone) {
  // Multi-page encoding joins pages encoded apart; the result must be what each alone gives.
  const auto a = pattern(40, 130, 8, 3, false, 5), b = pattern(40, 130, 8, 1, false, 6);
  ImageEncodeOptions o;
  o.lzw = true;
  std::string error;
  // The encoder is handed raw pointers; a and b own the bitmaps and stay alive through the
  // comparisons below.
  const auto bytes = encodeTIFFPagesInProcess({a.get(), b.get()}, o, &error);
  ASSERT_TRUE(bytes) << error;
  const ImageFileResult back = readImageData(bytes->data(), bytes->size(), {.allPages = true});
  ASSERT_TRUE(back.ok()) << back.error;
  ASSERT_EQ(back.images.size(), 2u);
  // LZW is lossless, so the source bitmaps themselves can serve as the reference, for an RGB page
  // and a grey one.
  EXPECT_TRUE(test_bitmaps::samePixelBytes(*back.images[0], *a));
  EXPECT_TRUE(test_bitmaps::samePixelBytes(*back.images[1], *b));
}

}  // namespace
