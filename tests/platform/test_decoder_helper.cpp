// The decoder helper: every hostile file gives its error with this process alive, a decode past
// its time is stopped, and what the helper reads equals the in-process read exactly.
#include "DecodedImageMemory.h"
#include "DecoderProcess.h"
#include "ImageDecoder.h"
#include "ImageEncoder.h"
#include "ImageFile.h"
#include "TestBitmaps.h"
#include "TestProfiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <unistd.h>

using namespace test_bitmaps;

namespace {

// The process id in the folder name keeps test runs in parallel from overwriting each other's
// files. The folder is made on first use, and later calls find it there.
std::string scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tintamar-helper-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::string hostile(const std::string& name) { return std::string(TINTAMAR_TEST_DATA "/hostile/") + name; }

// Takes the sequence length from the lead byte, then requires that many bytes, each continuation
// byte of the form 10xxxxxx. For example 0xE9 >> 4 is 14, so two more bytes must follow. A stray
// continuation byte as lead gives 0 and fails.
bool validUTF8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Catches a sequence cut off by the end of the string, and keeps the loop below inside it.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, and
// the calling test goes on with its next case.
void expectSameRead(const ImageFileResult& helper, const ImageFileResult& local) {
  ASSERT_TRUE(local.ok()) << local.error;
  ASSERT_TRUE(helper.ok()) << helper.error;
  EXPECT_EQ(helper.format, local.format);
  // The counts must match before the loop, which indexes both results by the local page number.
  ASSERT_EQ(helper.images.size(), local.images.size());
  ASSERT_EQ(helper.textTags.size(), local.textTags.size());
  for (size_t p = 0; p < local.images.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const BitmapImageRep& a = *helper.images[p];
    const BitmapImageRep& b = *local.images[p];
    ASSERT_EQ(a.pixelsWide(), b.pixelsWide());
    ASSERT_EQ(a.pixelsHigh(), b.pixelsHigh());
    ASSERT_EQ(a.bitsPerSample(), b.bitsPerSample());
    ASSERT_EQ(a.samplesPerPixel(), b.samplesPerPixel());
    EXPECT_EQ(a.hasAlpha(), b.hasAlpha());
    EXPECT_EQ(a.bitmapFormat(), b.bitmapFormat());
    EXPECT_EQ(*a.colorSpace(), *b.colorSpace());
    EXPECT_EQ(a.colorSpace()->name(), b.colorSpace()->name());
    EXPECT_DOUBLE_EQ(a.width(), b.width());
    EXPECT_DOUBLE_EQ(a.height(), b.height());
    EXPECT_EQ(helper.textTags[p], local.textTags[p]);
    // Pixel bytes only, 33 * 3 = 99 for a 33-pixel 8-bit RGB row. Each side steps by its own
    // bytesPerRow, so differing strides or padding do not count as a difference.
    const size_t row = size_t(b.pixelsWide() * b.samplesPerPixel() * b.bitsPerSample() / 8);
    for (int64_t y = 0; y < b.pixelsHigh(); ++y)
      ASSERT_EQ(std::memcmp(a.bitmapData() + y * a.bytesPerRow(), b.bitmapData() + y * b.bytesPerRow(), row), 0)
          << "row " << y;
  }
}

}  // namespace

