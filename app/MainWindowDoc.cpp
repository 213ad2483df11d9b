// The image document: reading through the image reader (native files through their own reader),
// undoable replacement, native save and exports, and the drop and paste decisions.
#include "MainWindowDoc.h"

#include "BitmapImageRep+Utilities.h"
#include "DocumentController.h"
#include "DocumentTypes.h"
#include "ExportTypes.h"
#include "Image+BitmapImageRep.h"
#include "ImageEncoder.h"
#include "ImageFile.h"
#include "ImageFileHeader.h"
#include "LWImageMimeData.h"
#include "MainWindowDocReading.h"
#include "MainWindowWC.h"
#include "NativeDocument.h"
#include "Pasteboard+LWExtras.h"
#include "ShiftedFileName.h"
#include "TintamarVC.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSize>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The drag token of a result: 8 bytes naming the bitmap, with the process that made it.
QString nativeImageMime() { return LWNativeImageMimeType(); }
// takeData() collects the encodings in this order and hands them to the reader in the same order.
const char* const kImageMimes[] = {"image/tiff", "image/png", "image/jpeg", "image/jp2", "image/bmp", "image/gif"};

// A null image counts as not RGB.
bool isRGBImage(const std::shared_ptr<BitmapImageRep>& rep) { return rep && isRGB(*rep); }


// Gives the token only when it can name a bitmap of this process. Tokens of two processes may
// coincide, so one that comes with another process's id is refused.
std::optional<uint64_t> tokenOf(const QMimeData* data) {
  if (!data || !data->hasFormat(nativeImageMime())) return std::nullopt;
  // Another running copy of the program names its own bitmaps.
  const QByteArray pid = data->data(LWNativeImageProcessMimeType());
  const int64_t self = int64_t(QCoreApplication::applicationPid());
  if (pid.size() == sizeof self && std::memcmp(pid.constData(), &self, sizeof self) != 0) return std::nullopt;
  const QByteArray b = data->data(nativeImageMime());
  if (b.size() < 8) return std::nullopt;
  uint64_t token = 0;
  // Copied byte by byte because the array promises no alignment for a 64-bit read; a token of zero
  // counts as none.
  std::memcpy(&token, b.constData(), 8);
  if (token == 0) return std::nullopt;
  return token;
}

// Only files whose contents are images: a copied text file neither enables Paste nor is tried.
QStringList localImageFiles(const QMimeData* data) {
  QStringList out;
  if (!data) return out;
  for (const QUrl& u : readURLs(*data, classReadingOptionsForImageFileURLs())) out << u.toLocalFile();
  return out;
}

}  // namespace

DocError MainWindowDoc::rgbFileError() {
  return {kErrorDomain, 256, tr("The image file could not be opened. Tintamar only supports RGB images at this time."),
          tr("Please convert the image to RGB or choose a different image.")};
}
DocError MainWindowDoc::rgbImageError() {
  return {kErrorDomain, 256, tr("The image cannot be used. Tintamar only supports RGB images at this time."),
          tr("Please convert the image to RGB or choose a different image.")};
}
DocError MainWindowDoc::formatError() {
  return {kErrorDomain, 512, tr("The image cannot be saved in the specified format."),
          tr("Please save the image in a different format.")};
}

// A document is native from the start, whatever it is later read from; the type of the file the
// images came from is kept apart in imageFileType_.
MainWindowDoc::MainWindowDoc(QObject* parent) : Document(parent), reads_(this) { setFileType(DocumentTypes::kNative); }

MainWindowDoc::~MainWindowDoc() {
  // Deleted in the destructor's body, while this class's members still exist for the controller to
  // use. The pointer is null if the controller has gone already.
  if (windowController_) delete windowController_.data();
}

// --- Reading ---------------------------------------------------------------------------------

