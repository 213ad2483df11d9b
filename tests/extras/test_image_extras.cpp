// Tests of the image extras: the representation chooser, QImage and bitmap conversions,
// resolution, cropping, rotation, encoded data and saving into a folder.
#include "Image+BitmapImageRep.h"
#include "Image+LWExtras.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A new QImage has undefined pixels, so they are filled before use.
QImage filled(int w, int h, QColor colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

std::vector<QSize> squares(std::initializer_list<int> sides) {
  std::vector<QSize> sizes;
  for (int s : sides) sizes.emplace_back(s, s);
  return sizes;
}

}  // namespace

// The order of choice is an exact match, then the smallest that covers the target both ways, then
// the largest of the rest by area. 2048 x 512 is too low for 1024, so it ranks with the smaller
// ones. Ties go to the first, and sizes without area are skipped.
TEST(ImageExtras, ClosestRepresentation) {
  struct Case {
    const char* what;
    std::vector<QSize> sizes;
    std::optional<size_t> expected;
  };
  const QSize target(1024, 1024);
  const std::vector<Case> cases = {
      {"exact", squares({16, 32, 128, 256, 512, 1024}), 5},
      {"largest smaller", squares({16, 32, 128, 256, 512}), 4},
      {"larger before smaller", squares({16, 512, 2048, 32}), 2},
      {"smallest larger", squares({4096, 2048, 1025}), 2},
      {"wide counts as smaller", {QSize(2048, 512), QSize(256, 256)}, 0},
      {"wide loses to larger", {QSize(2048, 512), QSize(1100, 1100)}, 1},
      {"first of equal areas", {QSize(64, 16), QSize(32, 32)}, 0},
      {"first exact", {QSize(1024, 1024), QSize(1024, 1024)}, 0},
      {"nothing usable", {QSize(0, 0), QSize(10, 0)}, std::nullopt},
      {"none", {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(closestRepresentationIndex(c.sizes, target), c.expected) << c.what;

  ImageSet set;
  for (int s : {16, 32, 64}) set.representations.push_back(filled(s, s, Qt::red));
  // No representation reaches 1024, so the largest one, 64, is chosen.
  const QImage* best = closestImageRepToPixelSize(set, QSize(1024, 1024));
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->width(), 64);
  // The pointer was taken before the removal, so the checks after it read the set again instead of
  // going through best.
  removeRepresentationsExcept(set, best);
  ASSERT_EQ(set.representations.size(), 1u);
  EXPECT_EQ(set.representations[0].width(), 64);
  // An image that is not one of the set's leaves the set as it is, rather than emptying it.
  const QImage stranger = filled(8, 8, Qt::red);
  removeRepresentationsExcept(set, &stranger);
  EXPECT_EQ(set.representations.size(), 1u);
}

// setPixel stores the value as given in this format, so the colours are already premultiplied and
// none exceeds the alpha of 128. The bitmap must hold the same numbers in R, G, B, A byte order.
TEST(ImageConversion, PremultipliedARGB32) {
  QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
  image.setPixel(0, 0, qRgba(100, 50, 0, 128));
  image.setPixel(1, 0, qRgba(255, 255, 255, 255));
  const auto rep = bitmapImageRep(image);
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->bitsPerSample(), 8);
  EXPECT_EQ(rep->samplesPerPixel(), 4);
  EXPECT_TRUE(rep->alphaPremultiplied());
  EXPECT_FALSE(rep->isPlanar());
  EXPECT_TRUE(rep->colorSpace()->isRGB());
  const uint8_t expected[8] = {100, 50, 0, 128, 255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(rep->bitmapData(), expected, 8), 0);
  EXPECT_DOUBLE_EQ(rep->width(), 2);  // no resolution set: 72 dpi

  const QImage back = imageFromBitmapImageRep(*rep);
  EXPECT_TRUE(back.format() == QImage::Format_RGBA8888_Premultiplied);
  for (int x = 0; x < 2; ++x) EXPECT_EQ(back.pixel(x, 0), image.pixel(x, 0)) << x;

  // A size whose resolution no QImage can hold leaves the image without one (72 dpi), never a wrapped value.
  rep->setSize(1e-9, 1e-9);
  // Two pixels across 1e-9 points come to about 5.7e12 dots per metre, far beyond an int. A fresh
  // image supplies the default to compare with.
  EXPECT_EQ(imageFromBitmapImageRep(*rep).dotsPerMeterX(), QImage(1, 1, QImage::Format_RGB888).dotsPerMeterX());
}

// Straight samples must pass through unmultiplied. Premultiplying 1000 by 40000/65535 would store
// 610, which comes back as 999.
TEST(ImageConversion, SixteenBitStraightAlpha) {
  QImage image(1, 1, QImage::Format_RGBA64);
  image.setPixelColor(0, 0, QColor::fromRgba64(65535, 1000, 3, 40000));
  image.setDotsPerMeterX(5669);  // 144 dpi
  image.setDotsPerMeterY(5669);
  const auto rep = bitmapImageRep(image);
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->bitsPerSample(), 16);
  EXPECT_FALSE(rep->alphaPremultiplied());
  uint16_t samples[4];
  // The samples are 16-bit numbers in the machine's own byte order, so they are copied out as
  // such.
  std::memcpy(samples, rep->bitmapData(), 8);
  EXPECT_EQ(samples[0], 65535);
  EXPECT_EQ(samples[1], 1000);
  EXPECT_EQ(samples[2], 3);
  EXPECT_EQ(samples[3], 40000);
  // One pixel at 144 dpi is 72/144 = 0.5 points. The tolerance is needed because 5669 dots per
  // metre is only nearly 144 dpi.
  EXPECT_NEAR(rep->width(), 0.5, 1e-3);

  const QImage back = imageFromBitmapImageRep(*rep);
  EXPECT_TRUE(back.format() == QImage::Format_RGBA64);
  EXPECT_EQ(back.pixelColor(0, 0).rgba64(), image.pixelColor(0, 0).rgba64());
  EXPECT_NEAR(back.dotsPerMeterX(), 5669, 2);
}

