// Progressive JPEGs decoded with their scans in parallel: the very pixels libjpeg's ordinary
// reading gives, for every chroma subsampling and awkward sizes; anything else is refused.
#include "ImageFile.h"
#include "ImageFileJPEG.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using OIIO::ImageSpec;
using OIIO::TypeDesc;

// A photograph-like pattern: smooth gradients, fine detail and hard edges in every channel.
std::vector<uint8_t> pattern(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const double v = 128 + 90 * std::sin(x * (0.07 + 0.05 * c) + y * 0.11) + ((x / 7 + y / 5 + c) % 3 - 1) * 30;
        px[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = uint8_t(std::clamp(v, 0.0, 255.0));
      }
  return px;
}

std::vector<uint8_t> encodeJPEG(int w, int h, const char* subsampling, bool progressive,
                                const ImageSpec* metadata = nullptr) {
  std::vector<unsigned char> bytes;
  OIIO::Filesystem::IOVecOutput out(bytes);
  auto writer = OIIO::ImageOutput::create("jpeg");
  EXPECT_TRUE(writer);
  ImageSpec spec(w, h, 3, TypeDesc::UINT8);
  if (metadata) spec.extra_attribs = metadata->extra_attribs;
  spec.attribute("jpeg:progressive", progressive ? 1 : 0);
  spec.attribute("jpeg:subsampling", subsampling);
  spec.attribute("Compression", "jpeg:92");
  void* proxy = &out;
  spec.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
  const std::vector<uint8_t> px = pattern(w, h);
  EXPECT_TRUE(writer->open("memory.jpg", spec));
  EXPECT_TRUE(writer->write_image(TypeDesc::UINT8, px.data()));
  EXPECT_TRUE(writer->close());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// What libjpeg's ordinary one-pass reading gives (through OpenImageIO's reader).
std::vector<uint8_t> ordinaryRead(std::vector<uint8_t> bytes, int w, int h) {
  OIIO::Filesystem::IOMemReader in(bytes.data(), bytes.size());
  ImageSpec config;
  void* proxy = &in;
  config.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
  auto reader = OIIO::ImageInput::open("memory.jpg", &config);
  EXPECT_TRUE(reader);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  if (reader) {
    EXPECT_TRUE(reader->read_image(0, 0, 0, 3, TypeDesc::UINT8, px.data()));
  }
  return px;
}

ImageSpec specOf(std::vector<uint8_t> bytes) {
  OIIO::Filesystem::IOMemReader in(bytes.data(), bytes.size());
  ImageSpec config;
  void* proxy = &in;
  config.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
  auto reader = OIIO::ImageInput::open("memory.jpg", &config);
  return reader ? reader->spec() : ImageSpec();
}

struct Shape {
  int w, h;
  const char* subsampling;
};

}  // namespace

TEST(ProgressiveJPEG, SamePixelsAsOrdinaryReading) {
  // Tall ones are made in three bands of rows: their seams are checked too.
  const Shape shapes[] = {{64, 48, "4:2:0"}, {37, 23, "4:2:0"}, {130, 67, "4:2:2"}, {41, 90, "4:4:4"},
                          {1, 1, "4:2:0"},   {17, 200, "4:2:2"}, {250, 9, "4:4:4"}, {90, 131, "4:2:0"},
                          {33, 77, "4:4:4"}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + s.subsampling);
    const std::vector<uint8_t> file = encodeJPEG(s.w, s.h, s.subsampling, true);
    const std::vector<uint8_t> expected = ordinaryRead(file, s.w, s.h);
    // Rows padded, to see that the stride is kept.
    const int64_t stride = int64_t(s.w) * 3 + 5;
    std::vector<uint8_t> rows(size_t(stride) * size_t(s.h), 0xAB);
    ASSERT_TRUE(readProgressiveJPEGInParallel(file.data(), file.size(), rows.data(), s.w, s.h, stride));
    for (int y = 0; y < s.h; ++y) {
      ASSERT_EQ(0, std::memcmp(rows.data() + y * stride, expected.data() + size_t(y) * size_t(s.w) * 3, size_t(s.w) * 3))
          << "row " << y;
      ASSERT_EQ(rows[size_t(y * stride + s.w * 3)], 0xAB) << "row " << y << " wrote past its pixels";
    }
  }
}

