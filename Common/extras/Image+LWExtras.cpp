// Image extras over QImage and ImageSet: choosing and pruning representations, resolution,
// cropping, rotation, tinting, bitmaps, file-format data and saving into a folder.
#include "Image+LWExtras.h"

#include "BitmapImageRep+Utilities.h"
#include "Image+BitmapImageRep.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double kInchesPerMetre = 1 / 0.0254;
// Larger results are refused rather than attempted (about 1 GiB of 8-bit RGBA).
constexpr double kMaxResultPixels = double(1 << 28);

// Values are rounded to whole dots per metre: 72 dpi becomes 2835. The caller must pass a
// resolution whose result fits an int, which setDPI checks beforehand.
void setResolution(QImage& image, double dpiX, double dpiY) {
  image.setDotsPerMeterX(int(std::lround(dpiX * kInchesPerMetre)));
  image.setDotsPerMeterY(int(std::lround(dpiY * kInchesPerMetre)));
}

// Pixels per point of an image (1 at 72 dpi and for Qt's unset default).
double pixelsPerPoint(int dotsPerMetre) {
  if (dotsPerMetre <= 0 || dotsPerMetre == 3780) return 1;
  return dotsPerMetre / kInchesPerMetre / 72;
}

QImage transparentImage(int w, int h) {
  // The product is taken in double because two ints could overflow. An image of 16384 by 16384
  // pixels is exactly at the limit and still allowed. The null image returned here is what callers
  // test for.
  if (w <= 0 || h <= 0 || double(w) * double(h) > kMaxResultPixels) return {};
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  if (!image.isNull()) image.fill(Qt::transparent);
  return image;
}

}  // namespace

ImageSet imageSetFromIcon(const QIcon& icon) {
  ImageSet set;
  for (const QSize& size : icon.availableSizes()) {
    QImage image = icon.pixmap(size).toImage();
    if (image.isNull()) continue;
    // The test comes before push_back, so the set takes its size from the first image that could
    // be rendered, not from a size that was skipped.
    if (set.representations.empty()) set.size = QSizeF(size);
    set.representations.push_back(std::move(image));
  }
  return set;
}

void logRepresentations(const ImageSet& image) {
  qInfo().noquote() << QString("NSImage size: {%1, %2}").arg(image.size.width()).arg(image.size.height());
  for (const QImage& rep : image.representations) qInfo().noquote() << "         rep:" << rep;
}

// An exact match wins at once. Otherwise the smallest size that exceeds the target in both
// directions is taken, so that the image is scaled down; failing that, the largest of the rest.
// With squares of 16, 32 and 128, a target of 20 picks 32 and a target of 200 picks 128. On equal
// areas the earlier one stays. Empty sizes are passed over unless the target equals them.
std::optional<size_t> closestRepresentationIndex(const std::vector<QSize>& sizes, QSize target) {
  std::optional<size_t> larger, smaller;
  float largerArea = 0, smallerArea = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const QSize s = sizes[i];
    if (s == target) return i;
    const float area = float(s.width()) * float(s.height());
    if (s.width() > target.width() && s.height() > target.height()) {
      if (!larger || area < largerArea) larger = i, largerArea = area;
    } else if (s.width() > 0 && s.height() > 0 && (!smaller || area > smallerArea)) {
      smaller = i, smallerArea = area;
    }
  }
  return larger ? larger : smaller;
}

const QImage* closestImageRepToPixelSize(const ImageSet& image, QSize target) {
  std::vector<QSize> sizes;
  for (const QImage& rep : image.representations) sizes.push_back(rep.size());
  const std::optional<size_t> i = closestRepresentationIndex(sizes, target);
  // The pointer leads into the set's own vector, so it is valid only until the representations are
  // changed. It can be handed straight to removeRepresentationsExcept.
  return i ? &image.representations[*i] : nullptr;
}

void removeRepresentationsExcept(ImageSet& image, const QImage* keep) {
  auto& reps = image.representations;
  // The match is by address, not by content: a copy of a representation is not found, and the set
  // is then left unchanged.
  const auto found = std::find_if(reps.begin(), reps.end(), [&](const QImage& r) { return &r == keep; });
  if (found == reps.end()) {
    qWarning() << "[NSImage removeRepresentationsExcept:] - The specified image rep isn't contained in the image";
    return;
  }
  // The image is moved out first because clear() destroys the element that keep points to.
  // Pointers into the set taken earlier, keep included, are invalid afterwards.
  QImage kept = std::move(*found);
  reps.clear();
  reps.push_back(std::move(kept));
}

