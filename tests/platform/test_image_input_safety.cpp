// Image input on awkward files: tiled TIFFs in every channel order, pipes and devices named
// like images, page limits, readers' messages cut to a sentence, readers chosen by content.
#include "ImageDecoder.h"
#include "ImageEncoder.h"
#include "ImageFile.h"
#include "TestBitmaps.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace test_bitmaps;

namespace {

// The process id in the folder name keeps test programs running at the same time apart. Nothing is
// cleaned up here, so a test must expect files left by an earlier case and overwrite or remove
// them.
std::string scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tintamar-input-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::string dataFile(const std::string& name) { return std::string(TINTAMAR_TEST_DATA "/hostile/") + name; }

// Writes a tiled TIFF of the given channels (a pattern of distinct samples) and returns the samples.
std::vector<uint16_t> writeTiled(const std::string& path, int w, int h, std::vector<std::string> names, int alpha,
                                 OIIO::TypeDesc type) {
  OIIO::ImageSpec spec(w, h, int(names.size()), type);
  spec.channelnames = names;
  spec.alpha_channel = alpha;
  spec.tile_width = 16;
  spec.tile_height = 16;
  // This declares the colours as not multiplied by alpha. The samples are arbitrary, so colour may
  // well exceed alpha, and they must come back unchanged.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  std::vector<uint16_t> px(size_t(w) * h * names.size());
  // The multiplication wraps at 32 bits and the top bits are kept, so neighbouring samples differ
  // widely and a shifted or swapped channel shows. Sample 1 is 158 at 8 bits and 40503 at 16 bits.
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = uint16_t((uint32_t(i) * 2654435761u) >> (type == OIIO::TypeDesc::UINT8 ? 24 : 16));
  auto out = OIIO::ImageOutput::create(path);
  EXPECT_TRUE(out && out->open(path, spec)) << OIIO::geterror();
  if (!out) return px;
  if (type == OIIO::TypeDesc::UINT8) {
    // write_image takes tightly packed samples of the stated type, so 8-bit values are narrowed
    // first; they already fit, because the shift by 24 left at most 255.
    std::vector<uint8_t> b(px.begin(), px.end());
    EXPECT_TRUE(out->write_image(type, b.data())) << out->geterror();
  } else {
    EXPECT_TRUE(out->write_image(type, px.data())) << out->geterror();
  }
  // The file has to be finished before the caller opens it by its path.
  out->close();
  return px;
}

}  // namespace

TEST(ImageInput, TiledTIFFsReadPixelForPixelInEveryChannelOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> channels;
    int alpha;
    OIIO::TypeDesc type;
    std::vector<int> order;  // the file channel of each bitmap sample
  };
  const Case cases[] = {
      {"rgb8", {"R", "G", "B"}, -1, OIIO::TypeDesc::UINT8, {0, 1, 2}},
      {"rgb16", {"R", "G", "B"}, -1, OIIO::TypeDesc::UINT16, {0, 1, 2}},
      {"rgba8", {"R", "G", "B", "A"}, 3, OIIO::TypeDesc::UINT8, {0, 1, 2, 3}},
      {"grey8", {"Y"}, -1, OIIO::TypeDesc::UINT8, {0}},
      // Extra channels: read in rows of tiles, the extra ones dropped.
      {"rgb8 and two extra channels, the first taken for alpha", {"R", "G", "B", "Z", "W"}, -1,
       OIIO::TypeDesc::UINT8, {0, 1, 2, 3}},
      {"rgba16 and an extra channel", {"R", "G", "B", "A", "Z"}, 3, OIIO::TypeDesc::UINT16, {0, 1, 2, 3}},
  };
  // With tiles of 16 this makes 3 by 2 tiles, the last column and the last row each only 5 pixels
  // deep.
  const int w = 37, h = 21;  // partial tiles at the right and bottom
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = scratch("tiled.tif");
    const std::vector<uint16_t> px = writeTiled(path, w, h, c.channels, c.alpha, c.type);
    ImageFileResult r = readImageFile(path);
    ASSERT_TRUE(r.ok()) << r.error;
    const BitmapImageRep& rep = *r.images.front();
    ASSERT_EQ(rep.samplesPerPixel(), int64_t(c.order.size()));
    ASSERT_EQ(rep.bitsPerSample(), c.type == OIIO::TypeDesc::UINT8 ? 8 : 16);
    // The written samples are stepped by the file's channel count, not the bitmap's, as the two
    // differ when channels are dropped. In a five-channel file, pixel 2,1 starts at (37 + 2) * 5 =
    // 195, and its fourth sample is at 198.
    const size_t n = c.channels.size();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (size_t s = 0; s < c.order.size(); ++s)
          ASSERT_EQ(sample(rep, x, y, int64_t(s)), px[(size_t(y) * w + x) * n + size_t(c.order[s])])
              << "pixel " << x << "," << y << " sample " << s;
  }
}

