// The export formats by the "saveAsFileTypeTag" number, with their extensions and encoder
// settings: 0 TIFF (LZW), 1 PNG, 2 JPEG (quality 0.9), 3 JPEG 2000.
#pragma once

#include "ImageEncoder.h"

#include <QString>
#include <cstdint>
#include <optional>

// Empty for any other tag.
QString UTIForTag(int64_t tag);
// By conformance in the table's order: every TIFF type (the native one too) gives "tiff".
QString extensionForUTI(const QString& type);
// The encoder settings of an export type; nullopt for a type that is not exported.
std::optional<ImageEncodeOptions> encodeOptionsForUTI(const QString& type);