// Only the recorded resolution changes; the pixels stay as they are.
QImage& normalizeSize(QImage& image) {
  if (!image.isNull()) setResolution(image, 72, 72);
  return image;
}

ImageSet& normalizeSize(ImageSet& image) {
  if (image.representations.empty()) return image;
  QImage& first = image.representations.front();
  normalizeSize(first);
  // At 72 dpi a point is a pixel, so the set's size becomes the pixel size of its first
  // representation. The other representations are not touched.
  image.size = QSizeF(first.size());
  return image;
}

bool setDPI(QImage& image, double dpi) {
  // QImage keeps whole dots per metre in an int (and ignores 0), so only what rounds into
  // [1, INT_MAX] can be recorded.
  const double dotsPerMetre = dpi * kInchesPerMetre;
  // The comparison is written as a negated range so that NaN, which fails every comparison, is
  // refused as well.
  if (image.isNull() || !(dotsPerMetre >= 0.5 && dotsPerMetre < double(INT_MAX))) return false;
  setResolution(image, dpi, dpi);
  return true;
}

bool setDPI(ImageSet& image, double dpi) {
  // The first representation is checked and changed before the set's size, so a refused value
  // leaves both as they were.
  if (image.representations.empty() || !setDPI(image.representations.front(), dpi)) return false;
  const QSize pixels = image.representations.front().size();
  // 600 pixels at 300 dpi give 144 points. The requested dpi is used here, not the rounded dots
  // per metre stored in the image.
  image.size = QSizeF(pixels.width() / dpi * 72, pixels.height() / dpi * 72);
  return true;
}

QImage imageFromRect(const QImage& image, const QRectF& rect) {
  // normalized() turns a negative width or height into a positive one with the origin moved, so a
  // rectangle dragged in any direction works.
  const QRectF r = rect.normalized();
  if (image.isNull() || !std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) ||
      !std::isfinite(r.height()) || r.isEmpty())
    return {};
  const double sx = pixelsPerPoint(image.dotsPerMeterX()), sy = pixelsPerPoint(image.dotsPerMeterY());
  // The rectangle is in points with y counted up from the image's bottom edge, while QPainter
  // counts down. For an image 100 points high, a rectangle at y 10 with height 20 has bottom() 30,
  // so its upper edge lies 70 points below the top.
  const double heightPoints = image.height() / sy;
  const double w = std::ceil(r.width() * sx - 1e-9), h = std::ceil(r.height() * sy - 1e-9);
  // The limits are tested while the values are still doubles, since converting one too large for
  // an int is undefined.
  if (w > kMaxResultPixels || h > kMaxResultPixels) return {};
  QImage out = transparentImage(int(w), int(h));
  if (out.isNull()) return out;
  {
    // The block ends the painter before the image is changed further or returned. Parts of the
    // rectangle outside the source stay transparent.
    QPainter p(&out);
    // The rectangle's top edge, counted down from the image's top, in pixels.
    p.drawImage(QPointF(-r.x() * sx, -(heightPoints - r.bottom()) * sy), image);
  }
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  return out;
}

QImage imageRotatedByDegrees(const QImage& image, double degrees) {
  if (image.isNull() || !std::isfinite(degrees)) return {};
  // Whole turns are dropped first, so 720 degrees gives exactly 0. Positive angles turn the
  // picture counter-clockwise.
  const double a = std::fmod(degrees, 360.0) * std::numbers::pi / 180;
  double c = std::cos(a), s = std::sin(a);
  // Right angles are exact, so the box does not grow by a rounding pixel.
  if (std::abs(c) < 1e-12) c = 0;
  if (std::abs(s) < 1e-12) s = 0;
  const double w = image.width(), h = image.height();
  // This is the upright box around the turned image: 100 by 50 becomes 50 by 100 at 90 degrees,
  // and about 106.07 each way at 45 degrees, which rounds up to 107. The small subtraction below
  // keeps rounding noise from adding a pixel.
  const double bw = std::abs(w * c) + std::abs(h * s), bh = std::abs(w * s) + std::abs(h * c);
  QImage out = transparentImage(int(std::ceil(bw - 1e-6)), int(std::ceil(bh - 1e-6)));
  if (out.isNull()) return out;
  {
    QPainter p(&out);
    // A quarter turn maps pixels onto pixels, so smoothing is switched on only for other angles.
    p.setRenderHint(QPainter::SmoothPixmapTransform, std::fmod(degrees, 90.0) != 0);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Painter transforms act on the image in reverse order of the calls: its centre moves to the
    // origin, it is turned there, and then it moves to the centre of the result.
    p.translate(out.width() / 2.0, out.height() / 2.0);
    p.rotate(-std::fmod(degrees, 360.0));  // Qt turns clockwise on screen; y is down here
    p.translate(-w / 2, -h / 2);
    p.drawImage(QPointF(0, 0), image);
  }
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  return out;
}