TEST(ImageInput, TiledFilesFromOtherProgramsRead) {
  for (const char* name : {"valid_tiled_rgb_lzw.tif", "sigfpe_tiled_rgb_tiff.tif", "sigfpe_tiled_palette_from_convert.tif"}) {
    SCOPED_TRACE(name);
    ImageFileResult r = readImageFile(dataFile(name));
    ASSERT_TRUE(r.ok()) << r.error;
    // The library's own whole-image read is the reference.
    auto in = OIIO::ImageInput::open(dataFile(name));
    ASSERT_TRUE(in);
    const OIIO::ImageSpec& spec = in->spec();
    const BitmapImageRep& rep = *r.images.front();
    ASSERT_EQ(rep.pixelsWide(), spec.width);
    ASSERT_EQ(rep.pixelsHigh(), spec.height);
    ASSERT_EQ(rep.samplesPerPixel(), spec.nchannels);
    std::vector<uint16_t> ref(size_t(spec.width) * spec.height * spec.nchannels);
    const OIIO::TypeDesc type = rep.bitsPerSample() == 8 ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16;
    // The reference is read as 16 bits whatever the file holds, so one buffer type serves both
    // depths.
    ASSERT_TRUE(in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT16, ref.data()));
    // Widening from 8 to 16 bits multiplies by 257, and this undoes it with rounding: 200 becomes
    // 51400, and (51400 + 128) / 257 is 200 again.
    if (type == OIIO::TypeDesc::UINT8)
      for (uint16_t& v : ref) v = uint16_t((v + 128) / 257);
    for (int64_t y = 0; y < spec.height; ++y)
      for (int64_t x = 0; x < spec.width; ++x)
        for (int s = 0; s < spec.nchannels; ++s)
          ASSERT_EQ(sample(rep, x, y, s), ref[size_t((y * spec.width + x) * spec.nchannels + s)]);
  }
}

TEST(ImageInput, PipesDevicesAndFoldersNamedLikeImagesAreRefusedAtOnce) {
  const std::string fifo = scratch("waiting.png");
  // mkfifo fails where the name already exists, so a leftover is removed first.
  std::filesystem::remove(fifo);
  // Nobody ever writes to this pipe. A reader that simply opened it would wait for good, so a
  // regression here shows as a hanging test rather than a failed check.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = scratch("zero.iff");
  std::filesystem::remove(zero);
  // This device never reports an end, so reading it to the end would not finish either. Removing
  // the old name above deletes the link, not the device.
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string folder = scratch("folder.tif");
  std::filesystem::create_directories(folder);
  for (const std::string& path : {fifo, zero, folder}) {
    SCOPED_TRACE(path);
    ImageFileResult r = readImageFile(path);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.code, ImageFileError::NotAnImage);
    EXPECT_NE(r.error.find(std::filesystem::path(path).filename().string()), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("not an image file"), std::string::npos) << r.error;
  }
}

TEST(ImageInput, AFileWithMorePagesThanTheLimitIsAnErrorNotAShortSuccess) {
  const std::string path = scratch("pages.tif");
  // One page more than the 256 named in the expected message, so the limit is tested right at its
  // edge.
  constexpr int kPages = 257;
  {
    OIIO::ImageSpec spec(1, 1, 1, OIIO::TypeDesc::UINT8);
    std::vector<OIIO::ImageSpec> specs(kPages, spec);
    auto out = OIIO::ImageOutput::create(path);
    // All the pages are declared up front, and this call also opens the first one; that is why the
    // loop appends from page 1 on.
    ASSERT_TRUE(out && out->open(path, kPages, specs.data()));
    for (int p = 0; p < kPages; ++p) {
      if (p > 0) {
        ASSERT_TRUE(out->open(path, spec, OIIO::ImageOutput::AppendSubimage));
      }
      const uint8_t v = uint8_t(p);
      ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, &v));
    }
    out->close();
  }
  // Without allPages the number of pages does not matter: the first is returned and the file
  // counts as good.
  ImageFileResult first = readImageFile(path);
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.images.size(), 1u);
  ImageFileResult all = readImageFile(path, {.allPages = true});
  EXPECT_FALSE(all.ok());
  // The pages up to the limit are not handed over along with the error, so a caller cannot take
  // them for the whole document.
  EXPECT_TRUE(all.images.empty());
  EXPECT_EQ(all.code, ImageFileError::Unsupported);
  EXPECT_NE(all.error.find("256 pages"), std::string::npos) << all.error;
}