bool MainWindowDoc::applyImages(const DocumentImages& read, const QString& path, DocError* error) {
  if (read.images.empty() || !read.images.front()) {
    std::fprintf(stderr, "Couldn't get bitmap image from image data\n");
    const QString name = path.isEmpty() ? tr("The image") : QFileInfo(path).fileName();
    setDocError(error, {kErrorDomain, 259, tr("“%1” could not be opened as an image.").arg(name),
                        QString::fromStdString(read.reason)});
    return false;
  }
  if (!isRGBImage(read.images.front())) {
    setDocError(error, rgbFileError());
    return false;
  }
  // Only a reading that succeeds replaces anything: a failed revert leaves the document as it was.
  artistTag_ = read.isNative ? read.artistTag : QString();
  // Must be set before setImageReps(), which leads to propagateImageReps(), where the flag is used
  // up. Set afterwards, the stored settings would wait for the next change of images.
  blockPending_ = read.isNative && !artistTag_.isEmpty();
  setImageReps(read.images);
  return true;
}

// The path and type change only once the images are accepted, so a failed reading keeps the old
// ones. What the reader found decides whether the file is native, not its extension.
bool MainWindowDoc::applyFile(const DocumentImages& read, const QString& path, DocError* error) {
  if (!applyImages(read, path, error)) return false;
  imageFilePath_ = QFileInfo(path).absoluteFilePath();
  imageFileType_ = read.isNative ? DocumentTypes::kNative : DocumentTypes::typeForFile(path);
  synchronizeFileURLAndFileType();
  return true;
}

bool MainWindowDoc::readFromData(const QByteArray& data, const QString&, DocError* error) {
  // A background reading still under way would otherwise finish later and replace what is read
  // here.
  reads_.cancel();
  return applyImages(readDocumentImagesFromData(data), QString(), error);
}

bool MainWindowDoc::readFromFile(const QString& path, const QString&, DocError* error) {
  reads_.cancel();
  return applyFile(readDocumentImagesFromFile(path), path, error);
}

// Works in two stages. The first lambda only reads the file and touches no member; the one it
// returns changes the document, ends the wait and reports the outcome.
void MainWindowDoc::readFromFileInBackground(const QString& path, const QString&, ReadFinished finished) {
  openingFile_ = true;
  if (windowController_) windowController_->startProgressIndicator();
  reads_.start([this, path, finished] {
    const DocumentImages read = readDocumentImagesFromFile(path);
    return [this, path, finished, read] {
      // Cleared before anyone is told, so that listeners already find the document open to drops
      // and pastes.
      openingFile_ = false;
      DocError error;
      // Opening a file is no edit: with registration off, replaceImageReps() records no undo step.
      undoManager()->disableUndoRegistration();
      const bool ok = applyFile(read, path, &error);
      undoManager()->enableUndoRegistration();
      // A shown image starts its own spinning; a failure leaves nothing to wait for.
      if (!ok && windowController_) windowController_->stopProgressIndicator();
      // Sent after a failure as well, and only once undo registration is back on.
      emit readingFinished();
      if (finished) finished(ok, error);
    };
  });
}

bool MainWindowDoc::fileLooksReadable(const QString& path, const QString&) const {
  return imageHeaderLooksUsable(QFile::encodeName(path).toStdString());
}

bool MainWindowDoc::isReading() const { return reads_.busy(); }

void MainWindowDoc::synchronizeFileURLAndFileType() {
  // Only a native file becomes the document's own path. Images from a JPEG leave the path empty,
  // so saving the document does not aim at the JPEG; displayName() still derives a name from it.
  setFilePath(imageFileType_ == DocumentTypes::kNative ? imageFilePath_ : QString());
  setFileType(DocumentTypes::kNative);
  emit displayNameChanged();
}

bool MainWindowDoc::isTintamarTIFF() const {
  // The second test covers an untitled document whose images brought settings along, for instance
  // when read from data without a path.
  return (!isUntitled() && fileType() == DocumentTypes::kNative) || !artistTag_.isEmpty();
}

QString MainWindowDoc::displayName() const {
  // An untitled document that came from an image file borrows that file's name with the native
  // type's first extension.
  if (isUntitled() && !imageFilePath_.isEmpty())
    return shiftedFileNameForPath(imageFilePath_, DocumentTypes::extensionsForType(DocumentTypes::kNative).value(0));
  return Document::displayName();
}

// --- Images ----------------------------------------------------------------------------------

MainWindowDoc::ImageList MainWindowDoc::currentImageReps() const {
  TintamarVC* vc = windowController_ ? windowController_->tintamarVC() : nullptr;
  if (!vc || !vc->sourceRep()) return imageReps_;
  ImageList list{vc->sourceRep()};
  if (vc->exMaskRep()) {
    list.push_back(vc->exMaskRep());
    if (vc->inMaskRep()) list.push_back(vc->inMaskRep());
  }
  return list;
}

