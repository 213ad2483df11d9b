// Image extras over QImage and ImageSet: choosing and pruning representations, resolution,
// cropping, rotation, tinting, bitmaps, file-format data and saving into a folder.
#pragma once

#include "ImageSet.h"

#include "BitmapImageRep.h"
#include "ImageEncoder.h"

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The bitmap file types, numbered as the original platform numbers them.
enum class LWBitmapImageFileType : int { TIFF = 0, BMP = 1, GIF = 2, JPEG = 3, PNG = 4, JPEG2000 = 5 };

// Every size the icon offers, as representations; the set's size is the first one's.
ImageSet imageSetFromIcon(const QIcon& icon);

// Logs "NSImage size: …" and one line per representation.
void logRepresentations(const ImageSet& image);

// The index of the representation to use for a target pixel size: the first exact match; else the
// smallest (by area) larger in both directions; else the largest of the rest with an area above 0.
std::optional<size_t> closestRepresentationIndex(const std::vector<QSize>& pixelSizes, QSize target);
const QImage* closestImageRepToPixelSize(const ImageSet& image, QSize target);

// Keeps only `keep` (a representation of this set); logs and changes nothing when it is not one.
void removeRepresentationsExcept(ImageSet& image, const QImage* keep);

// Gives the first representation and the set a size in points equal to its pixels (72 dpi).
// Unchanged without a representation.
ImageSet& normalizeSize(ImageSet& image);
QImage& normalizeSize(QImage& image);
// Gives them the size pixels ÷ dpi × 72 points; false, and unchanged, for a resolution that is not
// a positive finite number a QImage can record (about 0.013 to 54 million dpi) or without a representation.
bool setDPI(ImageSet& image, double dpi);
bool setDPI(QImage& image, double dpi);

// The part of the image inside `rect` (in points, y up from the lower-left corner) at the image's
// own resolution; parts outside the image are transparent. Null for an empty or non-finite rect.
QImage imageFromRect(const QImage& image, const QRectF& rect);

// The image turned by the angle (counter-clockwise for positive angles) inside the bounding box of
// the turned rectangle; the corners stay transparent. Null for a null image or a non-finite angle.
QImage imageRotatedByDegrees(const QImage& image, double degrees);

// A tinted copy (the receiver is never changed): every coloured pixel takes the colour's hue and
// keeps its own saturation and value; greys, black and white stay. Works on 8-bit RGBA whatever
// the image's format. nullopt (logged) when no bitmap can be made.
std::optional<QImage> imageTintedWithColor(const QImage& image, const QColor& color);

// The first representation as a bitmap; nullptr when the set has none or it has no pixels.
std::shared_ptr<BitmapImageRep> bitmapImageRep(const ImageSet& image);

// An 8-bit RGBA bitmap of the given size (truncated to whole pixels) with the image drawn scaled
// into all of it, smoothly; in `space` (sRGB when null). nullptr for an empty size.
std::shared_ptr<BitmapImageRep> bitmapImageRepOfSize(const QImage& image, QSizeF size,
                                                     std::shared_ptr<const ColorSpace> space);

// File data of the image in the type, with the encoder's options (its type is replaced).
std::optional<QByteArray> representationUsingType(const QImage& image, LWBitmapImageFileType type,
                                                  ImageEncodeOptions properties = {});
std::optional<QByteArray> TIFFLZWRepresentation(const QImage& image);
std::optional<QByteArray> PNGRepresentation(const QImage& image);
std::optional<QByteArray> GIFRepresentation(const QImage& image);
std::optional<QByteArray> BMPRepresentation(const QImage& image);
std::optional<QByteArray> JPEG2000Representation(const QImage& image);
// Quality clamped to [0, 1].
std::optional<QByteArray> JPEGRepresentationWithQuality(const QImage& image, double quality);
std::optional<QByteArray> JPEGRepresentation(const QImage& image);

// Writes the image into the folder under the file name (the folder's own name when empty), with the
// type's extension unless the name already has one the type accepts ("tif"/"tiff", "bmp", "gif",
// "jpg"/"jpeg", "png", "jp2", exactly as written). Refuses names with "/" and the names "." and
// "..", and unknown types (logged). The file is replaced atomically; true when it was written.
bool saveImageToPath(const QImage& image, const QString& folder, const QString& fileName, int fileType);
