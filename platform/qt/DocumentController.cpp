// Document bookkeeping: creation, opening one document per file, Open Recent and the review
// of changed documents before quitting.
#include "DocumentController.h"

#include "Document.h"
#include "DocumentTypes.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <utility>

namespace {
// Keeps the list of open documents and takes a file from its path to an adopted document. Both
// ways of opening first look for a document already holding the file, then check for a regular
// file, and read with undo registration off; the direct way adopts the document after a successful
// read, the background way before reading starts. The list holds guarded pointers, so a document
// deleted elsewhere turns null and is skipped. Closing everything asks about documents in turn and
// closes nothing unless the whole round passes. Recent files and the last save folder live in the
// user defaults, not in this object.
DocumentController* gShared = nullptr;
QString canonical(const QString& path) {
  const QFileInfo fi(path);
  const QString c = fi.canonicalFilePath();
  // canonicalFilePath() is empty for a file that does not exist, so the absolute path stands in.
  // For existing files, a symbolic link and its target compare equal.
  return c.isEmpty() ? fi.absoluteFilePath() : c;
}
}  // namespace

DocumentController::DocumentController(Factory factory, UserDefaults& defaults, QObject* parent)
    : QObject(parent), factory_(std::move(factory)), defaults_(defaults),
      prompter_(std::make_unique<DialogDocumentPrompter>()) {}

DocumentController::~DocumentController() {
  // Only the registered controller clears the pointer, so destroying another one leaves the shared
  // controller in place.
  if (gShared == this) gShared = nullptr;
}

DocumentController* DocumentController::shared() { return gShared; }
void DocumentController::setShared(DocumentController* controller) { gShared = controller; }

void DocumentController::setPrompter(std::unique_ptr<DocumentPrompter> prompter) {
  // A null prompter is ignored: prompter() dereferences the pointer without a check, so one must
  // be set at all times.
  if (prompter) prompter_ = std::move(prompter);
}

// Returns a separate list of raw pointers, so callers can close documents while looping over it
// even though forget() changes documents_. Entries whose document has been deleted are left out.
QList<Document*> DocumentController::documents() const {
  QList<Document*> out;
  for (const auto& d : documents_)
    if (d) out.push_back(d.data());
  return out;
}

Document* DocumentController::documentForPath(const QString& path) const {
  if (path.isEmpty()) return nullptr;
  const QString c = canonical(path);
  // Untitled documents are skipped because their empty path names no file. Both sides are made
  // canonical on each call, as a stored path may reach the file through a link.
  for (Document* d : documents())
    if (!d->filePath().isEmpty() && canonical(d->filePath()) == c) return d;
  return nullptr;
}

void DocumentController::adopt(Document* document) {
  // As the QObject parent, the controller deletes documents still open when it is destroyed
  // itself.
  document->setParent(this);
  documents_.push_back(document);
  emit documentAdded(document);
}

void DocumentController::forget(Document* document) {
  // Entries whose document is already gone are swept out in the same pass.
  const auto n = documents_.removeIf([document](const QPointer<Document>& d) { return !d || d == document; });
  if (n) emit documentRemoved(document);
}

QString DocumentController::nextUntitledName() {
  // The count only grows, so a number is not reused after its document closes: the first name is
  // "Untitled", the next "Untitled 2", then "Untitled 3".
  ++untitledCount_;
  return untitledCount_ == 1 ? tr("Untitled") : tr("Untitled %1").arg(untitledCount_);
}

Document* DocumentController::openUntitledDocument(bool display) {
  Document* d = factory_ ? factory_() : nullptr;
  if (!d) return nullptr;
  d->setUntitledName(nextUntitledName());
  d->setFileType(DocumentTypes::kNative);
  adopt(d);
  if (display) d->showWindows();
  return d;
}

namespace {
DocError notAFileError(const QFileInfo& fi) {
  // The recovery text tells two cases apart: something exists at the path but is not a regular
  // file, such as a folder, or nothing is there.
  return {QStringLiteral("com.larkworks.Tintamar.ErrorDomain"), 260,
          DocumentController::tr("The file “%1” could not be opened.").arg(fi.fileName()),
          fi.exists() ? DocumentController::tr("Only regular files can be opened.")
                      : DocumentController::tr("The file does not exist.")};
}
}  // namespace

