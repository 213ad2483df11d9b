// Progressive JPEGs decoded with their scans in parallel: the very pixels libjpeg's ordinary
// reading gives, for every chroma subsampling and awkward sizes; anything else is refused.
#include "ImageFile.h"
#include "ImageFileJPEG.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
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
        // The sum stays between 128 - 90 - 30 = 8 and 128 + 90 + 30 = 248, so the clamp below
        // never flattens the picture. The frequency grows with the channel (0.07, 0.12, 0.17),
        // which makes the chroma vary too, and the steps of 7 by 5 pixels fall out of line with
        // the 8 by 8 blocks, so edges cut through blocks.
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
  // Assigning the list replaces all of it, so this has to come before the attributes set below;
  // afterwards it would wipe out the sampling, the progression and the proxy.
  if (metadata) spec.extra_attribs = metadata->extra_attribs;
  spec.attribute("jpeg:progressive", progressive ? 1 : 0);
  spec.attribute("jpeg:subsampling", subsampling);
  spec.attribute("Compression", "jpeg:92");
  // The attribute holds a pointer, so the address of a pointer variable is passed. The writer then
  // puts its bytes into the vector behind the proxy, and the name given to open creates no file.
  void* proxy = &out;
  spec.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
  const std::vector<uint8_t> px = pattern(w, h);
  EXPECT_TRUE(writer->open("memory.jpg", spec));
  EXPECT_TRUE(writer->write_image(TypeDesc::UINT8, px.data()));
  // Closing finishes the file; the bytes are complete only after this, so the copy is made below
  // it.
  EXPECT_TRUE(writer->close());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// What libjpeg's ordinary one-pass reading gives (through OpenImageIO's reader).
std::vector<uint8_t> ordinaryRead(std::vector<uint8_t> bytes, int w, int h) {
  // The reader works on this function's own copy of the bytes. Locals are destroyed in reverse
  // order, so the reader goes before the proxy it reads through.
  OIIO::Filesystem::IOMemReader in(bytes.data(), bytes.size());
  ImageSpec config;
  void* proxy = &in;
  config.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
  auto reader = OIIO::ImageInput::open("memory.jpg", &config);
  EXPECT_TRUE(reader);
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
  // A failed EXPECT does not leave the function, so the pointer is tested again. After a failed
  // open the caller gets a picture of zeros, with the failure already recorded.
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
  // A file that cannot be opened gives an empty spec of width 0. Callers that compare two specs
  // must check the width of one, or two failures would look equal.
  return reader ? reader->spec() : ImageSpec();
}

struct Shape {
  int w, h;
  const char* subsampling;
};

// Noise on the pattern: dense coefficients, as a photograph has, with long runs of codes.
std::vector<uint8_t> noisyPattern(int w, int h) {
  std::vector<uint8_t> px = pattern(w, h);
  // The fixed seed makes the same noise on every run, so a failing case can be repeated.
  uint32_t state = 12345;
  for (uint8_t& v : px) {
    state = state * 1664525u + 1013904223u;
    // The top five bits give 0 to 31, so the noise runs from -16 to 15. Here the clamp does work:
    // 8 - 16 becomes 0 and 248 + 15 becomes 255.
    v = uint8_t(std::clamp(int(v) + int(state >> 27) - 16, 0, 255));
  }
  return px;
}

// How libjpeg itself writes a file: sampling, restart interval, Huffman tables and scan order chosen.
struct Encoding {
  int w = 0, h = 0;
  int hY = 2, vY = 2;              // luma sampling (chroma 1 x 1)
  unsigned restartMCUs = 0;        // 0: none
  int restartRows = 0;             // restart every so many MCU rows (when restartMCUs is 0)
  bool optimize = false;           // tables made for the image, not the standard ones
  // libjpeg is handed a pointer into this vector, not a copy, so the Encoding must stay alive and
  // unchanged until compression is finished.
  std::vector<jpeg_scan_info> scans;  // empty: libjpeg's own progression
  bool noisy = true;
};

Encoding encoding(int w, int h, int hY, int vY, unsigned restartMCUs = 0, int restartRows = 0, bool optimize = false,
                  std::vector<jpeg_scan_info> scans = {}, bool noisy = true) {
  Encoding e;
  e.w = w;
  e.h = h;
  e.hY = hY;
  e.vY = vY;
  e.restartMCUs = restartMCUs;
  e.restartRows = restartRows;
  e.optimize = optimize;
  e.scans = std::move(scans);
  e.noisy = noisy;
  return e;
}