// Both setImageReps() overloads end here. withFile tells whether the file's path and type change
// along with the images; if not, undo and redo leave them alone too.
void MainWindowDoc::replaceImageReps(const ImageList& reps, const QString& name, bool withFile, const QString& file,
                                     const QString& type) {
  // The undo step brings back what the window holds now, its painted mask included.
  const ImageList before = currentImageReps();
  const QString oldFile = imageFilePath_, oldType = imageFileType_;
  // The first images of an empty document record no step, as there is nothing to go back to.
  if (!before.empty() && undoManager()->isUndoRegistrationEnabled()) {
    // The undo steps hold a guarded pointer, so one that runs after the document has gone does
    // nothing.
    QPointer<MainWindowDoc> self(this);
    undoManager()->registerUndo(
        this, QString(),
        [self, before, withFile, oldFile, oldType] {
          if (!self) return;
          if (withFile) self->setImageReps(before, oldFile, oldType);
          else self->setImageReps(before);
        },
        [self, reps, withFile, file, type] {
          if (!self) return;
          if (withFile) self->setImageReps(reps, file, type);
          else self->setImageReps(reps);
        });
    undoManager()->setActionName(name);
  }
  // Images, path and type are all in place before the signal goes out and the view is told, so no
  // listener sees new images under an old name.
  imageReps_ = reps;
  if (withFile) {
    imageFilePath_ = file;
    imageFileType_ = type;
    synchronizeFileURLAndFileType();
  }
  emit imageRepsChanged();
  propagateImageReps();
}

void MainWindowDoc::setImageReps(const ImageList& reps) {
  replaceImageReps(reps, tr("Load Image"), false, QString(), QString());
}

void MainWindowDoc::setImageReps(const ImageList& reps, const QString& imageFile, const QString& imageType) {
  const auto first = [](const ImageList& l) { return l.empty() ? nullptr : l.front(); };
  // Compares only the source, and by identity: the same source with other masks changes nothing
  // here. The overload without a file has no such test. Two empty lists also count as equal.
  if (first(reps) == first(currentImageReps())) return;
  replaceImageReps(reps, imageFile.isEmpty() ? tr("Load Image") : tr("Load Image File"), true, imageFile, imageType);
}

// Runs after each replacement and again when the window reports itself loaded. Until there is a
// view, the images wait in imageReps_ and the settings behind blockPending_.
void MainWindowDoc::propagateImageReps() {
  if (!windowController_) return;
  TintamarVC* vc = windowController_->tintamarVC();
  if (!vc) return;
  // The images go first and the stored settings are applied on top of them.
  vc->setImageReps(imageReps_);
  if (blockPending_) {
    // Cleared before the attempt, so the settings are tried once, even if they cannot be read.
    blockPending_ = false;
    QString problem;
    // Settings that arrive with a file are not an edit by the user and must not become an undo
    // step.
    undoManager()->disableUndoRegistration();
    const bool ok = vc->setHueShiftParametersFromHexEncodedString(artistTag_, &problem);
    undoManager()->enableUndoRegistration();
    if (!ok) emit settingsNotRead(tr("The settings stored in “%1” could not be read; the images are open with the "
                                     "current settings.").arg(displayName()) + (problem.isEmpty() ? "" : "\n" + problem));
  }
}

// --- Windows ---------------------------------------------------------------------------------

void MainWindowDoc::makeWindowControllers() {
  if (windowController_) return;
  windowController_ = new MainWindowWC(this);
}

void MainWindowDoc::showWindows() {
  // Noted before the window is made: an existing window had its indicator started by
  // readFromFileInBackground(), and only a new one needs it started here.
  const bool made = windowController_;
  makeWindowControllers();
  // A window made while its file is read spins until the images arrive.
  if (!made && openingFile_) windowController_->startProgressIndicator();
  windowController_->showWindow();
}

QWidget* MainWindowDoc::windowForSheet() const {
  return windowController_ ? static_cast<QWidget*>(windowController_->window()) : nullptr;
}

