// Writing and reading the native multi-page TIFF.
// A save is checked on disk before it replaces the file; a damaged mask page is left out on reading.
#include "NativeDocument.h"

#include "ImageEncoder.h"
#include "ParameterBlock.h"
#include "TIFFDirectories.h"

#include "AtomicFileWrite.h"

#include <QDateTime>
#include <QFile>
#include <mutex>
#include <utility>

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

bool usableMaskPage(const BitmapImageRep& mask, const BitmapImageRep& source) {
  return mask.bitsPerSample() == 8 && mask.samplesPerPixel() == 1 && !mask.hasAlpha() && !mask.isPlanar() &&
         mask.pixelsWide() == source.pixelsWide() && mask.pixelsHigh() == source.pixelsHigh();
}

}  // namespace

std::optional<std::vector<uint8_t>> multiPageTIFFRepresentationWithMetadata(const NativeDocumentPages& pages,
                                                                            std::string* error) {
  if (!pages.result || !pages.source) {
    fail(error, "There is no shifted image to save yet.");
    return std::nullopt;
  }
  std::vector<const BitmapImageRep*> list{pages.result.get(), pages.source.get()};
  if (pages.exMask) {
    list.push_back(pages.exMask.get());
    if (pages.inMask) list.push_back(pages.inMask.get());
  }
  ImageEncodeOptions o;
  o.type = ImageFileType::TIFF;
  o.lzw = true;
  o.attributes["Software"] = kNativeSoftware;
  o.attributes["Artist"] = pages.parameterBlock.toStdString();
  // ASCII digits whatever the locale.
  o.attributes["Exif:DateTimeDigitized"] =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
  std::vector<std::unique_lock<std::recursive_mutex>> holds;
  for (const BitmapImageRep* p : list) holds.emplace_back(p->mutex());
  return encodeTIFFPages(list, o, error);
}

std::optional<NativeDocumentSnapshot> snapshotNativeDocument(const NativeDocumentPages& pages, std::string* error,
                                                             NativeDocumentSnapshot::MakeResult makeResult) {
  if ((!pages.result && !makeResult) || !pages.source) {
    fail(error, "There is no shifted image to save yet.");
    return std::nullopt;
  }
  NativeDocumentSnapshot snapshot;
  snapshot.pages.result = pages.result;
  if (!pages.result) snapshot.makeResult = std::move(makeResult);
  snapshot.pages.source = pages.source;
  snapshot.pages.parameterBlock = pages.parameterBlock;
  for (auto [from, to] : {std::pair{&pages.exMask, &snapshot.pages.exMask}, std::pair{&pages.inMask, &snapshot.pages.inMask}}) {
    if (!*from) break;  // an inclusion mask goes only with an exclusion mask
    std::lock_guard<std::recursive_mutex> hold((*from)->mutex());
    *to = (*from)->copy();
    if (!*to) {
      fail(error, "There is not enough memory to save the document.");
      return std::nullopt;
    }
  }
  snapshot.pageCount = 2 + (snapshot.pages.exMask ? 1 : 0) + (snapshot.pages.inMask ? 1 : 0);
  snapshot.parameterBlock = pages.parameterBlock.toStdString();
  return snapshot;
}

std::optional<std::vector<uint8_t>> encodeNativeSnapshot(const NativeDocumentSnapshot& snapshot, std::string* error) {
  if (snapshot.pages.result || !snapshot.makeResult)
    return multiPageTIFFRepresentationWithMetadata(snapshot.pages, error);
  NativeDocumentPages pages = snapshot.pages;
  pages.result = snapshot.makeResult();
  return multiPageTIFFRepresentationWithMetadata(pages, error);
}

bool nativeDocumentFileIsWhole(const QString& path, size_t pageCount, const std::string& parameterBlock) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
  const TIFFDirectories d = readTIFFDirectories(bytes, size_t(data.size()));
  return d.valid && d.pageCount == pageCount && d.software == std::string(kNativeSoftware) &&
         d.artist == parameterBlock && isNativeTIFFData(bytes, size_t(data.size()));
}

bool writeNativeDocument(const std::string& path, const NativeDocumentPages& pages, std::string* error) {
  const std::optional<NativeDocumentSnapshot> snapshot = snapshotNativeDocument(pages, error);
  if (!snapshot) return false;
  auto bytes = encodeNativeSnapshot(*snapshot, error);
  if (!bytes) return false;
  AtomicWriteOptions options;
  options.verify = [pageCount = snapshot->pageCount, block = snapshot->parameterBlock](const std::string& temporary) {
    return nativeDocumentFileIsWhole(QFile::decodeName(QByteArray::fromStdString(temporary)), pageCount, block);
  };
  const AtomicWriteResult written = writeFileAtomically(path, bytes->data(), bytes->size(), options);
  if (!written.ok) return fail(error, written.error);
  return true;
}

bool isNativeTIFFData(const uint8_t* data, size_t size) {
  const TIFFDirectories d = readTIFFDirectories(data, size);
  return d.valid && d.pageCount >= 2 && d.software == std::string(kNativeSoftware) && d.artist &&
         beginsWithParameterBlockMarker(QString::fromLatin1(d.artist->data(), qsizetype(d.artist->size())));
}

NativeReadResult imageRepsWithTIFFData(const uint8_t* data, size_t size) {
  NativeReadResult r;
  const TIFFDirectories dirs = readTIFFDirectories(data, size);
  const bool native = isNativeTIFFData(data, size);
  if (!native) {
    ImageFileResult one = readImageData(data, size);
    r.code = one.code;
    r.error = one.error;
    if (one.ok()) r.imageReps.push_back(one.images.front());
    return r;
  }
  ImageFileReadOptions all;
  all.allPages = true;
  ImageFileResult pages = readImageData(data, size, all);
  // A damaged later page ends the list before it: read again with the chain cut short.
  for (size_t keep = dirs.pageCount - 1; !pages.ok() && keep >= 2; --keep) {
    const std::vector<uint8_t> shorter = tiffWithFirstPages(data, size, dirs, keep);
    if (shorter.empty()) break;
    pages = readImageData(shorter.data(), shorter.size(), all);
    if (pages.ok()) r.warnings << QStringLiteral("A mask page of the document could not be read and was left out.");
  }
  if (!pages.ok() || pages.images.size() < 2) {
    r.code = pages.code == ImageFileError::None ? ImageFileError::Corrupt : pages.code;
    r.error = pages.error.empty() ? "The document's original image could not be read." : pages.error;
    return r;
  }
  r.isNative = true;
  r.artistTag = QString::fromLatin1(dirs.artist->data(), qsizetype(dirs.artist->size()));
  const std::shared_ptr<BitmapImageRep>& source = pages.images[1];
  if (source->samplesPerPixel() < 3 || !source->colorSpace() || !source->colorSpace()->isRGB()) {
    r.isNative = false;
    r.code = ImageFileError::NotRGB;
    r.error = "The document's original image is not an RGB image.";
    return r;
  }
  r.imageReps.push_back(source);
  for (size_t i = 2; i < pages.images.size() && i < 4; ++i) {
    if (!usableMaskPage(*pages.images[i], *source)) {
      r.warnings << QStringLiteral("The document's painted masks do not fit its image and were left out.");
      break;
    }
    r.imageReps.push_back(pages.images[i]);
  }
  return r;
}
