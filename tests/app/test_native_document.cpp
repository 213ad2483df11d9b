// The native multi-page TIFF: round trips of 2, 3 and 4 pages checked with independent readers
// (libtiff's tiffinfo and OpenImageIO itself), bit-exact pixels, atomic replacement, recognition
// and hostile files whose mask pages do not fit.
#include "NativeDocument.h"
#include "ParameterBlock.h"
#include "TIFFDirectories.h"

#include "ImageEncoder.h"
#include "TestBitmaps.h"

#include <OpenImageIO/imageio.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using test_bitmaps::bitmap;

// Builds pages in memory, writes them through the native writer or a plain TIFF helper, and reads
// the bytes back. Two fillers, one for colour pages and one for 8-bit grey masks, compute each
// byte from its index, so expected pixels can be made again at will. Page order carries the
// meaning: result, source, exclusion mask, inclusion mask; a read returns the list from the source
// on, so a file of n native pages gives n - 1 bitmaps. Later tests alter the tags, the mask pages
// or raw directory bytes and look at what the reader still returns.
std::shared_ptr<BitmapImageRep> pattern(int64_t w, int64_t h, int64_t bps, int64_t spp, bool alpha) {
  auto rep = bitmap(w, h, bps, spp, alpha, alpha ? uint64_t(BitmapImageRep::AlphaNonpremultiplied) : 0);
  uint8_t* p = rep->bitmapData();
  for (uint64_t i = 0; i < rep->totalBytes(); ++i) p[i] = uint8_t((i * 37 + i / 7) & 0xFF);
  return rep;
}

// Values climb by 11 and wrap at 256: pixel 23 holds 253 and pixel 24 holds 264 - 256 = 8.
// Neighbours therefore differ, and a shifted or constant page does not compare equal.
std::shared_ptr<BitmapImageRep> mask(int64_t w, int64_t h) {
  auto m = BitmapImageRep::create(test_bitmaps::layout(w, h, 8, 1, false), ColorSpace::genericGray());
  for (int64_t i = 0; i < w * h; ++i) m->bitmapData()[i] = uint8_t(i * 11);
  return m;
}

// A failed open is recorded but does not stop the test; the caller then gets an empty vector.
std::vector<uint8_t> fileBytes(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray all = f.readAll();
  return std::vector<uint8_t>(all.begin(), all.end());
}

// Needs libtiff's command-line tool on the search path. Output and error text are joined, so
// warnings land in the same string that the tests search. A tool that cannot start or runs past 30
// seconds fails the expectation.
QString tiffinfo(const QString& path) {
  QProcess p;
  p.start("tiffinfo", {path});
  EXPECT_TRUE(p.waitForFinished(30000));
  return QString::fromLatin1(p.readAllStandardOutput() + p.readAllStandardError());
}