TEST(ImageInput, ReadersMessagesAreCutToAReadableSentence) {
  std::string flood;
  for (int i = 0; i < 30000; ++i) flood += "TIFFFetchNormalTag: Incorrect value for \"Foo\"; tag ignored\n";
  const std::string cut = readableReason(flood);
  EXPECT_EQ(cut, "TIFFFetchNormalTag: Incorrect value for \"Foo\"; tag ignored");

  // Invalid UTF-8 and control bytes are dropped; a long line ends at a whole character.
  EXPECT_EQ(readableReason("bad \xC3\x28 byte\x01s \xED\xA0\x80 here"), "bad ( bytes  here");
  // Each é is two bytes in UTF-8, so this makes 1000 bytes, far over the limit, in which a cut at
  // an odd offset would split a character.
  std::string accents;
  for (int i = 0; i < 500; ++i) accents += "é";
  const std::string shortened = readableReason(accents);
  EXPECT_LE(shortened.size(), 210u);
  // The ellipsis is three bytes long. The 200 bytes compared next are exactly 100 whole
  // characters.
  EXPECT_EQ(shortened.substr(shortened.size() - 3), "…");
  EXPECT_EQ(shortened.substr(0, 200), accents.substr(0, 200));

  // The same shortening is checked through the full reader, where the message must also keep the
  // file's name.
  ImageFileResult r = readImageFile(dataFile("huge_error_message_3.5MB.tif"));
  EXPECT_FALSE(r.ok());
  EXPECT_LT(r.error.size(), 400u) << r.error.size();
  EXPECT_NE(r.error.find("huge_error_message_3.5MB.tif"), std::string::npos) << r.error;
}

TEST(ImageInput, TheReaderIsChosenByContentThenByExtensionAndNeverByTrial) {
  auto rep = BitmapImageRep::create(layout(6, 5, 8, 3, false), nullptr);
  ImageEncodeOptions png;
  png.type = ImageFileType::PNG;
  const std::vector<uint8_t> bytes = *encodeImage(*rep, png);
  const std::string misnamed = scratch("really-a-png.jpg");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before it is read.
  std::ofstream(misnamed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ImageFileResult r = readImageFile(misnamed);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.format, "png");

  // A TGA (no signature) is read by its extension, and not at all under a name that has none.
  const std::string tga = scratch("plain.tga");
  {
    OIIO::ImageSpec spec(4, 3, 3, OIIO::TypeDesc::UINT8);
    auto out = OIIO::ImageOutput::create(tga);
    ASSERT_TRUE(out && out->open(tga, spec));
    // 4 by 3 pixels of 3 channels make 36 bytes.
    std::vector<uint8_t> px(36, 77);
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, px.data()));
    out->close();
    // Without its version-2 footer (the only signature TGA has) it is a plain version-1 file.
    std::filesystem::resize_file(tga, std::filesystem::file_size(tga) - 26);
  }
  ImageFileResult byName = readImageFile(tga);
  ASSERT_TRUE(byName.ok()) << byName.error;
  EXPECT_EQ(byName.format, "targa");
  const std::string bare = scratch("plain.data");
  // The copy has the same bytes as the file just read successfully, so only its name can cause the
  // refusal. Overwriting allows for a leftover from an earlier run.
  std::filesystem::copy_file(tga, bare, std::filesystem::copy_options::overwrite_existing);
  ImageFileResult unnamed = readImageFile(bare);
  EXPECT_EQ(unnamed.code, ImageFileError::NotAnImage) << unnamed.error;
}
