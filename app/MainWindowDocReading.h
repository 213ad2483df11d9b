// The document's image reading off the GUI thread: what a file or pasted data holds, read on the
// thread pool and handed back to the GUI thread only while it is the document's newest request.
#pragma once

#include "BitmapImageRep.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a file or data held: [source, exclusion mask?, inclusion mask?], a native file's block.
struct DocumentImages {
  std::vector<std::shared_ptr<BitmapImageRep>> images;
  bool isNative = false;
  QString artistTag;   // the native file's parameter block, not yet checked
  std::string reason;  // a sentence for the user when images is empty
};

// A TIFF (by name for files, by content for data) through the native reader, anything else through
// the image reader. Any thread.
DocumentImages readDocumentImagesFromFile(const QString& path);
DocumentImages readDocumentImagesFromData(const QByteArray& data);
// The first image of pasted or dropped data: the first of the encoded candidates that decodes, else
// the platform image (may be null); reason says why none could be read. Any thread.
DocumentImages readPastedImage(const std::vector<QByteArray>& encoded, const QImage& image);
// Whether the file is a native document, read whole (only a TIFF by name can be one). Any thread.
bool isNativeDocumentFile(const QString& path);

// Contract:
// - start(work) runs work on the global thread pool; the step it answers runs on the context's
//   thread, through its event loop, only if no later start() or cancel() came meanwhile and this
//   object still exists. A step may start() the next piece of work.
// - busy() while the newest request has not delivered its step. GUI thread only (work aside).
class BackgroundReads {
 public:
  using Step = std::function<void()>;
  using Work = std::function<Step()>;

  explicit BackgroundReads(QObject* context);
  ~BackgroundReads();
  BackgroundReads(const BackgroundReads&) = delete;
  BackgroundReads& operator=(const BackgroundReads&) = delete;

  void start(Work work);
  void cancel();
  bool busy() const { return busy_; }

 private:
  struct Alive;
  void deliver(uint64_t generation, const Step& step);

  QObject* context_;
  std::shared_ptr<Alive> alive_;
  uint64_t generation_ = 0;
  bool busy_ = false;
};