std::optional<QImage> imageTintedWithColor(const QImage& image, const QColor& color) {
  // The tint reads 8-bit RGBA only: every other format is converted into a fresh copy first,
  // so the receiver is never touched.
  const std::shared_ptr<BitmapImageRep> rep =
      image.isNull() ? nullptr : bitmapImageRep(image.convertToFormat(QImage::Format_RGBA8888));
  if (!rep) {
    qWarning() << "Can't get or create a bitmap image rep";
    return std::nullopt;
  }
  // Greys have hue 0 on the original platform, not Qt's -1.
  const double hue = std::max(0.0, double(color.toHsv().hsvHueF()));
  // Only the hue of the colour matters; its saturation, brightness and alpha are not used. Qt's
  // fraction becomes degrees here, so pure blue at two thirds is passed as 240.
  if (!tintWithHue(*rep, hue * 360)) {
    qWarning() << "Can't get or create a bitmap image rep";
    return std::nullopt;
  }
  QImage tinted = imageFromBitmapImageRep(*rep);
  if (tinted.isNull()) return std::nullopt;
  // The trip through the bitmap does not keep the recorded value: Qt's default 3780 counts as 72
  // dpi and would come back as 2835. Copying it from the source restores it exactly.
  tinted.setDotsPerMeterX(image.dotsPerMeterX());
  tinted.setDotsPerMeterY(image.dotsPerMeterY());
  return tinted;
}

std::shared_ptr<BitmapImageRep> bitmapImageRep(const ImageSet& image) {
  if (image.representations.empty()) return nullptr;
  return bitmapImageRep(image.representations.front());
}

std::shared_ptr<BitmapImageRep> bitmapImageRepOfSize(const QImage& image, QSizeF size,
                                                     std::shared_ptr<const ColorSpace> space) {
  // A size below 1 is refused because the conversion to int cuts off fractions and would leave no
  // pixels; 10.9 becomes 10.
  if (image.isNull() || !std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 1 ||
      size.height() < 1 || size.width() * size.height() > kMaxResultPixels)
    return nullptr;
  QImage canvas = transparentImage(int(size.width()), int(size.height()));
  if (canvas.isNull()) return nullptr;
  {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The image is stretched to fill the canvas, so its proportions change when those of the size
    // differ.
    p.drawImage(QRectF(0, 0, canvas.width(), canvas.height()), image);
  }
  auto rep = bitmapImageRep(canvas);
  // The canvas carries no profile, so the bitmap starts out as sRGB until this call. A null space
  // stands for sRGB.
  if (rep) rep->setColorSpace(space ? std::move(space) : ColorSpace::sRGB());
  return rep;
}

