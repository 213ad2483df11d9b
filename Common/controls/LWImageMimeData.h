// What Copy and drag-out offer of a pane's image: the identity token, the export data and,
// standing in for a file promise, a file of the export written into a private folder.
#pragma once

#include "BitmapImageRep.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <memory>

class LWImageEditorDocument;

// The MIME format of the 8-byte identity token, and of the process id beside it.
QString LWNativeImageMimeType();
QString LWNativeImageProcessMimeType();

// The token of a bitmap: its serial, 8 bytes in the host's order (serials are never reused).
QByteArray LWImageToken(const BitmapImageRep& rep);
// Whether the data carries this process's token of that bitmap.
bool LWMimeDataHoldsImage(const QMimeData& data, const BitmapImageRep& rep);

// "<display name without its extension>.<extension>": "Sunset (hue-shifted).png".
QString LWPromisedFileName(const QString& displayName, const QString& extension);

// A snapshot of one image and its document's export type, with the formats made on request:
// the token, "text/uri-list" (the export written to a file) and the export type's MIME format.
class LWImageMimeData : public QMimeData {
  Q_OBJECT
 public:
  // The export type, extension and name are fixed now. The document must outlive the data or
  // be let go with detachFromDocument() first.
  LWImageMimeData(std::shared_ptr<const BitmapImageRep> image, const LWImageEditorDocument* document);
  ~LWImageMimeData() override;

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;
  // Makes the export data now (when `keepData`) and no longer asks the document for anything.
  void detachFromDocument(bool keepData);
  // The file written for text/uri-list, once it has been asked for.
  QString writtenFile() const { return writtenFile_; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  QByteArray exportData() const;

  std::shared_ptr<const BitmapImageRep> image_;
  const LWImageEditorDocument* document_;
  QString uti_;
  QString mime_;
  QString extension_;
  QString displayName_;
  mutable QByteArray exportData_;
  mutable bool exportMade_ = false;
  mutable QString writtenFile_;
};