std::vector<uint8_t> encodeWithLibjpeg(const Encoding& e) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  // The standard handler ends the process on a fatal error, so an encoding that libjpeg rejects
  // stops the whole test program instead of failing one case.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // With a null buffer and size 0 libjpeg allocates the output itself and may move it as it grows.
  // Both variables are final only after jpeg_finish_compress, and the buffer is then the caller's
  // to free.
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = JDIMENSION(e.w);
  info.image_height = JDIMENSION(e.h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also overwrite
  // sampling factors, restart settings and the scan script, so all the choices taken from e come
  // after this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.comp_info[0].h_samp_factor = e.hY;
  info.comp_info[0].v_samp_factor = e.vY;
  info.restart_interval = e.restartMCUs;
  info.restart_in_rows = e.restartRows;
  info.optimize_coding = e.optimize ? TRUE : FALSE;
  if (e.scans.empty()) {
    // The script is built for the components and colour space already set, which is why it waits
    // until here.
    jpeg_simple_progression(&info);
  } else {
    // A script whose first scan covers less than coefficients 0 to 63 makes libjpeg write a
    // progressive file; no other switch is needed.
    info.scan_info = e.scans.data();
    info.num_scans = int(e.scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  const std::vector<uint8_t> px = e.noisy ? noisyPattern(e.w, e.h) : pattern(e.w, e.h);
  // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its own. The
  // const_cast is there because the interface takes a writable row, though it only reads from it.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(px.data() + size_t(info.next_scanline) * size_t(e.w) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// A failed ASSERT in here returns from this helper only, so a test looping over cases goes on to
// the next one. Rows are compared one at a time so that the message names the first that differs.
void expectSamePixels(const std::vector<uint8_t>& file, int w, int h) {
  const std::vector<uint8_t> expected = ordinaryRead(file, w, h);
  std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
  ASSERT_TRUE(readProgressiveJPEGInParallel(file.data(), file.size(), rows.data(), w, h, int64_t(w) * 3));
  for (int y = 0; y < h; ++y)
    ASSERT_EQ(0, std::memcmp(rows.data() + size_t(y) * size_t(w) * 3, expected.data() + size_t(y) * size_t(w) * 3,
                             size_t(w) * 3))
        << "row " << y;
}

// libjpeg's own one-pass reading, with its warnings counted; false where it fails.
struct Ordinary {
  // This has to stay the first member: libjpeg hands back a pointer to it, and the error callback
  // casts that pointer to the whole struct to find the jump buffer.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

bool libjpegRead(const std::vector<uint8_t>& file, std::vector<uint8_t>* pixels, int* warnings) {
  jpeg_decompress_struct info;
  Ordinary err;
  info.err = jpeg_std_error(&err.pub);
  // libjpeg does not expect error_exit to return, so control jumps back to the setjmp below.
  err.pub.error_exit = [](j_common_ptr i) { std::longjmp(reinterpret_cast<Ordinary*>(i->err)->jump, 1); };
  // Negative levels are warnings about corrupt data; the others are trace messages and are
  // dropped. Nothing is printed, which keeps hundreds of damaged files quiet.
  err.pub.emit_message = [](j_common_ptr i, int level) {
    if (level < 0) ++i->err->num_warnings;
  };
  jpeg_create_decompress(&info);
  // The first pass gets 0 and goes on. A fatal error later lands here with 1, the decompressor is
  // released and false is returned; the pixels may then be partly filled.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
  jpeg_read_header(&info, TRUE);
  // jpeg_read_header picks a default output colour space, so the choice of RGB must follow it and
  // precede jpeg_start_decompress.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The size comes from the file, not from the caller, so a picture of other dimensions also shows
  // up as a mismatch when whole vectors are compared.
  pixels->assign(size_t(info.output_width) * info.output_height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels->data() + size_t(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  *warnings = int(err.pub.num_warnings);
  jpeg_destroy_decompress(&info);
  return true;
}

// Where each marker of a kind starts.
std::vector<size_t> markersOf(const std::vector<uint8_t>& file, uint8_t kind) {
  // This is a plain search for two bytes. Inside entropy-coded data it finds real markers only,
  // because a data byte of FF is followed there by a stuffed 00.
  std::vector<size_t> at;
  for (size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == kind) at.push_back(i);
  return at;
}

}  // namespace

// Most sizes leave partly filled blocks at the edges. With 4:2:0 the coding unit is 16 by 16, so
// 37 x 23 is stored as 3 by 2 units, 48 x 32 pixels, and the surplus must be cut off just as
// libjpeg does it.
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
    // The filler value betrays stray writes. For a width of 37 a row has 111 pixel bytes in a
    // stride of 116, and byte 111 must still be 0xAB afterwards.
    std::vector<uint8_t> rows(size_t(stride) * size_t(s.h), 0xAB);
    ASSERT_TRUE(readProgressiveJPEGInParallel(file.data(), file.size(), rows.data(), s.w, s.h, stride));
    for (int y = 0; y < s.h; ++y) {
      ASSERT_EQ(0, std::memcmp(rows.data() + y * stride, expected.data() + size_t(y) * size_t(s.w) * 3, size_t(s.w) * 3))
          << "row " << y;
      ASSERT_EQ(rows[size_t(y * stride + s.w * 3)], 0xAB) << "row " << y << " wrote past its pixels";
    }
  }
}

// Scan orders other encoders use: DC scans per component, DC and AC in several steps of
// precision, AC bands split up, tables made for the image; restart intervals of every kind.
TEST(ProgressiveJPEG, SamePixelsForEveryScanOrderAndRestartInterval) {
  // The fields are the component count, the component indices, the first and last coefficient,
  // then the previous and the new lowest bit. Component 0's DC goes to bit 2, then 2 to 1, then 1
  // to 0; its AC comes in three bands at bit 3 and is refined over 1 to 63 in three steps. Every
  // coefficient must end at bit 0, since a script that stops earlier is refused.
  const std::vector<jpeg_scan_info> finelySplit = {
      {1, {0}, 0, 0, 0, 2}, {1, {1}, 0, 0, 0, 0}, {1, {2}, 0, 0, 0, 1},  // DC apart, at three precisions
      {1, {0}, 1, 2, 0, 3}, {1, {0}, 3, 9, 0, 3}, {1, {0}, 10, 63, 0, 3}, {1, {1}, 1, 63, 0, 2},
      {1, {2}, 1, 10, 0, 0}, {1, {2}, 11, 63, 0, 1}, {1, {0}, 0, 0, 2, 1}, {1, {0}, 1, 63, 3, 2},
      {1, {2}, 0, 0, 1, 0}, {1, {0}, 1, 63, 2, 1}, {1, {1}, 1, 63, 2, 1}, {1, {0}, 0, 0, 1, 0},
      {1, {1}, 1, 63, 1, 0}, {1, {0}, 1, 63, 1, 0}, {1, {2}, 11, 63, 1, 0}};
  // Here nothing is refined: each coefficient arrives whole in one scan, and only the DC scan
  // interleaves the components.
  const std::vector<jpeg_scan_info> dcTogetherAcLate = {
      {3, {0, 1, 2}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
  struct Case {
    const char* what;
    Encoding e;
  };
  // The intervals are chosen to fall awkwardly. At 203 x 157 with 2 x 2 sampling the interleaved
  // scan has 13 by 10 units, so an interval of 3 runs across row ends. At 61 x 45 with 1 x 1 it
  // has 48 units and 47 restart markers, so their numbers wrap past 7 several times.
  const Case cases[] = {
      {"restart every 3 MCUs, 4:2:0", encoding(203, 157, 2, 2, 3)},
      {"restart every MCU, 4:4:4", encoding(61, 45, 1, 1, 1)},
      {"restart every row, 4:2:2", encoding(190, 97, 2, 1, 0, 1)},
      {"restart every 7 MCUs, tables made for the image", encoding(173, 89, 2, 1, 7, 0, true)},
      {"tables made for the image", encoding(240, 180, 2, 2, 0, 0, true)},
      {"finely split scans", encoding(150, 110, 2, 2, 0, 0, false, finelySplit)},
      {"finely split scans, restarts, own tables", encoding(150, 110, 1, 1, 5, 0, true, finelySplit)},
      {"interleaved DC at full precision", encoding(99, 64, 2, 1, 0, 0, false, dcTogetherAcLate)},
      {"smooth picture: long runs of empty blocks", encoding(320, 240, 2, 2, 0, 0, false, {}, false)},
      {"many rows", encoding(180, 1300, 2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectSamePixels(encodeWithLibjpeg(c.e), c.e.w, c.e.h);
  }
}

// The photograph of the benchmark, when it has been fetched (bench/fetch-photos).
TEST(ProgressiveJPEG, SamePixelsForThePhotograph) {
  const std::filesystem::path photo =
      std::filesystem::path(TINTAMAR_TEST_DATA) / ".." / ".." / "bench" / "photos" / "Elephants_5640x3172.jpg";
  if (!std::filesystem::exists(photo)) GTEST_SKIP() << "the photograph has not been fetched";
  std::ifstream in(photo, std::ios::binary);
  // The default-constructed iterator stands for the end of the stream, so the whole file is read.
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The size is fixed here because the reader refuses a file whose dimensions differ from those it
  // is given.
  expectSamePixels(file, 5640, 3172);
}

// Damage that a strict reading notices in the scans themselves.
TEST(ProgressiveJPEG, RefusesDamagedScans) {
  const Encoding e = encoding(96, 80, 2, 2, 2);
  const std::vector<uint8_t> good = encodeWithLibjpeg(e);
  std::vector<uint8_t> rows(96 * 80 * 3);
  auto refuses = [&](const std::vector<uint8_t>& file) {
    return !readProgressiveJPEGInParallel(file.data(), file.size(), rows.data(), 96, 80, 96 * 3);
  };
  // The undamaged file must be accepted first; otherwise the refusals below could have a cause
  // other than the damage.
  ASSERT_FALSE(refuses(good));
  // The markers are collected kind by kind, so they are sorted by position to get file order. Only
  // then is restarts[1] the second marker of the first scan.
  const std::vector<size_t> restarts = [&] {
    std::vector<size_t> all;
    for (uint8_t n = 0xD0; n <= 0xD7; ++n)
      for (size_t at : markersOf(good, n)) all.push_back(at);
    std::sort(all.begin(), all.end());
    return all;
  }();
  ASSERT_GT(restarts.size(), 2u);
  std::vector<uint8_t> wrongNumber = good;
  // Restart numbers count 0 to 7 and start over. The second marker is D1, and adding 3 modulo 8
  // turns it into D4: still a valid marker, but not the one due.
  wrongNumber[restarts[1] + 1] = uint8_t(0xD0 + ((wrongNumber[restarts[1] + 1] - 0xD0 + 3) & 7));
  EXPECT_TRUE(refuses(wrongNumber)) << "a restart marker out of turn";

  std::vector<uint8_t> extra = good;
  const size_t secondScan = markersOf(good, 0xDA).at(1);
  // None of these bytes is FF, so they cannot pass for the start of a marker.
  const uint8_t junk[] = {0x12, 0x34, 0x56, 0x78};
  extra.insert(extra.begin() + std::ptrdiff_t(secondScan), std::begin(junk), std::end(junk));
  EXPECT_TRUE(refuses(extra)) << "bytes left over after a scan";

  std::vector<uint8_t> lateTables = good;
  const size_t dqt = markersOf(good, 0xDB).at(0);
  // The length is stored high byte first and counts its own two bytes but not the marker. One
  // 8-bit table gives 2 + 1 + 64 = 67, so 69 bytes are copied. They repeat the file's own tables,
  // so it is their place that is refused, not their values.
  const size_t dqtLength = size_t(good[dqt + 2]) << 8 | good[dqt + 3];
  lateTables.insert(lateTables.begin() + std::ptrdiff_t(secondScan), good.begin() + std::ptrdiff_t(dqt),
                    good.begin() + std::ptrdiff_t(dqt + 2 + dqtLength));
  EXPECT_TRUE(refuses(lateTables)) << "quantisation tables after the first scan";

  std::vector<uint8_t> shortScan = good;
  const size_t thirdScan = markersOf(good, 0xDA).at(2);
  // The third scan's header and everything behind it stay intact and just move up by forty bytes.
  shortScan.erase(shortScan.begin() + std::ptrdiff_t(thirdScan - 40), shortScan.begin() + std::ptrdiff_t(thirdScan));
  EXPECT_TRUE(refuses(shortScan)) << "a scan's data cut short";
}

// Damage anywhere in the scans: each damaged file is refused, or read to exactly the pixels that
// libjpeg's reading gives without a warning.
TEST(ProgressiveJPEG, DamagedFilesAreRefusedOrReadExactly) {
  // One kind has restart markers every two units, where decoding can pick up again, and the other
  // has none.
  const Encoding kinds[] = {encoding(72, 56, 2, 2, 2), encoding(64, 40, 2, 1, 0, 0, true)};
  int accepted = 0;
  for (const Encoding& e : kinds) {
    const std::vector<uint8_t> good = encodeWithLibjpeg(e);
    const size_t firstScan = markersOf(good, 0xDA).at(0);
    uint32_t state = 99;
    for (int trial = 0; trial < 400; ++trial) {
      std::vector<uint8_t> file = good;
      for (int k = 0; k < 1 + trial % 3; ++k) {
        state = state * 1664525u + 1013904223u;
        // The position runs from the first scan header to the third byte from the end, so the end
        // marker is never hit, while later headers and tables can be. The low bits of such a
        // generator repeat quickly, hence the shift by 8.
        const size_t at = firstScan + (state >> 8) % (file.size() - firstScan - 2);
        state = state * 1664525u + 1013904223u;
        // Every fifth trial flips single bits, which is more likely to leave a readable code; the
        // others overwrite whole bytes.
        file[at] = trial % 5 == 0 ? uint8_t(file[at] ^ (1u << (state >> 29))) : uint8_t(state >> 24);
      }
      std::vector<uint8_t> rows(size_t(e.w) * size_t(e.h) * 3);
      // Refusal is always an acceptable answer here; only files that were accepted have to prove
      // themselves against libjpeg.
      if (!readProgressiveJPEGInParallel(file.data(), file.size(), rows.data(), e.w, e.h, int64_t(e.w) * 3)) continue;
      ++accepted;
      std::vector<uint8_t> expected;
      int warnings = 0;
      ASSERT_TRUE(libjpegRead(file, &expected, &warnings)) << "trial " << trial;
      EXPECT_EQ(warnings, 0) << "trial " << trial;
      ASSERT_EQ(rows, expected) << "trial " << trial;
    }
  }
  // If everything were refused, the loop would have compared nothing and still passed.
  EXPECT_GT(accepted, 0) << "some damage (a changed coefficient) still makes a readable file";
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
  // All the scan data is present here and only the final FF D9 is gone; that alone must be enough
  // to refuse.
  EXPECT_TRUE(refuses({good.begin(), good.end() - 2})) << "without its end marker";
  EXPECT_TRUE(refuses({})) << "no data";

  // Without its last scan the finest bit of some coefficients is missing: ordinary reading would
  // smooth those blocks, so this reader leaves the file to it.
  size_t lastScan = 0;
  for (size_t i = 0; i + 1 < good.size(); ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  std::vector<uint8_t> shortScript(good.begin(), good.begin() + std::ptrdiff_t(lastScan));
  // The end marker is put back so that the missing scan is all that is wrong with the file.
  shortScript.push_back(0xFF);
  shortScript.push_back(0xD9);
  EXPECT_TRUE(refuses(shortScript)) << "a scan missing";

  // Damaged entropy data: libjpeg warns, and the warning sends the file to the ordinary reader.
  std::vector<uint8_t> damaged = good;
  // A scan header takes 10 bytes for one component and 14 for three, so starting 20 bytes in hits
  // the coded data and not the header. The upper bound spares the end marker.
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
  // The bitmap's rows are stepped by bytesPerRow, which may include padding, while the expected
  // rows are packed at 390 bytes.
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
  // The vertical resolution differs from the horizontal one so that a swap of the two would be
  // noticed.
  metadata.attribute("YResolution", 150.0f);
  metadata.attribute("ResolutionUnit", "in");
  const std::vector<uint8_t> icc(3000, 7);  // carried in several marker segments
  metadata.attribute("ICCProfile", TypeDesc(TypeDesc::UINT8, int(icc.size())), icc.data());
  const std::vector<uint8_t> file = encodeJPEG(90, 60, "4:2:0", true, &metadata);
  const std::vector<uint8_t> head = progressiveJPEGHead(file.data(), file.size());
  ASSERT_FALSE(head.empty());
  EXPECT_LT(head.size(), file.size());
  const ImageSpec whole = specOf(file), fromHead = specOf(head);
  // This rules out two failed reads, whose empty specs would agree below.
  ASSERT_EQ(whole.width, 90);
  // Comparing the serialized specs covers every attribute at once, including any the writer added
  // on its own.
  EXPECT_EQ(fromHead.serialize(ImageSpec::SerialText, ImageSpec::SerialDetailedHuman),
            whole.serialize(ImageSpec::SerialText, ImageSpec::SerialDetailedHuman));
  const std::vector<uint8_t> sequential = encodeJPEG(90, 60, "4:2:0", false);
  EXPECT_TRUE(progressiveJPEGHead(sequential.data(), sequential.size()).empty());
}
