// Reading file, folder and image-file URLs from dropped or pasted data (QMimeData), with the
// option sets drop targets choose from, and a dump of the data's formats for debugging.
#include "Pasteboard+LWExtras.h"

#include <QDebug>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>

LWURLReadingOptions classReadingOptionsForFileURLs() { return {true, LWURLReadingOptions::Contents::Data}; }
LWURLReadingOptions classReadingOptionsForFolderURLs() { return {true, LWURLReadingOptions::Contents::Directory}; }
LWURLReadingOptions classReadingOptionsForFileAndFolderURLs() { return {true, LWURLReadingOptions::Contents::Any}; }
LWURLReadingOptions classReadingOptionsForImageFileURLs() { return {true, LWURLReadingOptions::Contents::Image}; }

namespace {

bool isImageType(const QMimeType& type) {
  if (!type.isValid()) return false;
  if (type.name().startsWith("image/")) return true;
  for (const QString& parent : type.allAncestors())
    if (parent.startsWith("image/")) return true;
  return false;
}

bool isImageFile(const QString& path) {
  const QMimeDatabase db;
  // The contents decide: a PNG without extension is an image, a text file named x.png is not.
  const QMimeType sniffed = db.mimeTypeForFile(path, QMimeDatabase::MatchContent);
  if (sniffed.isValid() && !sniffed.isDefault()) return isImageType(sniffed);
  // Formats without a signature fall back to the name.
  return isImageType(db.mimeTypeForFile(path, QMimeDatabase::MatchExtension));
}

}  // namespace

bool urlMatchesReadingOptions(const QUrl& url, const LWURLReadingOptions& options) {
  if (!url.isValid()) return false;
  if (!url.isLocalFile()) return !options.fileURLsOnly && options.contents == LWURLReadingOptions::Contents::Any;
  const QFileInfo info(url.toLocalFile());
  if (!info.exists()) return false;
  switch (options.contents) {
    case LWURLReadingOptions::Contents::Any: return true;
    case LWURLReadingOptions::Contents::Data: return info.isFile();
    case LWURLReadingOptions::Contents::Directory: return info.isDir();
    case LWURLReadingOptions::Contents::Image: return info.isFile() && isImageFile(info.filePath());
  }
  return false;
}

QList<QUrl> readURLs(const QMimeData& data, const LWURLReadingOptions& options) {
  QList<QUrl> found;
  if (!data.hasUrls()) return found;
  for (const QUrl& url : data.urls())
    if (urlMatchesReadingOptions(url, options)) found.append(url);
  return found;
}

void logPasteboard(const QMimeData& data, const QString& name) {
  const QString rule(80, '-');
  qInfo().noquote() << rule;
  qInfo().noquote() << QString("Pasteboard: %1").arg(name);
  qInfo().noquote() << "---------- Types ----------";
  for (const QString& format : data.formats()) qInfo().noquote() << QString("Type: %1").arg(format);
  qInfo().noquote() << "---------- Items ----------";
  // Dropped data is one item holding every format.
  qInfo().noquote() << QString("Item: %1").arg(quintptr(&data), 0, 16);
  for (const QString& format : data.formats()) qInfo().noquote() << QString("\tUTI: %1").arg(format);
  qInfo().noquote() << rule;
}
