// Reading file, folder and image-file URLs from dropped or pasted data (QMimeData), with the
// option sets drop targets choose from, and a dump of the data's formats for debugging.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

// What a reader accepts. Every set here takes local file URLs only, of items that exist.
struct LWURLReadingOptions {
  enum class Contents {
    Any,        // a file or a folder
    Data,       // a file (not a folder)
    Directory,  // a folder
    Image,      // a file whose contents are an image (by MIME type, sniffed from the contents)
  };
  bool fileURLsOnly = true;
  Contents contents = Contents::Any;
};

LWURLReadingOptions classReadingOptionsForFileURLs();
LWURLReadingOptions classReadingOptionsForFolderURLs();
LWURLReadingOptions classReadingOptionsForFileAndFolderURLs();
LWURLReadingOptions classReadingOptionsForImageFileURLs();

// Whether one URL passes the options.
bool urlMatchesReadingOptions(const QUrl& url, const LWURLReadingOptions& options);
// The data's URLs (text/uri-list) that pass the options, in order.
QList<QUrl> readURLs(const QMimeData& data, const LWURLReadingOptions& options);

// Logs the data's formats, one line each, framed by lines of 80 "-", under the given name.
void logPasteboard(const QMimeData& data, const QString& name);
