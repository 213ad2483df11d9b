// The document type table and content sniffing.
// Sniffing reads only the first 16 bytes; anything it does not know is a plain image.
#include "DocumentTypes.h"

#include <QFile>
#include <cstring>

namespace DocumentTypes {

namespace {
// Maps type identifiers to extensions, MIME types and descriptions through one fixed table, and
// picks an identifier from leading bytes. The three lookups go through find(), so an identifier
// missing from the table gets the caller's fallback: no extensions, an empty MIME type, or the
// identifier itself as its description. typeForFile() only reads the bytes and leaves the decision
// to typeForData().
struct Entry {
  const QString* id;
  QStringList extensions;
  const char* mime;
  const char* description;
};
const Entry* find(const QString& type) {
  static const Entry table[] = {
      {&kNative, {"tiff", "tif"}, "image/tiff", "Tintamar Document"},
      {&kTIFF, {"tiff", "tif"}, "image/tiff", "TIFF image"},
      {&kPNG, {"png"}, "image/png", "PNG image"},
      {&kJPEG, {"jpeg", "jpg"}, "image/jpeg", "JPEG image"},
      {&kJPEG2000, {"jp2"}, "image/jp2", "JPEG 2000 image"},
      {&kImage, {}, "image/*", "Image"},
  };
  for (const Entry& e : table)
    if (*e.id == type) return &e;
  return nullptr;
}
}  // namespace

bool conformsTo(const QString& type, const QString& to) {
  if (type.isEmpty() || to.isEmpty()) return false;
  if (type == to) return true;
  if (type == kNative && to == kTIFF) return true;
  // An identifier missing from the table is no image type and conforms only to itself.
  if (to == kImage) return find(type) != nullptr;
  return false;
}

QStringList extensionsForType(const QString& type) {
  const Entry* e = find(type);
  return e ? e->extensions : QStringList();
}

QString mimeTypeForType(const QString& type) {
  const Entry* e = find(type);
  return e ? QString::fromLatin1(e->mime) : QString();
}

QString descriptionForType(const QString& type) {
  const Entry* e = find(type);
  return e ? QString::fromLatin1(e->description) : type;
}

QString typeForData(const QByteArray& b) {
  // Compares by explicit length because some signatures contain zero bytes, which would end a
  // string comparison early. The size check comes first, so 3 bytes tested against a 4-byte
  // signature are no match instead of a read past the end.
  auto starts = [&](const char* sig, int n) { return b.size() >= n && std::memcmp(b.constData(), sig, size_t(n)) == 0; };
  if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4)) return kTIFF;
  if (starts("\x89PNG\r\n\x1a\n", 8)) return kPNG;
  if (starts("\xff\xd8\xff", 3)) return kJPEG;
  if (starts("\0\0\0\x0cjP  \r\n\x87\n", 12) || starts("\xff\x4f\xff\x51", 4)) return kJPEG2000;
  return kImage;
}

QString typeForFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return kImage;
  return typeForData(f.read(16));
}

}  // namespace DocumentTypes