TEST(ProgressiveJPEG, RefusesWhatItCannotReadExactly) {
  const std::vector<uint8_t> good = encodeJPEG(64, 48, "4:2:0", true);
  std::vector<uint8_t> rows(64 * 48 * 3);
  auto refuses = [&](const std::vector<uint8_t>& file, int w = 64, int h = 48) {
    return !readProgressiveJPEGInParallel(file.data(), file.size(), rows.data(), w, h, int64_t(w) * 3);
  };
  EXPECT_TRUE(refuses(encodeJPEG(64, 48, "4:2:0", false))) << "a sequential file";
  EXPECT_TRUE(refuses(good, 65, 48)) << "other dimensions";
  EXPECT_TRUE(refuses({good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)})) << "cut in half";
  EXPECT_TRUE(refuses({good.begin(), good.end() - 2})) << "without its end marker";
  EXPECT_TRUE(refuses({})) << "no data";

  // Without its last scan the finest bit of some coefficients is missing: ordinary reading would
  // smooth those blocks, so this reader leaves the file to it.
  size_t lastScan = 0;
  for (size_t i = 0; i + 1 < good.size(); ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  std::vector<uint8_t> shortScript(good.begin(), good.begin() + std::ptrdiff_t(lastScan));
  shortScript.push_back(0xFF);
  shortScript.push_back(0xD9);
  EXPECT_TRUE(refuses(shortScript)) << "a scan missing";

  // Damaged entropy data: libjpeg warns, and the warning sends the file to the ordinary reader.
  std::vector<uint8_t> damaged = good;
  for (size_t i = lastScan + 20; i < lastScan + 60 && i < damaged.size() - 2; ++i) damaged[i] = 0xFF;
  EXPECT_TRUE(refuses(damaged)) << "damaged data";
}

// The image reader takes the parallel path for progressive files and still gives the ordinary pixels.
TEST(ProgressiveJPEG, ImageReaderGivesTheOrdinaryPixels) {
  const std::vector<uint8_t> file = encodeJPEG(130, 67, "4:2:0", true);
  const std::vector<uint8_t> expected = ordinaryRead(file, 130, 67);
  const ImageFileResult r = readImageData(file.data(), file.size());
  ASSERT_TRUE(r.ok()) << r.error;
  const BitmapImageRep& rep = *r.images.front();
  ASSERT_EQ(rep.samplesPerPixel(), 3);
  for (int64_t y = 0; y < 67; ++y)
    ASSERT_EQ(0, std::memcmp(rep.bitmapData() + y * rep.bytesPerRow(), expected.data() + size_t(y) * 130 * 3, 130 * 3))
        << "row " << y;
}

// The head tells a reader everything the whole file does: profile, resolution, text, size.
TEST(ProgressiveJPEG, HeadCarriesTheWholeFilesMetadata) {
  ImageSpec metadata;
  metadata.attribute("Artist", "Somebody");
  metadata.attribute("ImageDescription", "Elephants at the water");
  metadata.attribute("XResolution", 300.0f);
  metadata.attribute("YResolution", 150.0f);
  metadata.attribute("ResolutionUnit", "in");
  const std::vector<uint8_t> icc(3000, 7);  // carried in several marker segments
  metadata.attribute("ICCProfile", TypeDesc(TypeDesc::UINT8, int(icc.size())), icc.data());
  const std::vector<uint8_t> file = encodeJPEG(90, 60, "4:2:0", true, &metadata);
  const std::vector<uint8_t> head = progressiveJPEGHead(file.data(), file.size());
  ASSERT_FALSE(head.empty());
  EXPECT_LT(head.size(), file.size());
  const ImageSpec whole = specOf(file), fromHead = specOf(head);
  ASSERT_EQ(whole.width, 90);
  EXPECT_EQ(fromHead.serialize(ImageSpec::SerialText, ImageSpec::SerialDetailedHuman),
            whole.serialize(ImageSpec::SerialText, ImageSpec::SerialDetailedHuman));
  const std::vector<uint8_t> sequential = encodeJPEG(90, 60, "4:2:0", false);
  EXPECT_TRUE(progressiveJPEGHead(sequential.data(), sequential.size()).empty());
}
