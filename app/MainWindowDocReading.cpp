// Reading a document's images on the thread pool (native TIFFs through their own reader, all else
// through the decoder helper) and the generation check that hands only the newest result back.
#include "MainWindowDocReading.h"

#include "DocumentTypes.h"
#include "Image+BitmapImageRep.h"
#include "ImageFile.h"
#include "NativeDocument.h"

#include <QFile>
#include <QMetaObject>
#include <QThreadPool>
#include <mutex>

namespace {

const uint8_t* bytesOf(const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); }

// Turns the native reader's result into DocumentImages. Images and error are passed on for any
// TIFF; the artist tag is copied only from a native one, so a plain TIFF leaves isNative false and
// artistTag empty.
DocumentImages fromTIFF(const QByteArray& bytes) {
  NativeReadResult r = imageRepsWithTIFFData(bytesOf(bytes), size_t(bytes.size()));
  DocumentImages out;
  out.images = std::move(r.imageReps);
  out.reason = r.error;
  if (r.isNative) {
    out.isNative = true;
    out.artistTag = r.artistTag;
  }
  return out;
}

DocumentImages fromImageFile(const ImageFileResult& r) {
  DocumentImages out;
  // Only the first image is taken, so further pages of a foreign file can never be mistaken for
  // the exclusion and inclusion masks that follow the source in the list.
  if (r.ok()) out.images = {r.images.front()};
  out.reason = r.error;
  return out;
}

}  // namespace

DocumentImages readDocumentImagesFromFile(const QString& path) {
  if (DocumentTypes::typeForFile(path) == DocumentTypes::kTIFF) {
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Name and content must both say TIFF. A PNG named like a TIFF falls through to the general
    // reader, which opens the path again itself.
    if (DocumentTypes::typeForData(bytes.left(16)) == DocumentTypes::kTIFF) return fromTIFF(bytes);
  }
  return fromImageFile(readImageFile(QFile::encodeName(path).toStdString()));
}

DocumentImages readDocumentImagesFromData(const QByteArray& data) {
  if (DocumentTypes::typeForData(data.left(16)) == DocumentTypes::kTIFF) return fromTIFF(data);
  return fromImageFile(readImageData(data.constData(), size_t(data.size())));
}

DocumentImages readPastedImage(const std::vector<QByteArray>& encoded, const QImage& image) {
  DocumentImages out;
  for (const QByteArray& bytes : encoded) {
    const ImageFileResult r = readImageData(bytes.constData(), size_t(bytes.size()));
    if (r.ok()) {
      out.images = {r.images.front()};
      return out;
    }
    // The first failure's sentence is kept: if three candidates fail, the user reads about the
    // first, the preferred one.
    if (out.reason.empty()) out.reason = r.error;
  }
  if (!image.isNull()) {
    if (auto rep = bitmapImageRep(image)) {
      out.images = {rep};
      out.reason.clear();
    }
  }
  return out;
}

bool isNativeDocumentFile(const QString& path) {
  if (DocumentTypes::typeForFile(path) != DocumentTypes::kTIFF) return false;
  QFile f(path);
  const QByteArray all = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  return isNativeTIFFData(bytesOf(all), size_t(all.size()));
}

// --- BackgroundReads -------------------------------------------------------------------------

struct BackgroundReads::Alive {
  std::mutex mutex;
  BackgroundReads* owner = nullptr;
};

BackgroundReads::BackgroundReads(QObject* context) : context_(context), alive_(std::make_shared<Alive>()) {
  alive_->owner = this;
}

BackgroundReads::~BackgroundReads() {
  // Waits for a worker that is just posting its result. Once owner is null, later workers find
  // nobody and drop theirs.
  std::lock_guard<std::mutex> hold(alive_->mutex);
  alive_->owner = nullptr;
}

void BackgroundReads::start(Work work) {
  const uint64_t generation = ++generation_;
  busy_ = true;
  // The worker holds its own share of Alive, so the mutex outlives this object when the work takes
  // longer.
  std::shared_ptr<Alive> alive = alive_;
  QThreadPool::globalInstance()->start([alive, generation, work = std::move(work)] {
    Step step = work ? work() : Step();
    std::lock_guard<std::mutex> hold(alive->mutex);
    BackgroundReads* owner = alive->owner;
    if (!owner) return;
    // Queued to the context, which owns this object: Qt drops the call if the context goes first.
    QMetaObject::invokeMethod(
        owner->context_, [owner, generation, step] { owner->deliver(generation, step); }, Qt::QueuedConnection);
  });
}

void BackgroundReads::cancel() {
  ++generation_;
  busy_ = false;
}

void BackgroundReads::deliver(uint64_t generation, const Step& step) {
  // Two quick starts get generations 1 and 2; when 1 arrives it differs from 2 and is dropped, and
  // busy_ stays true for 2.
  if (generation != generation_) return;
  // Cleared before the step runs, so that a step calling start() leaves busy_ true for the
  // follow-up work.
  busy_ = false;
  if (step) step();
}
