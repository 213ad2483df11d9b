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
// Takes a document through reading, editing, saving and closing, and hands the encoding and
// writing of a save to a worker. startSaveToPath() has planSave() take a snapshot and remembers
// changeCount_; when the worker is done, finishSave() compares the count to decide whether the
// document is now clean. The edited state is worked out from the undo stack and forcedChange_, and
// announced only when it flips. Methods that depend on the path, type or edited state first wait
// for a running save, because its end can change all three.
const QString kDomain = QStringLiteral("com.larkworks.Tintamar.ErrorDomain");
}  // namespace

Document::Document(QObject* parent) : QObject(parent), undo_(new UndoManager(this)), saver_(this) {
  connect(undo_->stack(), &QUndoStack::cleanChanged, this, [this] { noteEditedMaybeChanged(); });
  // The index moves on undo and redo as well as on new commands, so any of them during a save
  // raises the count.
  connect(undo_->stack(), &QUndoStack::indexChanged, this, [this] {
    ++changeCount_;
    noteEditedMaybeChanged();
  });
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

// One of three is enough: a change reported outside the undo stack, a stack away from its clean
// index, or registrations not yet closed into a group.
bool Document::isDocumentEdited() const {
  return forcedChange_ || !undo_->stack()->isClean() || undo_->hasOpenRegistrations();
}

void Document::updateChangeCount(ChangeType change) {
  if (change == ChangeType::ChangeDone) {
    ++changeCount_;
    // Undoing does not take this back; it stays set until the count is cleared.
    forcedChange_ = true;
  } else {
    forcedChange_ = false;
    // The open group has to be closed first, or its command would land after the clean mark and
    // show the document as edited again.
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
  // readAll() returns what it got before an error, so without this test a truncated file would go
  // on to readFromData().
  if (f.error() != QFileDevice::NoError) {
    setDocError(error, {kDomain, 260, tr("The file could not be read."), f.errorString()});
    return false;
  }
  return readFromData(bytes, type, error);
}

// Here the reading is done before the return, and finished is called from inside. Undo
// registration is off meanwhile so that loading leaves no steps to undo.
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

std::optional<Document::SavePlan> Document::planSave(const QString& type, DocError* error) {
  std::optional<QByteArray> data = dataOfType(type, error);
  if (!data) return std::nullopt;
  auto bytes = std::make_shared<SaveBytes>(data->begin(), data->end());
  SavePlan plan;
  // dataOfType() has already run on the calling thread, so the worker is only handed the result.
  // The bytes are moved out, so encode can deliver them just once.
  plan.encode = [bytes](DocError*) -> std::optional<SaveBytes> { return std::move(*bytes); };
  return plan;
}

QStringList Document::writableTypes() const { return {DocumentTypes::kNative}; }
QStringList Document::exportTypes() const { return writableTypes(); }

// True means only that the save has begun; its outcome goes to finished. When no plan can be made,
// finished is called before this returns false.
bool Document::startSaveToPath(const QString& path, const QString& type, SaveOperation op, SaveFinished finished) {
  // One save at a time: the earlier one has to be over before the new snapshot is taken.
  waitForSave();
  // The snapshot: whatever was registered so far is part of it; anything after changes the count.
  undo_->closeEventTurnGroup();
  DocError inner;
  std::optional<SavePlan> plan = planSave(type, &inner);
  if (!plan || !plan->encode) {
    if (!inner.isSet()) inner = {kDomain, 512, tr("The document cannot be saved in the specified format."), QString()};
    if (finished) finished(false, inner);
    return false;
  }
  // Taken after the group was closed, as closing it may add a command and raise the count.
  const uint64_t token = changeCount_;
  AtomicWriteOptions options;
  options.injectFailure = faults_;
  options.beforeRename = beforeRename_;
  // A plan without a check passes. decodeName() reverses the encodeName() used for the target, so
  // the check gets an ordinary QString path.
  options.verify = [check = plan->verify](const std::string& temporary) {
    return !check || check(QFile::decodeName(QByteArray::fromStdString(temporary)));
  };
  // Filled by the worker, read on the GUI thread once it has been joined.
  struct Outcome {
    bool ok = false;
    DocError error;
  };
  auto outcome = std::make_shared<Outcome>();
  const std::string target = QFile::encodeName(path).toStdString();
  const QString fileName = QFileInfo(path).fileName();
  // The texts are made here and captured by value, so the worker's lambda does not capture the
  // document.
  const QString couldNotSave = tr("The file “%1” could not be saved.").arg(fileName);
  const QString cannotSaveType = tr("The document cannot be saved in the specified format.");
  saver_.start(
      [outcome, encode = std::move(plan->encode), options, target, couldNotSave, cannotSaveType] {
        DocError error;
        const std::optional<SaveBytes> bytes = encode(&error);
        if (!bytes) {
          outcome->error = error.isSet() ? error : DocError{kDomain, 512, cannotSaveType, QString()};
          return;
        }
        const AtomicWriteResult r = writeFileAtomically(target, bytes->data(), bytes->size(), options);
        outcome->ok = r.ok;
        if (!r.ok) outcome->error = {kDomain, 512, couldNotSave, QString::fromStdString(r.error)};
      },
      [this, outcome, path, type, op, token, finished] {
        // finishSave() goes first so that finished already sees the new path and edited state.
        finishSave(path, type, op, token, outcome->ok);
        if (finished) finished(outcome->ok, outcome->error);
        // The list is emptied before the calls, so a callback that adds to afterSave_ does not
        // disturb the loop.
        for (auto& then : std::exchange(afterSave_, {}))
          if (then) then();
      });
  emit savingChanged(true);
  return true;
}

void Document::finishSave(const QString& path, const QString& type, SaveOperation op, uint64_t token, bool ok) {
  lastSaveOk_ = ok;
  // Save To writes a copy: path, type, name and edited state stay as they were.
  if (ok && op != SaveOperation::SaveTo) {
    fileType_ = type;
    displayNameOverride_.clear();
    setFilePath(path);
    emit displayNameChanged();
    // With token 7, an edit made during the write brings the count to 8, so the document stays
    // edited although the save succeeded. Open registrations count as such an edit before they
    // reach the stack.
    if (changeCount_ == token && !undo_->hasOpenRegistrations()) {
      updateChangeCount(ChangeType::ChangeCleared);
    } else {
      // Changed while it was written: no state of the history is the file's any more.
      undo_->stack()->resetClean();
      noteEditedMaybeChanged();
    }
  }
  emit savingChanged(false);
}

// The lambda holds failure by reference, so once the save has started, the wait must come before
// any return.
bool Document::writeSafelyToPath(const QString& path, const QString& type, SaveOperation op, DocError* error) {
  DocError failure;
  if (!startSaveToPath(path, type, op, [&failure](bool ok, const DocError& e) {
        if (!ok) failure = e;
      })) {
    setDocError(error, failure);
    return false;
  }
  if (waitForSave()) return true;
  setDocError(error, failure);
  return false;
}

// With no save running, this gives the result of the last one that reached finishSave().
bool Document::waitForSave() {
  saver_.wait();
  return lastSaveOk_;
}

void Document::whenSaved(std::function<void()> then) {
  if (!isSaving()) {
    if (then) then();
    return;
  }
  afterSave_.push_back(std::move(then));
}

bool Document::revertToContentsOfFile(DocError* error) {
  if (filePath_.isEmpty()) return false;
  undo_->disableUndoRegistration();
  const bool ok = readFromFile(filePath_, fileType_, error);
  undo_->enableUndoRegistration();
  if (!ok) return false;
  // The history goes only after a good read, since steps recorded for the old contents no longer
  // fit. A failed read keeps both the history and the edited state.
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

void Document::reportSaveFailure(bool ok, const DocError& error) {
  if (ok) return;
  if (DocumentController* c = controller()) c->prompter().showError(this, error);
}

bool Document::saveDocument() {
  // Waits before looking at path and type, because a Save As that is just finishing changes both.
  waitForSave();
  if (isUntitled() || !writableTypes().contains(fileType_)) return saveDocumentAs();
  return startSaveToPath(filePath_, fileType_, SaveOperation::Save,
                         [this](bool ok, const DocError& error) { reportSaveFailure(ok, error); });
}

bool Document::saveDocumentAs() { return saveWithPanel(SaveOperation::SaveAs); }
bool Document::saveDocumentTo() { return saveWithPanel(SaveOperation::SaveTo); }

bool Document::saveWithPanel(SaveOperation op) {
  waitForSave();
  DocumentController* c = controller();
  if (!c) return false;
  const QStringList types = op == SaveOperation::SaveTo ? exportTypes() : writableTypes();
  QString suggested = displayName();
  // Takes a known extension off the suggestion, whatever its case: if png is among them, Lark.PNG
  // becomes Lark.
  for (const QString& type : types)
    for (const QString& ext : DocumentTypes::extensionsForType(type))
      if (suggested.endsWith("." + ext, Qt::CaseInsensitive)) suggested.chop(ext.size() + 1);
  const QString start = saveDialogStartFolder(
      c->lastSaveFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath(),
      QCoreApplication::applicationName());
  const auto choice = c->prompter().chooseSaveLocation(*this, op, start, suggested, types);
  if (!choice) return false;
  const QString path = choice->path;
  return startSaveToPath(path, choice->type, op, [this, path, op](bool ok, const DocError& error) {
    if (!ok) return reportSaveFailure(ok, error);
    DocumentController* controller = this->controller();
    if (!controller) return;
    controller->setLastSaveFolder(QFileInfo(path).absolutePath());
    // A copy made by Save To is not the open document, so it is not noted as recent.
    if (op != SaveOperation::SaveTo) controller->noteNewRecentDocumentPath(path);
  });
}

bool Document::revertDocumentToSaved() {
  DocumentController* c = controller();
  if (isUntitled() || !c) return false;
  waitForSave();
  if (!c->prompter().confirmRevert(*this)) return false;
  // Answered at once by a reading that is not in the background.
  auto failed = std::make_shared<bool>(false);
  QPointer<Document> self(this);
  revertToContentsOfFileInBackground([self, failed](bool ok, const DocError& error) {
    if (ok || !self) return;
    *failed = true;
    if (DocumentController* controller = self->controller()) controller->prompter().showError(self, error);
  });
  // True only says that no failure has come yet; one that comes after this return is shown by the
  // callback alone.
  return !*failed;
}

bool Document::canClose() {
  // With no save running the question is decided at once, or, after its Save, inside the wait.
  waitForSave();
  std::optional<bool> mayClose;
  canCloseAsync([&mayClose](bool may) { mayClose = may; });
  // Still undecided means that the Save answer started a write, whose end calls decided through
  // whenSaved(). No decision counts as a refusal.
  if (!mayClose) waitForSave();
  return mayClose.value_or(false);
}

void Document::canCloseAsync(std::function<void(bool mayClose)> decided) {
  if (!decided) return;
  if (isSaving()) {
    // Asked afresh once it has finished: a save that succeeded leaves nothing to ask.
    QPointer<Document> self(this);
    whenSaved([self, decided] {
      // Queued so that the new question is not put from inside the save's own callbacks. Nothing
      // is decided if the document is gone by then.
      if (self) QMetaObject::invokeMethod(self, [self, decided] {
        if (self) self->canCloseAsync(decided);
      }, Qt::QueuedConnection);
    });
    return;
  }
  if (!isDocumentEdited()) return decided(true);
  DocumentController* c = controller();
  if (!c) return decided(false);
  switch (c->prompter().askToSaveChanges(*this)) {
    case DocumentPrompter::SaveChangesAnswer::Save:
      if (!saveDocument()) return decided(false);
      // An edit made during the write leaves the document edited, so closing is refused even
      // though the save succeeded.
      whenSaved([this, decided] { decided(lastSaveOk_ && !isDocumentEdited()); });
      return;
    case DocumentPrompter::SaveChangesAnswer::DontSave: return decided(true);
    case DocumentPrompter::SaveChangesAnswer::Cancel: break;
  }
  decided(false);
}

// closed() goes out while the document is whole and not yet forgotten by its controller;
// deleteLater() lets callers still on the stack return first.
void Document::close() {
  waitForSave();
  emit closed();
  if (DocumentController* c = controller()) c->forget(this);
  deleteLater();
}