Document* DocumentController::openDocument(const QString& path, bool display, DocError* error) {
  if (Document* open = documentForPath(path)) {
    if (display) open->showWindows();
    return open;
  }
  const QFileInfo fi(path);
  if (!fi.exists() || !fi.isFile()) {
    setDocError(error, notAFileError(fi));
    return nullptr;
  }
  Document* d = factory_ ? factory_() : nullptr;
  if (!d) return nullptr;
  const QString type = DocumentTypes::typeForFile(path);
  d->setFilePath(fi.absoluteFilePath());
  d->setFileType(type);
  // Filling the document from the file must not leave undo steps, or the user could undo the
  // opening itself. Registration is turned on again before the result is looked at, so both
  // outcomes restore it.
  d->undoManager()->disableUndoRegistration();
  DocError inner;
  const bool ok = d->readFromFile(fi.absoluteFilePath(), type, &inner);
  d->undoManager()->enableUndoRegistration();
  if (!ok) {
    // The document was not adopted yet, so no list or signal has mentioned it and it can be
    // deleted directly.
    delete d;
    if (inner.description.isEmpty()) inner.description = tr("The file “%1” could not be opened.").arg(fi.fileName());
    setDocError(error, inner);
    return nullptr;
  }
  d->updateChangeCount(Document::ChangeType::ChangeCleared);
  // Reading may have emptied the file path, which makes the document untitled; it then needs a
  // name from the same sequence as new documents.
  if (d->isUntitled()) d->setUntitledName(nextUntitledName());
  adopt(d);
  noteNewRecentDocumentPath(fi.absoluteFilePath());
  if (display) d->showWindows();
  return d;
}

void DocumentController::openDocumentInBackground(const QString& path, std::function<void(bool opened)> settled) {
  if (Document* open = documentForPath(path)) {
    open->showWindows();
    settled(true);
    return;
  }
  const QFileInfo fi(path);
  if (!fi.exists() || !fi.isFile()) {
    prompter_->showError(nullptr, notAFileError(fi));
    settled(false);
    return;
  }
  Document* d = factory_ ? factory_() : nullptr;
  if (!d) {
    settled(false);
    return;
  }
  const QString type = DocumentTypes::typeForFile(path);
  d->setFilePath(fi.absoluteFilePath());
  d->setFileType(type);
  d->undoManager()->disableUndoRegistration();
  // Adopted while it reads: opening the same file again finds it, and its window can be closed.
  adopt(d);
  // A file that looks readable gets its window at once; any other shows a window only once it
  // has been read, so a bad file brings its message without an empty window flashing first.
  const bool shownAtOnce = d->fileLooksReadable(fi.absoluteFilePath(), type);
  if (shownAtOnce) d->showWindows();
  // Settled exactly once: by the reading, or by the document going before it is read.
  auto done = std::make_shared<std::function<void(bool)>>(std::move(settled));
  // Emptying the shared function before calling it makes a second call do nothing, even one made
  // from inside the first.
  auto settle = [done](bool opened) {
    if (auto f = std::exchange(*done, nullptr)) f(opened);
  };
  // Connected before reading starts, since the reading may finish, and call back, before
  // readFromFileInBackground() returns.
  const QMetaObject::Connection gone = connect(d, &QObject::destroyed, this, [settle] { settle(false); });
  QPointer<Document> doc(d);
  d->readFromFileInBackground(fi.absoluteFilePath(), type,
                              [this, doc, fi, gone, settle, shownAtOnce](bool ok, DocError inner) {
    disconnect(gone);
    // The guarded pointer is null if the document was deleted meanwhile; nothing on it may be
    // touched then.
    if (!doc) return settle(false);
    doc->undoManager()->enableUndoRegistration();
    if (!ok) {
      // Unlike in openDocument(), the document is already adopted and may have a window, so it
      // goes through close(), which takes it off the list and deletes it later.
      doc->close();
      if (inner.description.isEmpty()) inner.description = tr("The file “%1” could not be opened.").arg(fi.fileName());
      prompter_->showError(nullptr, inner);
      return settle(false);
    }
    doc->updateChangeCount(Document::ChangeType::ChangeCleared);
    if (doc->isUntitled()) doc->setUntitledName(nextUntitledName());
    noteNewRecentDocumentPath(fi.absoluteFilePath());
    if (!shownAtOnce) doc->showWindows();
    settle(true);
  });
}

void DocumentController::openDocuments(const QStringList& paths, std::function<void(int opened)> finished) {
  struct Batch {
    int left = 0;
    int opened = 0;
    std::function<void(int)> finished;
  };
  auto batch = std::make_shared<Batch>();
  // With two files the count starts at 3. If both settle inside the loop it stands at 1, and the
  // closing settle(false) brings it to 0 and reports. With no files that last call alone reports 0
  // opened.
  batch->left = int(paths.size()) + 1;  // one for this call, so no file settles the batch early
  batch->finished = std::move(finished);
  auto settle = [batch](bool opened) {
    if (opened) ++batch->opened;
    if (--batch->left == 0 && batch->finished) batch->finished(batch->opened);
  };
  for (const QString& p : paths) openDocumentInBackground(p, settle);
  settle(false);
}

void DocumentController::openDocumentsWithDialog(QWidget* parent) {
  QString start = lastSaveFolder();
  if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  openDocuments(prompter_->chooseFilesToOpen(parent, start));
}

