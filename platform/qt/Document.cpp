// The document's state, its atomic saves and its revert, and the save flows that ask the user.
// A failed or unverified write leaves the file on disk as it was.
#include "Document.h"

#include "DocumentController.h"
#include "DocumentPrompter.h"
#include "DocumentTypes.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUndoStack>
#include <memory>

namespace {
const QString kDomain = QStringLiteral("com.larkworks.Tintamar.ErrorDomain");
}  // namespace

Document::Document(QObject* parent) : QObject(parent), undo_(new UndoManager(this)) {
  connect(undo_->stack(), &QUndoStack::cleanChanged, this, [this] { noteEditedMaybeChanged(); });
  connect(undo_->stack(), &QUndoStack::indexChanged, this, [this] { noteEditedMaybeChanged(); });
}

Document::~Document() = default;

DocumentController* Document::controller() const {
  if (auto* c = qobject_cast<DocumentController*>(parent())) return c;
  return DocumentController::shared();
}

void Document::setFilePath(const QString& path) {
  if (path == filePath_) return;
  filePath_ = path;
  emit displayNameChanged();
}

QString Document::displayName() const {
  if (!displayNameOverride_.isEmpty()) return displayNameOverride_;
  if (!filePath_.isEmpty()) return QFileInfo(filePath_).fileName();
  return untitledName_.isEmpty() ? tr("Untitled") : untitledName_;
}

void Document::setDisplayName(const QString& name) {
  displayNameOverride_ = name;
  emit displayNameChanged();
}

void Document::setUntitledName(const QString& name) {
  untitledName_ = name;
  emit displayNameChanged();
}

bool Document::isDocumentEdited() const {
  return forcedChange_ || !undo_->stack()->isClean() || undo_->hasOpenRegistrations();
}

void Document::updateChangeCount(ChangeType change) {
  if (change == ChangeType::ChangeDone) {
    forcedChange_ = true;
  } else {
    forcedChange_ = false;
    undo_->closeEventTurnGroup();
    undo_->stack()->setClean();
  }
  noteEditedMaybeChanged();
}

void Document::noteEditedMaybeChanged() {
  const bool edited = isDocumentEdited();
  if (edited == lastEdited_) return;
  lastEdited_ = edited;
  emit editedChanged(edited);
}

bool Document::readFromData(const QByteArray&, const QString&, DocError* error) {
  setDocError(error, {kDomain, 256, tr("This kind of document cannot be read."), QString()});
  return false;
}

bool Document::readFromFile(const QString& path, const QString& type, DocError* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    setDocError(error, {kDomain, 260, tr("The file could not be opened."), f.errorString()});
    return false;
  }
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    setDocError(error, {kDomain, 260, tr("The file could not be read."), f.errorString()});
    return false;
  }
  return readFromData(bytes, type, error);
}

void Document::readFromFileInBackground(const QString& path, const QString& type, ReadFinished finished) {
  DocError error;
  undo_->disableUndoRegistration();
  const bool ok = readFromFile(path, type, &error);
  undo_->enableUndoRegistration();
  if (finished) finished(ok, error);
}

bool Document::fileLooksReadable(const QString&, const QString&) const { return true; }

std::optional<QByteArray> Document::dataOfType(const QString&, DocError* error) {
  setDocError(error, {kDomain, 512, tr("The document cannot be saved in the specified format."), QString()});
  return std::nullopt;
}

bool Document::verifyWrittenFile(const QString&, const QString&) { return true; }

QStringList Document::writableTypes() const { return {DocumentTypes::kNative}; }
QStringList Document::exportTypes() const { return writableTypes(); }

bool Document::writeSafelyToPath(const QString& path, const QString& type, SaveOperation op, DocError* error) {
  DocError inner;
  const std::optional<QByteArray> data = dataOfType(type, &inner);
  if (!data) {
    if (!inner.isSet()) inner = {kDomain, 512, tr("The document cannot be saved in the specified format."), QString()};
    setDocError(error, inner);
    return false;
  }
  AtomicWriteOptions options;
  options.injectFailure = faults_;
  options.verify = [this, type](const std::string& temporary) {
    return verifyWrittenFile(QString::fromStdString(temporary), type);
  };
  const AtomicWriteResult r = writeFileAtomically(QFile::encodeName(path).toStdString(), data->constData(),
                                                  size_t(data->size()), options);
  if (!r.ok) {
    setDocError(error, {kDomain, 512, tr("The file “%1” could not be saved.").arg(QFileInfo(path).fileName()),
                        QString::fromStdString(r.error)});
    return false;
  }
  if (op != SaveOperation::SaveTo) {
    fileType_ = type;
    displayNameOverride_.clear();
    setFilePath(path);
    emit displayNameChanged();
    updateChangeCount(ChangeType::ChangeCleared);
  }
  return true;
}