TEST(DecoderHelper, EveryHostileFileGivesAClearErrorAndThisProcessLives) {
  const char* files[] = {
      "abort_bad_alloc_tiff_huge_tile.tif", "abort_bad_alloc_tiff_read_scanlines_32GB.tif",
      "abort_length_error_gif_15B.bin",     "abort_length_error_gif_canvas_35B.gif",
      "hang_dds_internal_readimg.bin",      "heap_overread_tga_decode_pixel.bin",
      "huge_error_message_3.5MB.tif",       "oom_exr_probe_1.8GB.bin",
      "oom_gif_canvas_17B.gif",             "oom_psd_load_color_data_4GB.psd",
      "segv_psd_read_channel_row.psd",      "sigfpe_dds_internal_readimg.bin",
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string path = hostile(name);
    // The short limit keeps the file that hangs from holding up the whole list; a decode stopped
    // by time counts as an error like the others.
    ImageFileResult r = readImageFile(path, {.allPages = true, .timeoutSeconds = 3});
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.images.empty());
    EXPECT_NE(r.code, ImageFileError::None);
    EXPECT_NE(r.error.find(name), std::string::npos) << r.error;
    // One of the files provokes an error text of megabytes, so the message must be cut to a
    // bounded length. The next check makes sure that such a cut does not split a multi-byte
    // character.
    EXPECT_LT(r.error.size(), 400u) << r.error;
    EXPECT_TRUE(validUTF8(r.error)) << r.error;
  }
  // The same bytes pasted: no name, no extension, no crash, a clear error.
  for (const char* name : {"abort_length_error_gif_canvas_35B.gif", "segv_psd_read_channel_row.psd",
                           "sigfpe_dds_internal_readimg.bin", "oom_psd_load_color_data_4GB.psd"}) {
    SCOPED_TRACE(name);
    std::ifstream in(hostile(name), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes in memory carry no file name, so here the message only has to be there, while the path
    // reads above must name the file.
    ImageFileResult pasted = readImageData(bytes.data(), bytes.size(), {.timeoutSeconds = 3});
    EXPECT_FALSE(pasted.ok());
    EXPECT_FALSE(pasted.error.empty());
  }
  // A crash inside the library is the helper's, not ours.
  ImageFileResult crash = readImageFile(hostile("sigfpe_dds_internal_readimg.bin"));
  EXPECT_EQ(crash.code, ImageFileError::DecoderStopped) << crash.error;
  // Read straight after the crash: a helper that died must not spoil the next read.
  ImageFileResult valid = readImageFile(hostile("valid_tiled_rgb_lzw.tif"));
  EXPECT_TRUE(valid.ok()) << valid.error;
}

TEST(DecoderHelper, ADecodeThatOverrunsItsTimeIsStopped) {
  // The steady clock is not moved by changes of the system time, which could otherwise distort the
  // measured span.
  const auto start = std::chrono::steady_clock::now();
  ImageFileResult r = readImageFile(hostile("hang_dds_internal_readimg.bin"), {.timeoutSeconds = 1});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r.code, ImageFileError::DecoderStopped);
  EXPECT_NE(r.error.find("took longer than 1 seconds"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("hang_dds_internal_readimg.bin"), std::string::npos) << r.error;
  // Far above the 1-second limit, so a slow machine passes, yet a decode that was never stopped
  // does not.
  EXPECT_LT(seconds, 20.0) << "stopped near its timeout, not left running";
}

TEST(DecoderHelper, AnAnswerFileCannotBeShrunkUnderTheProgramsMappings) {
  // The program reads an answer once the helper announces it, while the helper still runs: a
  // helper that then cut the file short would make the mapped pixels fault.
  UniqueFd answer = answerMemoryFile("test-answer");
  ASSERT_TRUE(answer);
  EXPECT_EQ(fileSize(answer.get()), kDecodedMemoryBytes);
  // The size is sealed, so the call fails and, as the next check shows, the file keeps its full
  // length.
  EXPECT_NE(::ftruncate(answer.get(), 4096), 0);
  EXPECT_EQ(fileSize(answer.get()), kDecodedMemoryBytes);
  // A write seal added later would block further writes to the answer, so the set of seals must
  // itself be closed to additions.
  EXPECT_NE(::fcntl(answer.get(), F_ADD_SEALS, F_SEAL_WRITE), 0);  // and the seals stay as they are
}