// Stores the pointer itself, because propagateImageReps() does nothing without it and
// makeWindowControllers() may not have assigned it yet.
void MainWindowDoc::windowControllerDidLoadNib(MainWindowWC* controller) {
  windowController_ = controller;
  propagateImageReps();
}

void MainWindowDoc::noteResultShown() {
  // An untitled document becomes changed as soon as it shows a result. The edited test keeps later
  // results from adding further changes.
  if (isUntitled() && !imageReps_.empty() && !isDocumentEdited()) updateChangeCount(ChangeType::ChangeDone);
}

// --- Saving and exporting --------------------------------------------------------------------

QStringList MainWindowDoc::writableTypes() const { return {DocumentTypes::kNative}; }

QStringList MainWindowDoc::exportTypes() const {
  return {DocumentTypes::kTIFF, DocumentTypes::kPNG, DocumentTypes::kJPEG, DocumentTypes::kJPEG2000};
}

// Gathers here whatever depends on the view, and leaves the encoding and the check of the written
// file to two closures that can run later without it.
std::optional<Document::SavePlan> MainWindowDoc::planSave(const QString& type, DocError* error) {
  TintamarVC* vc = windowController_ ? windowController_->tintamarVC() : nullptr;
  if (!vc) return std::nullopt;
  // The result is made on the worker when the pane shows anything but it: no shift runs here.
  auto shifted = vc->shiftedImageJob();
  const std::shared_ptr<BitmapImageRep> source = vc->sourceRep();
  if (!shifted || !source) {
    setDocError(error, formatError());
    return std::nullopt;
  }
  // Puts the encoder's reason ahead of the general advice. It captures nothing, so the closures
  // below can keep copies after this method has returned.
  const auto failed = [](DocError* e, const std::string& reason) {
    DocError f = formatError();
    if (!reason.empty()) f.recovery = QString::fromStdString(reason) + "\n" + f.recovery;
    setDocError(e, f);
  };
  std::string reason;
  SavePlan plan;
  // The masks are copied now, as the brush paints them in place; a result and a source are never
  // written once made, so the worker may read them as they are.
  if (DocumentTypes::conformsTo(type, DocumentTypes::kNative)) {
    // The job is given away here. Both ways out of this branch return, so the export code below
    // never meets the emptied one.
    std::optional<NativeDocumentSnapshot> snapshot =
        snapshotNativeDocument(vc->nativeDocumentPagesWithoutResult(), &reason, std::move(shifted));
    if (!snapshot) {
      failed(error, reason);
      return std::nullopt;
    }
    // Copied before the snapshot moves into the encode closure; the verify closure needs both to
    // compare the written file with what was meant to be saved.
    const size_t pageCount = snapshot->pageCount;
    const std::string block = snapshot->parameterBlock;
    plan.encode = [snapshot = std::move(*snapshot), failed](DocError* e) -> std::optional<SaveBytes> {
      std::string why;
      if (auto bytes = encodeNativeSnapshot(snapshot, &why)) return bytes;
      failed(e, why);
      return std::nullopt;
    };
    plan.verify = [pageCount, block](const QString& path) { return nativeDocumentFileIsWhole(path, pageCount, block); };
    return plan;
  }
  const std::optional<ImageEncodeOptions> options = encodeOptionsForUTI(type);
  if (!options) {
    failed(error, reason);
    return std::nullopt;
  }
  // The closure holds its own copies of the job and the options, so later changes in the window do
  // not alter them.
  plan.encode = [shifted, options = *options, failed](DocError* e) -> std::optional<SaveBytes> {
    std::string why;
    const std::shared_ptr<BitmapImageRep> image = shifted();
    if (!image) {
      failed(e, why);
      return std::nullopt;
    }
    // Held until the bytes are made, so that code taking the same mutex cannot change the bitmap
    // halfway through the encoding.
    std::lock_guard<std::recursive_mutex> hold(image->mutex());
    if (auto bytes = encodeImage(*image, options, &why)) return bytes;
    failed(e, why);
    return std::nullopt;
  };
  // The source's size is noted now and the file must read back with the same number of pixels; a
  // source replaced during the save does not disturb the check.
  plan.verify = [type, size = QSize(int(source->pixelsWide()), int(source->pixelsHigh()))](const QString& path) {
    return verifyWrittenFile(path, type, size);
  };
  return plan;
}