bool Document::revertToContentsOfFile(DocError* error) {
  if (filePath_.isEmpty()) return false;
  undo_->disableUndoRegistration();
  const bool ok = readFromFile(filePath_, fileType_, error);
  undo_->enableUndoRegistration();
  if (!ok) return false;
  undo_->removeAllActions();
  updateChangeCount(ChangeType::ChangeCleared);
  return true;
}

void Document::revertToContentsOfFileInBackground(ReadFinished finished) {
  if (filePath_.isEmpty()) {
    if (finished) finished(false, DocError());
    return;
  }
  QPointer<Document> self(this);
  readFromFileInBackground(filePath_, fileType_, [self, finished](bool ok, const DocError& error) {
    if (!self) return;
    if (ok) {
      self->undo_->removeAllActions();
      self->updateChangeCount(ChangeType::ChangeCleared);
    }
    if (finished) finished(ok, error);
  });
}

bool Document::saveDocument() {
  if (isUntitled() || !writableTypes().contains(fileType_)) return saveDocumentAs();
  DocError error;
  if (writeSafelyToPath(filePath_, fileType_, SaveOperation::Save, &error)) return true;
  if (DocumentController* c = controller()) c->prompter().showError(this, error);
  return false;
}

bool Document::saveDocumentAs() { return saveWithPanel(SaveOperation::SaveAs); }
bool Document::saveDocumentTo() { return saveWithPanel(SaveOperation::SaveTo); }

bool Document::saveWithPanel(SaveOperation op) {
  DocumentController* c = controller();
  if (!c) return false;
  const QStringList types = op == SaveOperation::SaveTo ? exportTypes() : writableTypes();
  QString suggested = displayName();
  for (const QString& type : types)
    for (const QString& ext : DocumentTypes::extensionsForType(type))
      if (suggested.endsWith("." + ext, Qt::CaseInsensitive)) suggested.chop(ext.size() + 1);
  const QString start = saveDialogStartFolder(
      c->lastSaveFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath(),
      QCoreApplication::applicationName());
  const auto choice = c->prompter().chooseSaveLocation(*this, op, start, suggested, types);
  if (!choice) return false;
  DocError error;
  if (!writeSafelyToPath(choice->path, choice->type, op, &error)) {
    c->prompter().showError(this, error);
    return false;
  }
  c->setLastSaveFolder(QFileInfo(choice->path).absolutePath());
  if (op != SaveOperation::SaveTo) c->noteNewRecentDocumentPath(choice->path);
  return true;
}

bool Document::revertDocumentToSaved() {
  DocumentController* c = controller();
  if (isUntitled() || !c) return false;
  if (!c->prompter().confirmRevert(*this)) return false;
  // Answered at once by a reading that is not in the background.
  auto failed = std::make_shared<bool>(false);
  QPointer<Document> self(this);
  revertToContentsOfFileInBackground([self, failed](bool ok, const DocError& error) {
    if (ok || !self) return;
    *failed = true;
    if (DocumentController* controller = self->controller()) controller->prompter().showError(self, error);
  });
  return !*failed;
}

bool Document::canClose() {
  if (!isDocumentEdited()) return true;
  DocumentController* c = controller();
  if (!c) return false;
  switch (c->prompter().askToSaveChanges(*this)) {
    case DocumentPrompter::SaveChangesAnswer::Save: return saveDocument();
    case DocumentPrompter::SaveChangesAnswer::DontSave: return true;
    case DocumentPrompter::SaveChangesAnswer::Cancel: break;
  }
  return false;
}

void Document::close() {
  emit closed();
  if (DocumentController* c = controller()) c->forget(this);
  deleteLater();
}
