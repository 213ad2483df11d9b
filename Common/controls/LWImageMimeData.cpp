// What Copy and drag-out offer of a pane's image: the identity token, the export data and,
// standing in for a file promise, a file of the export written into a private folder.
#include "LWImageMimeData.h"

#include "LWDragTypes.h"
#include "LWImageEditorInterfaces.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtDebug>
#include <cstring>
#include <unistd.h>

QString LWNativeImageMimeType() { return mimeTypeForUTI(kLWNativeImageType); }
QString LWNativeImageProcessMimeType() { return LWNativeImageMimeType() + QStringLiteral("-process"); }

QByteArray LWImageToken(const BitmapImageRep& rep) {
  const uint64_t serial = rep.serial();
  return QByteArray(reinterpret_cast<const char*>(&serial), sizeof serial);
}

namespace {

QByteArray processToken() {
  const int64_t pid = int64_t(::getpid());
  return QByteArray(reinterpret_cast<const char*>(&pid), sizeof pid);
}

}  // namespace

bool LWMimeDataHoldsImage(const QMimeData& data, const BitmapImageRep& rep) {
  return data.data(LWNativeImageMimeType()) == LWImageToken(rep) &&
         data.data(LWNativeImageProcessMimeType()) == processToken();
}

QString LWPromisedFileName(const QString& displayName, const QString& extension) {
  // A display name is not a path: nothing of it may climb out of the folder.
  QString name = displayName;
  name.replace('/', '-');
  const QFileInfo info(name);
  QString base = info.suffix().isEmpty() ? name : info.completeBaseName();
  if (base.isEmpty() || base == "." || base == "..") base = QStringLiteral("Untitled");
  return extension.isEmpty() ? base : base + '.' + extension;
}

LWImageMimeData::LWImageMimeData(std::shared_ptr<const BitmapImageRep> image, const LWImageEditorDocument* document)
    : image_(std::move(image)), document_(document) {
  if (!document_) return;
  uti_ = document_->UTIForTag(document_->saveAsFileTypeTag());
  if (uti_.isEmpty()) uti_ = document_->UTIForTag(0);  // an unknown tag exports TIFF
  mime_ = mimeTypeForUTI(uti_);
  extension_ = document_->extensionForUTI(uti_);
  displayName_ = document_->displayName();
}

LWImageMimeData::~LWImageMimeData() = default;

QStringList LWImageMimeData::formats() const {
  QStringList list{LWNativeImageMimeType()};
  if (!mime_.isEmpty() && (document_ || !exportData_.isEmpty())) list << QStringLiteral("text/uri-list") << mime_;
  list << LWNativeImageProcessMimeType();
  return list;
}

bool LWImageMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

void LWImageMimeData::detachFromDocument(bool keepData) {
  if (keepData) exportData();
  document_ = nullptr;
  exportMade_ = true;
}

QByteArray LWImageMimeData::exportData() const {
  if (!exportMade_ && document_ && image_) {
    exportData_ = document_->dataOfType(uti_, image_);
    exportMade_ = true;
  }
  return exportData_;
}

namespace {

// One private folder per process, kept until exit: drop targets copy the file after the drop.
QString privateDragFolder() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tintamar-drag-XXXXXX"));
  return dir.isValid() ? dir.path() : QString();
}

}  // namespace

QVariant LWImageMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!image_) return {};
  if (mimeType == LWNativeImageMimeType()) return LWImageToken(*image_);
  if (mimeType == LWNativeImageProcessMimeType()) return processToken();
  if (mimeType == mime_) {
    const QByteArray data = exportData();
    return data.isEmpty() ? QVariant() : QVariant(data);
  }
  if (mimeType == QLatin1String("text/uri-list")) {
    if (writtenFile_.isEmpty()) {
      const QByteArray data = exportData();
      const QString folder = privateDragFolder();
      if (data.isEmpty() || folder.isEmpty()) return {};
      // Each drag gets a folder of its own, so the file keeps the document's name.
      QTemporaryDir sub(folder + QStringLiteral("/XXXXXX"));
      if (!sub.isValid()) return {};
      sub.setAutoRemove(false);
      const QString path = sub.path() + '/' + LWPromisedFileName(displayName_, extension_);
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qWarning("Couldn't write the dragged image to %s", qPrintable(path));
        return {};
      }
      writtenFile_ = path;
    }
    const QByteArray list = QUrl::fromLocalFile(writtenFile_).toEncoded() + "\r\n";
    if (type.id() == QMetaType::QVariantList || type.id() == QMetaType::QUrl)
      return QVariant(QList<QVariant>{QUrl::fromLocalFile(writtenFile_)});
    return list;
  }
  return {};
}
