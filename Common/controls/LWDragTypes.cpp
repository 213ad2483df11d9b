// Type identifiers of dragged and pasted data and the MIME formats that stand for them,
// in one table, with the test whether some data carries a given type.
#include "LWDragTypes.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace {

struct TypeRow {
  const char* uti;
  const char* mime;
};

// The lookup runs from uti to mime only, so two identifiers can share a format: public.tiff and
// com.larkworks.tintamar.tiff both give image/tiff. The first row with a matching uti wins.
constexpr TypeRow kTypes[] = {
    {"public.file-url", "text/uri-list"},
    {"public.tiff", "image/tiff"},
    {"public.png", "image/png"},
    {"public.jpeg", "image/jpeg"},
    {"public.jpeg-2000", "image/jp2"},
    {"com.compuserve.gif", "image/gif"},
    {"com.microsoft.bmp", "image/bmp"},
    {"com.larkworks.tintamar.tiff", "image/tiff"},
    {"com.larkworks.tintamar.native-image", "application/x-com.larkworks.tintamar.native-image"},
};

// One URL that qualifies is enough; remote URLs and paths that no longer exist are skipped, not
// counted as failures.
bool hasLocalURL(const QMimeData& data, bool imagesOnly) {
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) continue;
    if (!imagesOnly) return true;
    // A folder passes the plain file test above but not this one; canRead looks into the file, so
    // this costs disk access for each candidate.
    if (info.isFile() && QImageReader(info.filePath()).canRead()) return true;
  }
  return false;
}

}  // namespace

QString mimeTypeForUTI(const QString& uti) {
  for (const TypeRow& row : kTypes)
    if (uti == QLatin1String(row.uti)) return QLatin1String(row.mime);
  if (uti.contains('/')) return uti;
  return {};
}

bool mimeDataConformsToType(const QMimeData& data, const QString& uti) {
  if (uti == kLWFileURLType) return data.hasUrls() && hasLocalURL(data, false);
  // public.image has no row in the table, so it must be handled before the lookup below, which
  // would give an empty string and a plain no.
  if (uti == kLWImageType) {
    if (data.hasImage()) return true;
    for (const QString& format : data.formats())
      if (format.startsWith(QLatin1String("image/"))) return true;
    return data.hasUrls() && hasLocalURL(data, true);
  }
  const QString mime = mimeTypeForUTI(uti);
  return !mime.isEmpty() && data.hasFormat(mime);
}

bool mimeDataConformsToTypes(const QMimeData& data, const QStringList& utis) {
  for (const QString& uti : utis)
    if (mimeDataConformsToType(data, uti)) return true;
  // An empty list of types matches nothing.
  return false;
}