QStringList DocumentController::recentDocumentPaths() const {
  QStringList out;
  // Missing files are only filtered from the answer; the stored list keeps them, so a file that
  // comes back is offered again.
  for (const QString& p : defaults_.stringArrayForKey(kRecentKey))
    if (QFileInfo(p).isFile()) out.push_back(p);
  return out;
}

void DocumentController::noteNewRecentDocumentPath(const QString& path) {
  const QString c = canonical(path);
  QStringList list = defaults_.stringArrayForKey(kRecentKey);
  // Removing the path before prepending it moves a known file to the front instead of listing it
  // twice. With ten stored, a new file makes eleven and the oldest drops off.
  list.removeIf([&](const QString& p) { return canonical(p) == c; });
  list.prepend(c);
  while (list.size() > kMaxRecentDocuments) list.removeLast();
  defaults_.setObject(list, kRecentKey);
  emit recentDocumentsChanged();
}

void DocumentController::clearRecentDocuments() {
  defaults_.removeObject(kRecentKey);
  emit recentDocumentsChanged();
}

void DocumentController::fillRecentDocumentsMenu(QMenu* menu) {
  menu->clear();
  const QStringList paths = recentDocumentPaths();
  for (const QString& p : paths) {
    QAction* a = menu->addAction(QFileInfo(p).fileName());
    a->setToolTip(p);
    a->setData(p);
    connect(a, &QAction::triggered, this, [this, p] { openDocuments({p}); });
  }
  menu->addSeparator();
  QAction* clear = menu->addAction(tr("Clear Menu"));
  clear->setEnabled(!paths.isEmpty());
  connect(clear, &QAction::triggered, this, &DocumentController::clearRecentDocuments);
}

QString DocumentController::lastSaveFolder() const {
  const QString f = defaults_.stringForKey(kLastFolderKey);
  // A remembered folder that has since been removed counts as none, so callers fall back to their
  // own default.
  return !f.isEmpty() && QFileInfo(f).isDir() ? f : QString();
}

void DocumentController::setLastSaveFolder(const QString& folder) { defaults_.setObject(folder, kLastFolderKey); }

bool DocumentController::reviewUnsavedDocuments() {
  for (Document* d : documents()) {
    if (!d->isDocumentEdited()) continue;
    d->showWindows();
    // Asking happens before anything closes, so a Cancel at the third document leaves the first
    // two open, though any saves they made stand.
    if (!d->canClose()) return false;
  }
  return true;
}

bool DocumentController::closeAllDocuments() {
  if (!reviewUnsavedDocuments()) return false;
  for (Document* d : documents()) d->close();
  return true;
}

// The state of one closing round, shared by the callbacks that carry it from document to document.
// The pointers are guarded because the event loop runs between questions and documents can vanish.
struct DocumentController::Review {
  QList<QPointer<Document>> left;
  std::function<void(bool)> finished;
  QMetaObject::Connection gone;  // the document being decided about going first
};

void DocumentController::closeAllDocumentsAsync(std::function<void(bool closed)> finished) {
  // The flag stays set until endReview(), so two rounds cannot ask about the same documents at
  // once.
  if (std::exchange(reviewing_, true)) return;
  auto review = std::make_shared<Review>();
  for (Document* d : documents()) review->left.push_back(d);
  review->finished = std::move(finished);
  reviewNext(review);
}

void DocumentController::reviewNext(const std::shared_ptr<Review>& review) {
  // Drops the watch on the document just decided, so its later deletion cannot advance the round
  // again.
  disconnect(review->gone);
  while (!review->left.isEmpty()) {
    const QPointer<Document> d = review->left.takeFirst();
    if (!d) continue;
    if (d->isDocumentEdited()) d->showWindows();
    auto settled = std::make_shared<bool>(false);
    auto next = [this, review, settled](bool mayClose) {
      // The answer and the document's deletion both lead here; whichever comes first decides and
      // the other is ignored.
      if (std::exchange(*settled, true)) return;
      if (mayClose) reviewNext(review);
      else endReview(review, false);
    };
    // Must be stored before canCloseAsync(), which may answer at once and re-enter reviewNext(),
    // where this connection is dropped.
    review->gone = connect(d, &QObject::destroyed, this, [next] { next(true); });
    d->canCloseAsync(next);
    return;
  }
  for (Document* d : documents()) d->close();
  endReview(review, true);
}

void DocumentController::endReview(const std::shared_ptr<Review>& review, bool closed) {
  disconnect(review->gone);
  // Reset before finished runs, so that the callback can start a new round. The callback is also
  // moved out first, so it runs once.
  reviewing_ = false;
  if (auto finished = std::exchange(review->finished, nullptr)) finished(closed);
}