// Runs the same plan as a save, but at once and on the calling thread. No file is written, so the
// plan's verify step is not used.
std::optional<QByteArray> MainWindowDoc::dataForUTI(const QString& type, DocError* error) {
  std::optional<SavePlan> plan = planSave(type, error);
  if (!plan) return std::nullopt;
  std::optional<SaveBytes> bytes = plan->encode(error);
  if (!bytes) return std::nullopt;
  // This constructor copies the bytes, which is needed because the vector ends with this call.
  return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

std::optional<QByteArray> MainWindowDoc::dataOfType(const QString& type, DocError* error) {
  if (!windowController_) return std::nullopt;
  return dataForUTI(type, error);
}

// A native file is tested for its format only. Any other is decoded in full and its first image
// measured; an empty expectedSize accepts whatever size was read.
bool MainWindowDoc::verifyWrittenFile(const QString& path, const QString& type, QSize expectedSize) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  if (DocumentTypes::conformsTo(type, DocumentTypes::kNative))
    return isNativeTIFFData(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  const ImageFileResult r = readImageData(bytes.constData(), size_t(bytes.size()));
  return r.ok() && (expectedSize.isEmpty() || (r.images.front()->pixelsWide() == expectedSize.width() &&
                                               r.images.front()->pixelsHigh() == expectedSize.height()));
}

// --- Drops, Copy, Paste ----------------------------------------------------------------------

bool MainWindowDoc::hasSource() const { return !currentImageReps().empty(); }

bool MainWindowDoc::canTakeData(const QMimeData* data) const {
  // The window's own file is still being read: nothing may replace it meanwhile.
  if (!data || openingFile_) return false;
  // The loop below is for data that offers only encoded bytes, with neither a local file nor a
  // ready image.
  if (!localImageFiles(data).isEmpty() || data->hasImage()) return true;
  for (const char* m : kImageMimes)
    if (data->hasFormat(m)) return true;
  return false;
}

MainWindowDoc::DropAnswer MainWindowDoc::ask() {
  // A question_ that has been set answers in place of the message box.
  if (question_) return question_(*this);
  QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(),
                  tr("The current document already contains a source image. Would you like to open the image in a "
                     "new window or replace the current image?"),
                  QMessageBox::NoButton, windowForSheet());
  box.setInformativeText(tr("Replacing the current image will leave all the control settings as they are."));
  QPushButton* open = box.addButton(tr("Open in new window"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  QPushButton* replace = box.addButton(tr("Replace image"), QMessageBox::DestructiveRole);
  // Return opens a new window and so leaves the current image alone.
  box.setDefaultButton(open);
  // Escape or closing the box counts as this button and ends in the Cancel answer below.
  box.setEscapeButton(cancel);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
  if (box.clickedButton() == replace) return DropAnswer::Replace;
  if (box.clickedButton() == open) return DropAnswer::OpenInNewWindow;
  return DropAnswer::Cancel;
}

void MainWindowDoc::alert(const DocError& e) {
  if (alert_) {
    alert_(*this, e);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), e.description, QMessageBox::Ok,
                  windowForSheet());
  box.setInformativeText(e.recovery);
  box.setWindowModality(Qt::WindowModal);
  box.exec();
}

void MainWindowDoc::alertRGB() { alert(rgbImageError()); }

// An empty name stands for bytes that came without a file.
void MainWindowDoc::alertUnreadable(const QString& name, const std::string& reason) {
  const DocError e{kErrorDomain, 259,
                   name.isEmpty() ? tr("The pasted image could not be read.")
                                  : tr("“%1” could not be opened as an image.").arg(name),
                   QString::fromStdString(reason)};
  alert(e);
}

// Tries the data in a fixed order: a local file, then this window's own result, then encoded bytes
// or a ready image. A file or bytes go through a background reading; the window's own result is
// taken at once.
void MainWindowDoc::takeData(const QMimeData* data) {
  if (!data || openingFile_) return;
  const std::optional<uint64_t> token = tokenOf(data);

  // A drag with a token comes from a result of this process. Any file it also offers is passed
  // over, so that the token can be compared with the result on show.
  if (!token) {
    const QStringList files = localImageFiles(data);
    if (!files.isEmpty()) {
      // Only the first of several files is taken.
      takeFile(files.front());
      return;
    }
  }

  // The bytes are copied out now: the drop's or clipboard's data does not outlive this call.
  std::vector<QByteArray> encoded;
  for (const char* m : kImageMimes)
    if (data->hasFormat(m)) encoded.push_back(data->data(m));
  const QImage image = data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
  if (encoded.empty() && image.isNull()) return;

  if (token && hasSource()) {
    const auto shown = windowController_ ? windowController_->outputImageRep() : nullptr;
    // A token matching no result on show, such as that of an earlier result or another window,
    // falls through and is decoded like any other image.
    if (shown && *token == shown->serial()) {
      // The window's own result dropped back: it becomes the source, the masks stay.
      reads_.cancel();
      ImageList list{shown};
      const ImageList now = currentImageReps();
      // Starts at 1 because entry 0 is the source being replaced: source and mask become result
      // and mask.
      for (size_t i = 1; i < now.size(); ++i) list.push_back(now[i]);
      setImageReps(list);
      return;
    }
  }
  reads_.start([this, encoded, image] {
    const DocumentImages read = readPastedImage(encoded, image);
    return [this, read] {
      takeImage(read);
      emit readingFinished();
    };
  });
}

// The image is checked before anything is asked, so the user never chooses what to do with one
// that cannot be used.
void MainWindowDoc::takeImage(const DocumentImages& read) {
  const std::shared_ptr<BitmapImageRep> image = read.images.empty() ? nullptr : read.images.front();
  if (!image) {
    alertUnreadable(QString(), read.reason);
    return;
  }
  if (!isRGBImage(image)) {
    alertRGB();
    return;
  }
  if (hasSource()) {
    const DropAnswer a = ask();
    if (a == DropAnswer::Cancel) return;
    if (a == DropAnswer::OpenInNewWindow) {
      if (DocumentController* dc = controller()) {
        // The new document gets the image without a file path or type, and so stays untitled.
        if (auto* d = qobject_cast<MainWindowDoc*>(dc->openUntitledDocument(true))) d->setImageReps({image});
      }
      return;
    }
  }
  // The empty path also clears the document's own path, so a later save does not aim at the file
  // of the replaced image. The list holds the new image alone, without masks.
  setImageReps({image}, QString(), DocumentTypes::kTIFF);
}

// Goes in stages: find out whether the file is native, ask if a source is already there, and
// decode only when the answer is to replace. Each way through sends readingFinished() once, the
// last one from the nested reading.
void MainWindowDoc::takeFile(const QString& file) {
  // A native file is read whole, as Open reads it, and becomes its own document.
  reads_.start([this, file] {
    const bool native = isNativeDocumentFile(file);
    return [this, file, native] {
      DocumentController* dc = controller();
      if (native) {
        if (dc) dc->openDocuments({file});
        emit readingFinished();
        return;
      }
      if (hasSource()) {
        const DropAnswer a = ask();
        if (a == DropAnswer::OpenInNewWindow && dc) dc->openDocuments({file});
        // Opening elsewhere and Cancel both end here and leave this document as it is.
        if (a != DropAnswer::Replace) {
          emit readingFinished();
          return;
        }
      }
      reads_.start([this, file] {
        const ImageFileResult r = readImageFile(QFile::encodeName(file).toStdString());
        return [this, file, r] {
          if (!r.ok()) {
            alertUnreadable(QFileInfo(file).fileName(), r.error);
          } else if (!isRGBImage(r.images.front())) {
            alertRGB();
          } else {
            // Only the first image of the file is used, so the old masks go with the old source.
            setImageReps({r.images.front()}, QFileInfo(file).absoluteFilePath(), DocumentTypes::typeForFile(file));
          }
          emit readingFinished();
        };
      });
    };
  });
}

bool MainWindowDoc::canCopy() const { return windowController_ && windowController_->outputImageRep(); }

void MainWindowDoc::copy() {
  if (!windowController_) return;
  windowController_->copyResultToClipboard();
}

// Paste and drop share canTakeData() and takeData(): they accept the same data, and both are
// refused while the window's file is still being read.
bool MainWindowDoc::canPaste() const { return canTakeData(QApplication::clipboard()->mimeData()); }

void MainWindowDoc::paste() { takeData(QApplication::clipboard()->mimeData()); }