TEST(ImageConversion, GreyIsNotRGB) {
  QImage image(3, 2, QImage::Format_Grayscale8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.scanLine(y)[x] = uchar(40 * (y * 3 + x));
  const auto rep = bitmapImageRep(image);
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->samplesPerPixel(), 1);
  EXPECT_FALSE(rep->hasAlpha());
  EXPECT_FALSE(rep->colorSpace()->isRGB());
  // This is the last pixel of the second row: 40 * (1 * 3 + 2) = 200. Rows may be padded, so the
  // step is bytesPerRow and not the width of 3.
  EXPECT_EQ(rep->bitmapData()[rep->bytesPerRow() + 2], 200);
  const QImage back = imageFromBitmapImageRep(*rep);
  EXPECT_TRUE(back.format() == QImage::Format_Grayscale8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixelColor(x, y), image.pixelColor(x, y));
}

TEST(ImageConversion, OtherBitmapLayoutsAndProfiles) {
  // Alpha first, straight: A R G B bytes.
  BitmapImageRep::Layout layout;
  // Fields left unset keep the defaults of Layout, here four 8-bit samples in one plane.
  layout.pixelsWide = 1;
  layout.pixelsHigh = 1;
  layout.bitmapFormat = BitmapImageRep::AlphaFirst | BitmapImageRep::AlphaNonpremultiplied;
  auto argb = BitmapImageRep::create(layout, nullptr);
  ASSERT_TRUE(argb);
  const uint8_t bytes[4] = {200, 10, 20, 30};
  std::memcpy(argb->bitmapData(), bytes, 4);
  // The first byte, 200, is the alpha and moves to the end; the colours are not divided by it
  // because the format says they are straight.
  EXPECT_EQ(imageFromBitmapImageRep(*argb).pixelColor(0, 0), QColor(10, 20, 30, 200));

  // Planar 16-bit RGB.
  layout.bitsPerSample = 16;
  // The layout is reused, so the alpha fields and the format flags of the bitmap before must be
  // cleared as well.
  layout.samplesPerPixel = 3;
  layout.hasAlpha = false;
  layout.isPlanar = true;
  layout.bitmapFormat = 0;
  auto planar = BitmapImageRep::create(layout, nullptr);
  ASSERT_TRUE(planar);
  // The call gets room for five plane pointers, although this layout has three planes.
  uint8_t* planes[5];
  planar->getBitmapDataPlanes(planes);
  const uint16_t rgb[3] = {1, 30000, 65535};
  for (int s = 0; s < 3; ++s) std::memcpy(planes[s], &rgb[s], 2);
  const QImage deep = imageFromBitmapImageRep(*planar);
  // A bitmap without alpha comes out opaque, with an alpha of 65535.
  EXPECT_EQ(deep.pixelColor(0, 0).rgba64(), QRgba64::fromRgba64(1, 30000, 65535, 65535));

  // The image's own profile travels with it.
  QImage p3 = filled(2, 2, Qt::red, QImage::Format_RGB32);
  p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
  const auto tagged = bitmapImageRep(p3);
  ASSERT_TRUE(tagged);
  // The unused fourth byte of RGB32 is dropped, so the bitmap has three samples and no alpha.
  EXPECT_EQ(tagged->samplesPerPixel(), 3);
  EXPECT_TRUE(tagged->colorSpace()->isRGB());
  EXPECT_FALSE(sameColorSpace(tagged->colorSpace(), ColorSpace::sRGB()));

  EXPECT_EQ(bitmapImageRep(QImage()), nullptr);
}

