// The type identifiers documents are read and written as, with their extensions, MIME types and
// conformance, and the type of a file found from its first bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DocumentTypes {
inline const QString kNative = QStringLiteral("com.larkworks.tintamar.tiff");
inline const QString kTIFF = QStringLiteral("public.tiff");
inline const QString kPNG = QStringLiteral("public.png");
inline const QString kJPEG = QStringLiteral("public.jpeg");
inline const QString kJPEG2000 = QStringLiteral("public.jpeg-2000");
inline const QString kImage = QStringLiteral("public.image");

// Every type conforms to itself; the native type to TIFF; every image type to public.image.
bool conformsTo(const QString& type, const QString& to);
// The first is the one a save appends; empty for public.image and unknown types.
QStringList extensionsForType(const QString& type);
QString mimeTypeForType(const QString& type);
// A short name for file dialogs ("Tintamar Document", "PNG image").
QString descriptionForType(const QString& type);
// By content: TIFF, PNG, JPEG and JPEG 2000 signatures; anything else is public.image (the
// reader decides). A native file sniffs as TIFF: only its reader can tell it apart.
QString typeForData(const QByteArray& firstBytes);
// typeForData() of the file's first bytes; public.image when it cannot be read.
QString typeForFile(const QString& path);
}  // namespace DocumentTypes