TEST(NativeDocument, RoundTripsOfTwoThreeAndFourPages) {
  QTemporaryDir dir;
  struct Case {
    const char* what;
    int64_t bps, spp;
    bool alpha;
    int masks;
  };
  // Between them the rows give files of 2, 3 and 4 pages and cover both sample sizes with and
  // without alpha.
  const Case cases[] = {
      {"8-bit RGB, no mask", 8, 3, false, 0},
      {"16-bit RGB, exclusion mask", 16, 3, false, 1},
      {"8-bit straight alpha, both masks", 8, 4, true, 2},
      {"16-bit straight alpha, both masks", 16, 4, true, 2},
  };
  const QString block = parameterBlockFromSettings(TintamarSettings{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NativeDocumentPages pages;
    pages.result = pattern(13, 7, c.bps, c.spp, c.alpha);
    pages.source = pattern(13, 7, c.bps, c.spp, c.alpha);
    // Both patterns start with byte 0, so the source now starts with 0x5A. Without this one-byte
    // difference, a reader that returned page 0 in place of the source would pass the pixel
    // comparison.
    pages.source->bitmapData()[0] ^= 0x5A;  // tell the two apart
    // The inclusion mask is set only together with the exclusion mask, because a lone inclusion
    // mask is not written and the page count below would be wrong.
    if (c.masks >= 1) pages.exMask = mask(13, 7);
    if (c.masks >= 2) pages.inMask = mask(13, 7);
    pages.parameterBlock = block;
    // Mask count, alpha and depth all go into the name, so no case overwrites another: the two
    // alpha cases become doc-2.tiffa8 and doc-2.tiffa16.
    const QString path = dir.filePath(QString("doc-%1.tiff").arg(c.masks) + (c.alpha ? "a" : "") + QString::number(c.bps));
    std::string error;
    ASSERT_TRUE(writeNativeDocument(path.toStdString(), pages, &error)) << error;
    const int pageCount = 2 + c.masks;

    // libtiff: every page LZW; page 0's tags.
    const QString info = tiffinfo(path);
    EXPECT_EQ(info.count("=== TIFF directory"), pageCount) << info.toStdString();
    // Only the shape of the date is matched, since its value is the time of the save. The pattern
    // also ties the EXIF directory to directory 0, the result page.
    EXPECT_TRUE(QRegularExpression("EXIF directory within directory 0 \\s+TIFF Directory at offset \\S+ \\S+\\s+"
                                   "DateTimeDigitized: \\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d\\s")
                    .match(info)
                    .hasMatch());
    // Equal counts mean that no page fell back to another compression.
    EXPECT_EQ(info.count("Compression Scheme: LZW"), pageCount);
    EXPECT_TRUE(info.contains("Software: Tintamar by larkworks"));
    // This finds the block but would accept text after it; the exact comparison comes with
    // artistTag below.
    EXPECT_TRUE(info.contains("Artist: " + block));

    // OpenImageIO, read separately: the EXIF date and the pages.
    OIIO::ImageSpec config;
    // Asks for straight alpha, as OpenImageIO otherwise multiplies the colour by alpha when it
    // reads such a file.
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path.toStdString(), &config);
    ASSERT_TRUE(in);
    EXPECT_TRUE(QRegularExpression("^\\d{4}:\\d\\d:\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromStdString(in->spec().get_string_attribute("Exif:DateTimeDigitized")))
                    .hasMatch());
    // Opening already stands on page 0, so counting starts at 1 and the loop ends at the first
    // failed seek. With four pages the seeks to 1, 2 and 3 succeed, the seek to 4 fails and n is
    // 4. Page 0's own compression is covered by the tiffinfo count.
    int n = 1;
    while (in->seek_subimage(n, 0)) {
      EXPECT_EQ(in->spec().get_string_attribute("compression"), "lzw");
      ++n;
    }
    EXPECT_EQ(n, pageCount);
    in->close();

    // Reading gives [source, masks...], bit for bit, and never the shifted page.
    const std::vector<uint8_t> bytes = fileBytes(path);
    ASSERT_TRUE(isNativeTIFFData(bytes.data(), bytes.size()));
    const NativeReadResult r = imageRepsWithTIFFData(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.isNative);
    EXPECT_TRUE(r.warnings.isEmpty());
    EXPECT_EQ(r.artistTag, block);
    // The result page is left out, hence 1 + masks and not 2 + masks. This must stop the case on a
    // mismatch, because the next lines index into the list.
    ASSERT_EQ(r.imageReps.size(), size_t(1 + c.masks));
    EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[0], *pages.source));
    if (c.masks >= 1) {
      EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[1], *pages.exMask));
    }
    if (c.masks >= 2) {
      EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[2], *pages.inMask));
    }
  }
}