TEST(ImageConversion, IntoTheBitmapsOwnLayout) {
  // Straight RGBA comes back byte for byte; any layout comes back in itself.
  BitmapImageRep::Layout layout;
  layout.pixelsWide = 3;
  layout.pixelsHigh = 2;
  layout.bitmapFormat = BitmapImageRep::AlphaNonpremultiplied;
  auto rep = BitmapImageRep::create(layout, nullptr);
  ASSERT_TRUE(rep);
  // Every pixel becomes 10, 20, 30, 40, so a swapped channel would show.
  for (uint64_t i = 0; i < rep->totalBytes(); ++i) rep->bitmapData()[i] = uint8_t(10 * (i % 4 + 1));
  const QImage image = imageFromBitmapImageRep(*rep);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 40);
  // Given the bitmap's own layout and colour space, the way back needs no conversion and can be
  // compared byte for byte.
  auto back = bitmapImageRepWithLayout(image, rep->layout(), rep->colorSpace());
  ASSERT_TRUE(back);
  EXPECT_EQ(0, std::memcmp(back->bitmapData(), rep->bitmapData(), rep->totalBytes()));

  std::string error;
  // A failure gives a null pointer and puts a message in the optional last argument.
  EXPECT_EQ(bitmapImageRepWithLayout(QImage(), layout, nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(ImageExtras, ResolutionAndCrop) {
  ImageSet set;
  set.representations.push_back(filled(100, 50, Qt::red));
  EXPECT_FALSE(setDPI(set, 0));
  EXPECT_FALSE(setDPI(set, -72));
  EXPECT_FALSE(setDPI(set, std::nan("")));
  // Resolutions a QImage cannot record (dots per metre must be a positive int) are refused too.
  EXPECT_FALSE(setDPI(set, 1e9));
  EXPECT_FALSE(setDPI(set, 1e-3));
  // The refused calls must not have touched the resolution of the image.
  EXPECT_EQ(set.representations.front().dotsPerMeterX(), filled(1, 1, Qt::red).dotsPerMeterX());
  ASSERT_TRUE(setDPI(set, 144));
  // The size is in points: 100 * 72 / 144 = 50. normalizeSize then sets it back to the pixel
  // count.
  EXPECT_EQ(set.size, QSizeF(50, 25));
  normalizeSize(set);
  EXPECT_EQ(set.size, QSizeF(100, 50));
  ImageSet empty;
  EXPECT_FALSE(setDPI(empty, 72));

  // Left half red, right half blue; y up: (50, 0, 50, 25) is the lower-right quarter.
  QImage image = filled(100, 50, Qt::red);
  for (int y = 0; y < 50; ++y)
    for (int x = 50; x < 100; ++x) image.setPixelColor(x, y, Qt::blue);
  image.setPixelColor(99, 49, Qt::green);  // the lower-right corner pixel
  // y from 0 to 25 counts from the bottom, so these are image rows 25 to 49, and the result's
  // pixel (49, 24) is the image's (99, 49).
  const QImage quarter = imageFromRect(image, QRectF(50, 0, 50, 25));
  ASSERT_EQ(quarter.size(), QSize(50, 25));
  EXPECT_EQ(quarter.pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_EQ(quarter.pixelColor(49, 24), QColor(Qt::green));
  // Beyond the image the crop is transparent.
  const QImage over = imageFromRect(image, QRectF(90, -10, 20, 20));
  ASSERT_EQ(over.size(), QSize(20, 20));
  EXPECT_EQ(over.pixelColor(9, 9), QColor(Qt::green));
  EXPECT_EQ(over.pixelColor(9, 10).alpha(), 0);  // below the image
  EXPECT_EQ(over.pixelColor(15, 5).alpha(), 0);  // right of it
  EXPECT_TRUE(imageFromRect(image, QRectF(0, 0, 0, 10)).isNull());
}

// Positive angles turn counterclockwise: at 90 degrees the top-left pixel goes to the bottom left,
// (0, 199). Whole turns drop out, so 450 acts as 90.
TEST(ImageExtras, RotationTurnsBothWays) {
  QImage image = filled(200, 100, Qt::blue);
  image.setPixelColor(0, 0, Qt::red);  // top-left
  struct Case {
    double degrees;
    QSize size;
    QPoint red;
  };
  for (const Case& c : {Case{90, {100, 200}, {0, 199}}, Case{-90, {100, 200}, {99, 0}}, Case{450, {100, 200}, {0, 199}},
                        Case{180, {200, 100}, {199, 99}}, Case{0, {200, 100}, {0, 0}}}) {
    const QImage turned = imageRotatedByDegrees(image, c.degrees);
    ASSERT_EQ(turned.size(), c.size) << c.degrees;
    EXPECT_EQ(turned.pixelColor(c.red), QColor(Qt::red)) << c.degrees;
  }
  const QImage tilted = imageRotatedByDegrees(image, 45);
  // The canvas grows to hold the turned image: 200 * cos 45° + 100 * sin 45° = 300 / sqrt(2),
  // about 212.
  EXPECT_NEAR(tilted.width(), 300 / std::sqrt(2.0), 1.0);
  EXPECT_EQ(tilted.pixelColor(0, 0).alpha(), 0);  // the corners stay transparent
  EXPECT_TRUE(imageRotatedByDegrees(image, std::nan("")).isNull());
}

TEST(ImageExtras, TintingMakesATintedCopy) {
  QImage image(3, 1, QImage::Format_RGBA64);  // not 8-bit: converted before tinting
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  image.setPixelColor(1, 0, QColor(128, 128, 128));
  image.setPixelColor(2, 0, QColor(255, 0, 0, 128));
  // copy() makes a deep copy, so a write into the pixels of the source would show in the
  // comparison below.
  const QImage original = image.copy();
  // A hue of 1/3 is 120 degrees. It replaces the hue of the pixels, which has no effect on greys
  // because they have no saturation.
  const std::optional<QImage> tinted = imageTintedWithColor(image, QColor::fromHsvF(1.0f / 3, 1, 1));
  ASSERT_TRUE(tinted.has_value());
  ASSERT_EQ(tinted->size(), image.size());
  EXPECT_EQ(tinted->pixelColor(0, 0), QColor(0, 255, 0));        // red at hue 120° is green
  EXPECT_EQ(tinted->pixelColor(1, 0), QColor(128, 128, 128));    // greys stay
  EXPECT_EQ(tinted->pixelColor(2, 0), QColor(0, 255, 0, 128));   // alpha stays
  EXPECT_EQ(image, original);
  EXPECT_FALSE(imageTintedWithColor(QImage(), Qt::red).has_value());
}

TEST(ImageExtras, BitmapOfASize) {
  // Fractions of a pixel are cut off, so 10.7 by 5.2 gives 10 by 5. The grey colour space does not
  // make a grey bitmap: it keeps four samples, and red still starts with 255.
  const auto rep = bitmapImageRepOfSize(filled(40, 40, Qt::red), QSizeF(10.7, 5.2), ColorSpace::genericGray());
  ASSERT_TRUE(rep);
  EXPECT_EQ(rep->pixelsWide(), 10);
  EXPECT_EQ(rep->pixelsHigh(), 5);
  EXPECT_EQ(rep->samplesPerPixel(), 4);
  EXPECT_EQ(rep->bitmapData()[0], 255);
  // A width of 0.5 is cut to 0, and no bitmap is made.
  EXPECT_EQ(bitmapImageRepOfSize(filled(4, 4, Qt::red), QSizeF(0.5, 4), nullptr), nullptr);
}

TEST(ImageExtras, FileDataAndSaving) {
  const QImage image = filled(40, 40, QColor(200, 100, 50));
  for (auto data : {TIFFLZWRepresentation(image), PNGRepresentation(image), JPEGRepresentation(image),
                    BMPRepresentation(image)}) {
    ASSERT_TRUE(data.has_value());
    EXPECT_GT(data->size(), 0);
  }
  // A quality above 1 is clamped to 1, so both calls give the same bytes.
  EXPECT_EQ(JPEGRepresentationWithQuality(image, 1.5), JPEGRepresentationWithQuality(image, 1.0));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath("b");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The type decides the format and the name follows it: in this table 0 is TIFF, 1 BMP, 3 JPEG
  // and 4 PNG, and other numbers are refused.
  struct Case {
    QString name;
    int type;
    QString written;  // empty: refused
  };
  // An extension that fits the type is kept, so .jpeg stays for type 3, while .png is replaced by
  // .jpg. An empty name takes that of the folder, b. A leading dot starts no extension, and names
  // with a path are refused.
  const std::vector<Case> cases = {
      {"photo.jpeg", 3, "photo.jpeg"}, {"photo.png", 3, "photo.jpg"}, {"photo.TIF", 0, "photo.tif"},
      {"", 4, "b.png"},                {"photo", 4, "photo.png"},     {"a.b.bmp", 1, "a.b.bmp"},
      {".hidden", 4, ".hidden.png"},   {"x/../../y", 4, ""},          {".", 4, ""},
      {"..", 4, ""},                   {"photo", 9, ""},              {"photo", -1, ""},
  };
  for (const Case& c : cases) {
    // Files of earlier cases stay in the folder, so it is counted anew for each case. The Hidden
    // filter is needed to see .hidden.png.
    const int before = int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
    EXPECT_EQ(saveImageToPath(image, folder, c.name, c.type), !c.written.isEmpty()) << c.name.toStdString();
    if (c.written.isEmpty()) {
      // A refusal must leave no file behind, not even an empty one.
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), before) << c.name.toStdString();
    } else {
      // QFileInfo reports size 0 for a missing file, so this checks both that the file exists and
      // that it has content.
      EXPECT_GT(QFileInfo(QDir(folder).filePath(c.written)).size(), 0) << c.written.toStdString();
    }
  }
  EXPECT_FALSE(saveImageToPath(image, "", "photo.png", 4));
  // Saving again replaces the file.
  EXPECT_TRUE(saveImageToPath(image, folder, "photo.png", 4));
}
