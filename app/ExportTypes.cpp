// The export table.
// One row per tag: its type identifier, extension and file type; every row shares the encoder settings.
#include "ExportTypes.h"

#include "DocumentTypes.h"

namespace {
struct Row {
  const QString* type;
  const char* extension;
  ImageFileType file;
};
const Row kRows[] = {
    {&DocumentTypes::kTIFF, "tiff", ImageFileType::TIFF},
    {&DocumentTypes::kPNG, "png", ImageFileType::PNG},
    {&DocumentTypes::kJPEG, "jpeg", ImageFileType::JPEG},
    {&DocumentTypes::kJPEG2000, "jp2", ImageFileType::JPEG2000},
};
}  // namespace

QString UTIForTag(int64_t tag) {
  if (tag < 0 || tag >= int64_t(std::size(kRows))) return QString();
  return *kRows[tag].type;
}

QString extensionForUTI(const QString& type) {
  for (const Row& r : kRows)
    if (DocumentTypes::conformsTo(type, *r.type)) return QString::fromLatin1(r.extension);
  return QString();
}

std::optional<ImageEncodeOptions> encodeOptionsForUTI(const QString& type) {
  for (const Row& r : kRows) {
    if (!DocumentTypes::conformsTo(type, *r.type)) continue;
    ImageEncodeOptions o;
    o.type = r.file;
    o.lzw = true;
    o.jpegQuality = 0.9;
    return o;
  }
  return std::nullopt;
}
