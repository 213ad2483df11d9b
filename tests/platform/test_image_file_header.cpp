// The quick header look that decides whether a window is shown before a file is read: whole
// RGB headers pass, grey and damaged headers and non-images do not.
#include "ImageEncoder.h"
#include "ImageFileHeader.h"
#include "TestBitmaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace test_bitmaps;

namespace {

std::string scratch(const std::string& name) {
  // The folder has a prefix of its own and is removed whole at the end of the test, so it must not
  // be shared with other tests.
  auto dir = std::filesystem::temp_directory_path() / ("tintamar-header-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::vector<uint8_t> encoded(int64_t spp, ImageFileType type) {
  auto rep = filledBitmap(40, 30, spp, [spp](int64_t x, int64_t y, uint8_t* p) {
    // Values wrap at 256 by the cast. The first sample depends on x alone and later ones also on
    // y: at x = 10, y = 5 three samples are 60, 100 and 140, so RGB pixels are not grey.
    for (int64_t s = 0; s < spp; ++s) p[s] = uint8_t(x * 6 + y * 8 * s);
  });
  ImageEncodeOptions o;
  o.type = type;
  auto bytes = encodeImage(*rep, o);
  EXPECT_TRUE(bytes) << int(type) << " " << spp;
  // After a failed encoding the caller gets an empty vector, with the failure already recorded.
  return bytes ? *bytes : std::vector<uint8_t>();
}

// The cast keeps bytes above 127, which matters for the junk case: it opens with genuine JPEG
// marker bytes and then turns into words.
std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t n) {
  // The minimum stops resize from lengthening short data with zeros.
  b.resize(std::min(n, b.size()));
  return b;
}

}  // namespace

TEST(ImageFileHeader, WholeRGBHeadersPassAndOthersWait) {
  std::vector<uint8_t> farIFD = encoded(3, ImageFileType::TIFF);
  // Bytes 4 to 7 of a TIFF hold the offset of its first directory. In a little-endian file these
  // three make it at least 0x7f7f7f, or 8355711, far beyond an image with 3600 bytes of pixels.
  farIFD[4] = farIFD[5] = farIFD[6] = 0x7f;  // the first directory past the file's end
  const std::vector<uint8_t> jpeg = encoded(3, ImageFileType::JPEG);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool usable;
  } cases[] = {
      {"rgb.png", encoded(3, ImageFileType::PNG), true},
      {"rgba.png", encoded(4, ImageFileType::PNG), true},
      {"rgb.jpg", jpeg, true},
      {"rgb.tif", encoded(3, ImageFileType::TIFF), true},
      {"rgb.gif", encoded(3, ImageFileType::GIF), true},
      {"rgb.bmp", encoded(3, ImageFileType::BMP), true},
      // The pixels are not looked at: only the full reading finds the scan cut short.
      {"half.jpg", cut(jpeg, jpeg.size() / 2), true},
      {"grey.png", encoded(1, ImageFileType::PNG), false},
      {"greyalpha.png", encoded(2, ImageFileType::PNG), false},
      {"grey.jpg", encoded(1, ImageFileType::JPEG), false},
      {"grey.tif", encoded(1, ImageFileType::TIFF), false},
      {"short.png", cut(encoded(3, ImageFileType::PNG), 20), false},
      {"header-cut.jpg", cut(jpeg, 60), false},
      {"junk.jpg", text("\xff\xd8\xff\xe0 this is not really a JPEG"), false},
      {"far.tif", farIFD, false},
      {"words.png", text("hello, not an image"), false},
      {"empty.png", {}, false},
  };
  for (const Case& c : cases) {
    const std::string path = scratch(c.name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    // Compared with the expected flag, so a wrong yes fails as well as a wrong no.
    EXPECT_EQ(imageHeaderLooksUsable(path), c.usable) << c.name;
  }
  EXPECT_FALSE(imageHeaderLooksUsable(scratch("missing.png")));
  EXPECT_FALSE(imageHeaderLooksUsable(std::filesystem::temp_directory_path().string()));  // a folder
  // The name is arbitrary: the parent of any scratch path is the folder to remove, with all the
  // files written above.
  std::filesystem::remove_all(std::filesystem::path(scratch("x")).parent_path());
}