std::optional<QByteArray> representationUsingType(const QImage& image, LWBitmapImageFileType type,
                                                  ImageEncodeOptions properties) {
  // The type argument overrides whatever type the caller left in properties, while the other
  // options are passed on to the encoder. A value outside the listed types gives nullopt.
  switch (type) {
    case LWBitmapImageFileType::TIFF: properties.type = ImageFileType::TIFF; break;
    case LWBitmapImageFileType::BMP: properties.type = ImageFileType::BMP; break;
    case LWBitmapImageFileType::GIF: properties.type = ImageFileType::GIF; break;
    case LWBitmapImageFileType::JPEG: properties.type = ImageFileType::JPEG; break;
    case LWBitmapImageFileType::PNG: properties.type = ImageFileType::PNG; break;
    case LWBitmapImageFileType::JPEG2000: properties.type = ImageFileType::JPEG2000; break;
    default: return std::nullopt;
  }
  const std::shared_ptr<BitmapImageRep> rep = bitmapImageRep(image);
  if (!rep) return std::nullopt;
  const std::optional<std::vector<uint8_t>> bytes = encodeImage(*rep, properties);
  if (!bytes) return std::nullopt;
  // This constructor copies the bytes, so the result does not depend on the local vector.
  return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

std::optional<QByteArray> TIFFLZWRepresentation(const QImage& image) {
  ImageEncodeOptions options;
  options.lzw = true;
  return representationUsingType(image, LWBitmapImageFileType::TIFF, options);
}
std::optional<QByteArray> PNGRepresentation(const QImage& image) {
  return representationUsingType(image, LWBitmapImageFileType::PNG);
}
std::optional<QByteArray> GIFRepresentation(const QImage& image) {
  return representationUsingType(image, LWBitmapImageFileType::GIF);
}
std::optional<QByteArray> BMPRepresentation(const QImage& image) {
  return representationUsingType(image, LWBitmapImageFileType::BMP);
}
std::optional<QByteArray> JPEG2000Representation(const QImage& image) {
  return representationUsingType(image, LWBitmapImageFileType::JPEG2000);
}
std::optional<QByteArray> JPEGRepresentationWithQuality(const QImage& image, double quality) {
  ImageEncodeOptions options;
  // clamp alone would let NaN through, so anything not finite falls back to 0.9. A quality of 1.5
  // becomes 1.0.
  options.jpegQuality = std::isfinite(quality) ? std::clamp(quality, 0.0, 1.0) : 0.9;
  return representationUsingType(image, LWBitmapImageFileType::JPEG, options);
}
std::optional<QByteArray> JPEGRepresentation(const QImage& image) { return JPEGRepresentationWithQuality(image, 0.9); }

namespace {

// The extension as the original platform sees it: after the last dot, but a leading dot starts
// a name, not an extension.
qsizetype extensionDot(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  return dot > 0 ? dot : -1;
}

}  // namespace

bool saveImageToPath(const QImage& image, const QString& folder, const QString& fileName, int fileType) {
  if (folder.isEmpty()) return false;
  QString name = fileName;
  if (name.isEmpty()) {
    // Without a file name the image is named after its folder: "/x/Shots/" gives "Shots". The
    // trailing slashes must go first, since QFileInfo finds no name after one. The root folder
    // leaves an empty name, which is refused below.
    QString trimmed = folder;
    while (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
    name = QFileInfo(trimmed).fileName();
  }
  // Only a plain name inside the folder: never a path out of it.
  if (name.isEmpty() || name.contains('/') || name == "." || name == "..") return false;

  struct Type {
    QStringList accepted;
    const char* added;
    std::optional<QByteArray> (*data)(const QImage&);
  };
  // fileType is an index into this table, from 0 for TIFF to 5 for JPEG 2000, so the order of the
  // rows must not change.
  static const Type types[] = {
      {{"tif", "tiff"}, "tif", TIFFLZWRepresentation}, {{"bmp"}, "bmp", BMPRepresentation},
      {{"gif"}, "gif", GIFRepresentation},             {{"jpg", "jpeg"}, "jpg", JPEGRepresentation},
      {{"png"}, "png", PNGRepresentation},             {{"jp2"}, "jp2", JPEG2000Representation},
  };
  if (fileType < 0 || fileType >= int(std::size(types))) {
    qWarning() << "Unknown bitmap image file type was specified";
    return false;
  }
  const Type& type = types[fileType];
  const qsizetype dot = extensionDot(name);
  const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
  // Any accepted spelling is kept, so "photo.jpeg" stays for JPEG, while "photo.png" becomes
  // "photo.jpg". Case counts: "photo.PNG" saved as PNG becomes "photo.png".
  if (!type.accepted.contains(extension, Qt::CaseSensitive)) {
    if (dot >= 0) name.truncate(dot);
    name += '.' + QString(type.added);
  }

  // Encoding comes before the file is opened, so a failure here leaves the disk untouched.
  const std::optional<QByteArray> data = type.data(image);
  if (!data) return false;
  QSaveFile out(QDir(folder).filePath(name));
  // QSaveFile writes to a temporary file and puts it in place only on commit(). After a failed or
  // short write the commit is skipped and an existing file of that name keeps its old contents.
  return out.open(QIODevice::WriteOnly) && out.write(*data) == data->size() && out.commit();
}