// A save's snapshot is what gets written: the brush painting both masks and the window letting
// go of every page, after the snapshot and before the encoding, change nothing in the file; and
// the check of a written file wants every page, the Software and the same block.
TEST(NativeDocument, TheSnapshotIsWrittenWhateverHappensToThePagesAfterIt) {
  QTemporaryDir dir;
  NativeDocumentPages pages;
  pages.result = pattern(29, 11, 8, 3, false);
  pages.source = pattern(29, 11, 8, 3, false);
  pages.source->bitmapData()[0] ^= 0x5A;
  pages.exMask = mask(29, 11);
  pages.inMask = mask(29, 11);
  pages.parameterBlock = parameterBlockFromSettings(TintamarSettings{});
  // The expected pixels are copied here, because the masks are painted over and the pages released
  // before the comparison.
  const auto source = pages.source->copy(), exMask = pages.exMask->copy(), inMask = pages.inMask->copy();
  std::string error;
  std::optional<NativeDocumentSnapshot> snapshot = snapshotNativeDocument(pages, &error);
  ASSERT_TRUE(snapshot) << error;
  EXPECT_EQ(snapshot->pageCount, 4u);
  // The two fills differ from the mask pattern, whose first bytes are 0 and 11. A snapshot that
  // still shared either mask buffer would write the painted values and fail below.
  std::memset(pages.exMask->bitmapData(), 0xFF, size_t(pages.exMask->totalBytes()));
  std::memset(pages.inMask->bitmapData(), 0, size_t(pages.inMask->totalBytes()));
  // Drops the references held here, so the encoder can rely only on what the snapshot itself
  // keeps.
  pages = {};

  const auto bytes = encodeNativeSnapshot(*snapshot, &error);
  ASSERT_TRUE(bytes) << error;
  const NativeReadResult r = imageRepsWithTIFFData(bytes->data(), bytes->size());
  ASSERT_EQ(r.imageReps.size(), 3u) << r.error;
  EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[0], *source));
  EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[1], *exMask));
  EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[2], *inMask));

  const QString path = dir.filePath("written.tiff");
  {
    // The inner scope closes the file, which flushes it, before it is checked by path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
  }
  // Each failing row changes one expectation against the same good file. Asking for 3 pages of a
  // 4-page file must fail, so the count is matched exactly and not as a minimum; the longer block
  // shows that a block which merely begins the same is refused.
  struct Check {
    const char* what;
    size_t pages;
    std::string block;
    bool whole;
  } checks[] = {
      {"as written", 4, snapshot->parameterBlock, true},
      {"a page short", 3, snapshot->parameterBlock, false},
      {"another block", 4, snapshot->parameterBlock + "0", false},
  };
  for (const Check& c : checks) EXPECT_EQ(nativeDocumentFileIsWhole(path, c.pages, c.block), c.whole) << c.what;
  QFile f(path);
  // The page count and block asked for are again the right ones, so the missing half alone must
  // cause the refusal.
  ASSERT_TRUE(f.resize(qint64(bytes->size() / 2)));
  EXPECT_FALSE(nativeDocumentFileIsWhole(path, 4, snapshot->parameterBlock)) << "cut in half";
}

// Masks are known only by their position after the source. An inclusion mask written alone would
// be the third page and come back as an exclusion mask, so the writer leaves it out and still
// succeeds with two pages.
TEST(NativeDocument, AnInclusionMaskWithoutAnExclusionMaskIsNotWritten) {
  NativeDocumentPages pages;
  pages.result = pattern(4, 4, 8, 3, false);
  pages.source = pattern(4, 4, 8, 3, false);
  pages.inMask = mask(4, 4);
  pages.parameterBlock = parameterBlockFromSettings(TintamarSettings{});
  auto bytes = multiPageTIFFRepresentationWithMetadata(pages);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(readTIFFDirectories(bytes->data(), bytes->size()).pageCount, 2u);
  // A missing result, unlike a stray mask, makes the whole write fail, and the reason must reach
  // the caller's string.
  pages.result.reset();
  std::string error;
  EXPECT_FALSE(multiPageTIFFRepresentationWithMetadata(pages, &error));
  EXPECT_FALSE(error.empty());
}

