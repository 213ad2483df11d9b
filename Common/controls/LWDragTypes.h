// Type identifiers of dragged and pasted data and the MIME formats that stand for them,
// in one table, with the test whether some data carries a given type.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

inline const QString kLWFileURLType = QStringLiteral("public.file-url");
inline const QString kLWImageType = QStringLiteral("public.image");
inline const QString kLWNativeImageType = QStringLiteral("com.larkworks.tintamar.native-image");

// The MIME format of a type identifier ("public.png" -> "image/png"); an unknown identifier that
// already looks like a MIME type is its own format, any other gives an empty string.
QString mimeTypeForUTI(const QString& uti);

// Whether the data holds something of that type: file URLs are local files or folders that
// exist; an image is any image format (or a local file Qt can read as one).
bool mimeDataConformsToType(const QMimeData& data, const QString& uti);
bool mimeDataConformsToTypes(const QMimeData& data, const QStringList& utis);
