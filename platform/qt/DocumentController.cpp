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

namespace {
DocumentController* gShared = nullptr;
QString canonical(const QString& path) {
  const QFileInfo fi(path);
  const QString c = fi.canonicalFilePath();
  return c.isEmpty() ? fi.absoluteFilePath() : c;
}
}  // namespace

DocumentController::DocumentController(Factory factory, UserDefaults& defaults, QObject* parent)
    : QObject(parent), factory_(std::move(factory)), defaults_(defaults),
      prompter_(std::make_unique<DialogDocumentPrompter>()) {}

DocumentController::~DocumentController() {
  if (gShared == this) gShared = nullptr;
}

DocumentController* DocumentController::shared() { return gShared; }
void DocumentController::setShared(DocumentController* controller) { gShared = controller; }

void DocumentController::setPrompter(std::unique_ptr<DocumentPrompter> prompter) {
  if (prompter) prompter_ = std::move(prompter);
}

QList<Document*> DocumentController::documents() const {
  QList<Document*> out;
  for (const auto& d : documents_)
    if (d) out.push_back(d.data());
  return out;
}

Document* DocumentController::documentForPath(const QString& path) const {
  if (path.isEmpty()) return nullptr;
  const QString c = canonical(path);
  for (Document* d : documents())
    if (!d->filePath().isEmpty() && canonical(d->filePath()) == c) return d;
  return nullptr;
}

void DocumentController::adopt(Document* document) {
  document->setParent(this);
  documents_.push_back(document);
  emit documentAdded(document);
}

void DocumentController::forget(Document* document) {
  const auto n = documents_.removeIf([document](const QPointer<Document>& d) { return !d || d == document; });
  if (n) emit documentRemoved(document);
}

QString DocumentController::nextUntitledName() {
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

Document* DocumentController::openDocument(const QString& path, bool display, DocError* error) {
  if (Document* open = documentForPath(path)) {
    if (display) open->showWindows();
    return open;
  }
  const QFileInfo fi(path);
  if (!fi.exists() || !fi.isFile()) {
    setDocError(error, {QStringLiteral("com.larkworks.Tintamar.ErrorDomain"), 260,
                        tr("The file “%1” could not be opened.").arg(fi.fileName()),
                        fi.exists() ? tr("Only regular files can be opened.") : tr("The file does not exist.")});
    return nullptr;
  }
  Document* d = factory_ ? factory_() : nullptr;
  if (!d) return nullptr;
  const QString type = DocumentTypes::typeForFile(path);
  d->setFilePath(fi.absoluteFilePath());
  d->setFileType(type);
  d->undoManager()->disableUndoRegistration();
  DocError inner;
  const bool ok = d->readFromFile(fi.absoluteFilePath(), type, &inner);
  d->undoManager()->enableUndoRegistration();
  if (!ok) {
    delete d;
    if (inner.description.isEmpty()) inner.description = tr("The file “%1” could not be opened.").arg(fi.fileName());
    setDocError(error, inner);
    return nullptr;
  }
  d->updateChangeCount(Document::ChangeType::ChangeCleared);
  if (d->isUntitled()) d->setUntitledName(nextUntitledName());
  adopt(d);
  noteNewRecentDocumentPath(fi.absoluteFilePath());
  if (display) d->showWindows();
  return d;
}

int DocumentController::openDocuments(const QStringList& paths) {
  int opened = 0;
  for (const QString& p : paths) {
    DocError error;
    if (openDocument(p, true, &error)) {
      ++opened;
    } else {
      prompter_->showError(nullptr, error);
    }
  }
  return opened;
}

void DocumentController::openDocumentsWithDialog(QWidget* parent) {
  QString start = lastSaveFolder();
  if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  openDocuments(prompter_->chooseFilesToOpen(parent, start));
}

QStringList DocumentController::recentDocumentPaths() const {
  QStringList out;
  for (const QString& p : defaults_.stringArrayForKey(kRecentKey))
    if (QFileInfo(p).isFile()) out.push_back(p);
  return out;
}

void DocumentController::noteNewRecentDocumentPath(const QString& path) {
  const QString c = canonical(path);
  QStringList list = defaults_.stringArrayForKey(kRecentKey);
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
  return !f.isEmpty() && QFileInfo(f).isDir() ? f : QString();
}

void DocumentController::setLastSaveFolder(const QString& folder) { defaults_.setObject(folder, kLastFolderKey); }

bool DocumentController::reviewUnsavedDocuments() {
  for (Document* d : documents()) {
    if (!d->isDocumentEdited()) continue;
    d->showWindows();
    if (!d->canClose()) return false;
  }
  return true;
}

bool DocumentController::closeAllDocuments() {
  if (!reviewUnsavedDocuments()) return false;
  for (Document* d : documents()) d->close();
  return true;
}