// A TIFF written with the given pages and tags, as any program could.
std::vector<uint8_t> tiff(const std::vector<const BitmapImageRep*>& pages, const std::string& software,
                          const std::string& artist) {
  ImageEncodeOptions o;
  // An empty string leaves the tag out altogether, which is how a case gets a file with no Artist.
  if (!software.empty()) o.attributes["Software"] = software;
  if (!artist.empty()) o.attributes["Artist"] = artist;
  auto bytes = encodeTIFFPages(pages, o);
  EXPECT_TRUE(bytes);
  // A failed encoding is recorded above and gives empty bytes, so the caller never dereferences an
  // empty result.
  return bytes ? *bytes : std::vector<uint8_t>{};
}

TEST(NativeDocument, RecognitionNeedsTwoPagesTheSoftwareAndTheMarkerAtTheStart) {
  auto a = pattern(5, 5, 8, 3, false), b = pattern(5, 5, 8, 3, false);
  const std::string block = parameterBlockFromSettings(TintamarSettings{}).toStdString();
  struct Case {
    const char* what;
    std::vector<const BitmapImageRep*> pages;
    std::string software, artist;
    bool native;
  };
  // Every row after the first breaks a single condition of the native one. Putting "x" before the
  // block moves the marker from position 0 to 1, which is enough to make the file ordinary.
  const Case cases[] = {
      {"native", {a.get(), b.get()}, kNativeSoftware, block, true},
      {"one page", {a.get()}, kNativeSoftware, block, false},
      {"other software", {a.get(), b.get()}, "Tintamar", block, false},
      {"marker later", {a.get(), b.get()}, kNativeSoftware, "x" + block, false},
      {"no artist", {a.get(), b.get()}, kNativeSoftware, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bytes = tiff(c.pages, c.software, c.artist);
    EXPECT_EQ(isNativeTIFFData(bytes.data(), bytes.size()), c.native);
    const NativeReadResult r = imageRepsWithTIFFData(bytes.data(), bytes.size());
    // A TIFF that is not native is still read successfully; only the flag changes.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.isNative, c.native);
    // One bitmap either way, for different reasons: a native file without masks gives its source,
    // an ordinary one gives just its first page.
    ASSERT_EQ(r.imageReps.size(), 1u);
    EXPECT_TRUE(test_bitmaps::samePixelBytes(*r.imageReps[0], c.native ? *b : *a));  // page 0 of an ordinary TIFF
  }
}

// If a bad exclusion mask were skipped alone, the inclusion mask would move up one place and be
// taken for it. So the list is cut at the first mask that does not fit.
TEST(NativeDocument, HostileMaskPagesAreDroppedWithTheirFollower) {
  auto result = pattern(9, 6, 8, 3, false), source = pattern(9, 6, 8, 3, false);
  auto good = mask(9, 6), small = mask(8, 6), big = mask(90, 60);
  auto rgb = pattern(9, 6, 8, 3, false);
  const std::string block = parameterBlockFromSettings(TintamarSettings{}).toStdString();
  struct Case {
    const char* what;
    std::vector<const BitmapImageRep*> masks;
    // Masks expected to survive; the source comes on top, so a kept count of 1 means two bitmaps.
    size_t kept;
  };
  // The pages are 9 by 6. The small mask lacks one column, the big one is ten times the size each
  // way, and the colour page has the right size but three channels, so it fails on its channels
  // alone.
  const Case cases[] = {
      {"exclusion mask too small", {small.get(), good.get()}, 0},
      {"exclusion mask too big", {big.get()}, 0},
      {"exclusion mask of three channels", {rgb.get(), good.get()}, 0},
      {"inclusion mask of the wrong size", {good.get(), small.get()}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const BitmapImageRep*> pages{result.get(), source.get()};
    pages.insert(pages.end(), c.masks.begin(), c.masks.end());
    const auto bytes = tiff(pages, kNativeSoftware, block);
    const NativeReadResult r = imageRepsWithTIFFData(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok());
    // Recognition rests on the tags and the page count, so unfit masks leave the file native and
    // add a warning.
    EXPECT_TRUE(r.isNative);
    EXPECT_EQ(r.imageReps.size(), 1 + c.kept);
    EXPECT_FALSE(r.warnings.isEmpty());
  }
}

TEST(NativeDocument, ADamagedMaskPageEndsTheListBeforeIt) {
  auto result = pattern(16, 16, 8, 3, false), source = pattern(16, 16, 8, 3, false), m = mask(16, 16);
  const std::string block = parameterBlockFromSettings(TintamarSettings{}).toStdString();
  std::vector<uint8_t> bytes = tiff({result.get(), source.get(), m.get()}, kNativeSoftware, block);
  const TIFFDirectories dirs = readTIFFDirectories(bytes.data(), bytes.size());
  ASSERT_EQ(dirs.pageCount, 3u);
  // Point the mask page's strip offsets (tag 273) past the end of the file.
  const size_t ifd = [&] {
    const size_t link = dirs.nextLinkOffsets[1];
    return size_t(bytes[link] | bytes[link + 1] << 8 | bytes[link + 2] << 16 | size_t(bytes[link + 3]) << 24);
  }();
  // A directory is a two-byte entry count followed by 12-byte entries: tag at 0, type at 2, count
  // at 4, value or offset at 8.
  const size_t n = bytes[ifd] | bytes[ifd + 1] << 8;
  bool patched = false;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* e = &bytes[ifd + 2 + i * 12];
    // With a count of 1 the strip offset sits in the entry itself. With more strips the field
    // would point to a table, and overwriting it would damage something else.
    if ((e[0] | e[1] << 8) == 273 && (e[4] | e[5] << 8) == 1) {
      // The four bytes read as 0x7FF0F0F0, about 2.1 billion, far beyond this small file.
      e[8] = e[9] = e[10] = 0xF0;
      e[11] = 0x7F;
      patched = true;
    }
  }
  // Guards the set-up: if no single-strip entry was found, the file is still intact and the
  // expectations below would say nothing about damage.
  ASSERT_TRUE(patched);
  const NativeReadResult r = imageRepsWithTIFFData(bytes.data(), bytes.size());
  ASSERT_TRUE(r.ok()) << r.error;
  // Only the source is left. Losing a mask's data is a warning, not a failed read.
  EXPECT_EQ(r.imageReps.size(), 1u);
  EXPECT_FALSE(r.warnings.isEmpty());
}

TEST(TIFFDirectories, TruncatedAndLoopingDataEndTheWalk) {
  auto a = pattern(4, 4, 8, 3, false);
  std::vector<uint8_t> bytes = tiff({a.get(), a.get()}, kNativeSoftware, "lark");
  // The cuts are no data, part of the 8-byte header, the header with no directory behind it, and
  // half the file. How many pages remain is not fixed, only that the walk returns and never
  // reports more than the two that exist.
  for (size_t cut : {size_t(0), size_t(3), size_t(8), bytes.size() / 2}) {
    const TIFFDirectories d = readTIFFDirectories(bytes.data(), cut);
    EXPECT_LE(d.pageCount, 2u);
  }
  const TIFFDirectories d = readTIFFDirectories(bytes.data(), bytes.size());
  ASSERT_EQ(d.pageCount, 2u);
  // Page 1 linking back to page 0.
  const size_t link = d.nextLinkOffsets[1];
  // Bytes 4 to 7 of the header hold the offset of the first directory. Copying them raw over the
  // last link makes a loop and needs no care for byte order.
  std::memcpy(&bytes[link], &bytes[4], 4);
  // The walk has to notice that it has been at that directory before; following the link blindly
  // would never end.
  EXPECT_EQ(readTIFFDirectories(bytes.data(), bytes.size()).pageCount, 2u);
}

}  // namespace