TEST(DecoderHelper, WhatTheHelperReadsEqualsTheInProcessRead) {
  using F = BitmapImageRep::FormatFlags;
  // Three layouts that differ in depth, channels, alpha and colour space, so a field lost on the
  // way back from the helper shows up on at least one page.
  auto rgb8 = BitmapImageRep::create(layout(33, 17, 8, 3, false), test_profiles::adobeRGB1998());
  auto rgba16 = BitmapImageRep::create(layout(20, 9, 16, 4, true, F::AlphaNonpremultiplied), nullptr);
  auto grey = BitmapImageRep::create(layout(7, 30, 8, 1, false), ColorSpace::genericGray());
  // Fills each sample from its position, so that swapped rows, columns or channels change the
  // bytes. The factor 257 repeats a value in both bytes of a 16-bit sample: x = 1, y = 0, s = 0
  // gives 131, or 131 * 257 = 33667, which is 0x8383.
  for (auto* rep : {rgb8.get(), rgba16.get(), grey.get()})
    for (int64_t y = 0; y < rep->pixelsHigh(); ++y)
      for (int64_t x = 0; x < rep->pixelsWide(); ++x)
        for (int64_t s = 0; s < rep->samplesPerPixel(); ++s)
          setSample(*rep, x, y, s, uint32_t((x * 131 + y * 71 + s * 29) * (rep->bitsPerSample() == 8 ? 1 : 257)) %
                                       (rep->bitsPerSample() == 8 ? 256u : 65536u));
  // Sizes are in points of 1/72 inch: 33 pixels over 16.5 points make 2 pixels per point.
  rgb8->setSize(16.5, 8.5);  // 144 dpi
  ImageEncodeOptions tiff;
  tiff.attributes["Artist"] = "0123456789abcdef";
  tiff.attributes["ImageDescription"] = "three pages";
  // The order given here is the page order that the checks at the end of the test rely on.
  const auto pages = encodeTIFFPages({rgb8.get(), rgba16.get(), grey.get()}, tiff);
  ASSERT_TRUE(pages);
  ImageEncodeOptions png;
  png.type = ImageFileType::PNG;
  ImageEncodeOptions jpeg;
  jpeg.type = ImageFileType::JPEG;
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  // JPEG loses detail, which does no harm here: the two reads are compared with each other and not
  // with the source bitmap.
  const Case cases[] = {{"pages.tif", *pages},
                        {"alpha16.png", *encodeImage(*rgba16, png)},
                        {"photo.jpg", *encodeImage(*rgb8, jpeg)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch(c.name);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    // Each file is read with and without allPages, by path and from memory, which makes four
    // comparisons per file.
    for (bool allPages : {false, true}) {
      const ImageFileReadOptions o{.allPages = allPages};
      expectSameRead(readImageFile(path, o), readImageFileInProcess(path, o));
      expectSameRead(readImageData(c.bytes.data(), c.bytes.size(), o), readImageDataInProcess(c.bytes.data(), c.bytes.size(), o));
    }
  }
  // Compared with the source values this time, because two readers that both dropped a tag or a
  // size would still agree with each other.
  ImageFileResult all = readImageFile(scratch("pages.tif"), {.allPages = true});
  ASSERT_EQ(all.images.size(), 3u);
  EXPECT_EQ(all.textTags[0].at("Artist"), "0123456789abcdef");
  EXPECT_EQ(*all.images[0]->colorSpace(), *rgb8->colorSpace());
  // A tolerance is needed because TIFF stores resolution as a fraction, from which the size is
  // worked out again.
  EXPECT_NEAR(all.images[0]->width(), 16.5, 1e-3);
  EXPECT_EQ(all.images[1]->bitsPerSample(), 16);
  EXPECT_TRUE(all.images[1]->hasAlpha());
}

TEST(DecoderHelper, ErrorsInsideTheHelperComeBackWithTheirCode) {
  const std::string text = scratch("notes.png");
  // The name says PNG but the content is text, so the answer has to come from the bytes.
  std::ofstream(text) << "no pixels here\n";
  ImageFileResult r = readImageFile(text);
  EXPECT_EQ(r.code, ImageFileError::NotAnImage);
  // The helper must pass the message on word for word, not just the code.
  EXPECT_EQ(r.error, readImageFileInProcess(text).error);
  // A readable image is still refused here, because requireRGB rules out its CMYK colour.
  ImageFileResult cmyk = readImageFile(TINTAMAR_TEST_DATA "/cmyk.jpg", {.requireRGB = true});
  EXPECT_EQ(cmyk.code, ImageFileError::NotRGB);
}
