// A document: untitled or titled, its changed state, reading, and saving, saving as, exporting
// and reverting through atomic writes; the questions it asks go through the controller's prompter.
#pragma once

#include "AtomicFileWrite.h"
#include "DocError.h"
#include "SaveWorker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
class UndoManager;
class DocumentController;

// Contract:
// - Untitled while filePath() is empty. displayName() is the override when set, else the file's
//   name, else the untitled name the controller gave ("Untitled", "Untitled 2"...).
// - isDocumentEdited(): the undo history is away from where it was last saved, or a change was
//   marked with updateChangeCount(ChangeDone) since; a save or revert clears both.
// - Save writes the titled file in place (as Save As when untitled); Save As makes the document
//   titled with the new file and type; Save To (export) writes a copy and changes nothing.
//   Every write is writeFileAtomically(): a failure leaves the old file byte for byte.
// - A save runs in two halves: planSave() snapshots what is written on the GUI thread, then the
//   encoding, the atomic write and its check run on a worker thread that touches no document or
//   widget. Its outcome is applied on the GUI thread: the path and type (Save, Save As), and the
//   clean state only when nothing changed since the snapshot (an edit meanwhile keeps the
//   document changed). Save To changes nothing on the document. One save runs at a time.
// - A failed save reports through the prompter; a command answers false only when it started
//   nothing. waitForSave() gives a caller that needs the outcome at once its answer.
// - Closing or deleting a document never cuts its save short. Main thread only.
class Document : public QObject {
  Q_OBJECT
 public:
  enum class SaveOperation { Save, SaveAs, SaveTo };
  enum class ChangeType { ChangeDone, ChangeCleared };

  explicit Document(QObject* parent = nullptr);
  ~Document() override;

  UndoManager* undoManager() const { return undo_; }
  DocumentController* controller() const;

  QString filePath() const { return filePath_; }
  void setFilePath(const QString& path);
  QString fileType() const { return fileType_; }
  void setFileType(const QString& type) { fileType_ = type; }
  bool isUntitled() const { return filePath_.isEmpty(); }

  virtual QString displayName() const;
  void setDisplayName(const QString& name);  // an override; empty removes it
  void setUntitledName(const QString& name);

  bool isDocumentEdited() const;
  void updateChangeCount(ChangeType change);

  // The application's document provides these.
  virtual bool readFromData(const QByteArray& data, const QString& type, DocError* error);
  // Default: reads the file's bytes and calls readFromData().
  virtual bool readFromFile(const QString& path, const QString& type, DocError* error);
  using ReadFinished = std::function<void(bool ok, const DocError& error)>;
  // Reads the file without holding up the GUI thread where the document can; finished runs on
  // the GUI thread once, unless the document is deleted or a newer reading replaces this one
  // first. Taking what was read registers no undo step; a failed reading changes nothing.
  // Default: readFromFile() at once.
  virtual void readFromFileInBackground(const QString& path, const QString& type, ReadFinished finished);
  // Whether a quick look at the file's first bytes says it can be read, so its window may be
  // shown before the reading ends (else it is shown only once the reading has succeeded).
  virtual bool fileLooksReadable(const QString& path, const QString& type) const;
  virtual std::optional<QByteArray> dataOfType(const QString& type, DocError* error);
  using SaveBytes = std::vector<uint8_t>;
  // What one save writes, taken on the GUI thread. encode and verify then run on a worker thread
  // and must touch no document or widget: they work from what the snapshot copied.
  struct SavePlan {
    // The file's bytes, or nullopt with *error set.
    std::function<std::optional<SaveBytes>(DocError* error)> encode;
    // A check of the written temporary file before it replaces anything (none when empty).
    std::function<bool(const QString& temporaryPath)> verify;
  };
  // Default: dataOfType() at once, and no check.
  virtual std::optional<SavePlan> planSave(const QString& type, DocError* error);
  // The types Save As offers (the first is the default) and those Save To offers.
  virtual QStringList writableTypes() const;
  virtual QStringList exportTypes() const;
  // The window the document's questions belong to, or nullptr.
  virtual QWidget* windowForSheet() const { return nullptr; }
  // Show the document's windows (made on first call by the application's document).
  virtual void showWindows() {}

  using SaveFinished = std::function<void(bool ok, const DocError& error)>;
  // Without questions: snapshots the document and writes the file on a worker; Save and Save As
  // then make the document titled with path and type (clean unless it changed meanwhile), and
  // finished runs on the GUI thread. False with *error set when the snapshot failed (nothing
  // started, finished does not run). A save already running is waited for first.
  bool startSaveToPath(const QString& path, const QString& type, SaveOperation op, SaveFinished finished = {});
  // startSaveToPath(), then waitForSave(). False with *error set on failure.
  bool writeSafelyToPath(const QString& path, const QString& type, SaveOperation op, DocError* error);
  // A save is being written (its outcome not yet applied).
  bool isSaving() const { return saver_.running(); }
  // Blocks until no save runs, applying the running one's outcome now: whether the newest save
  // succeeded (true when there was none).
  bool waitForSave();
  // Runs then on the GUI thread once no save runs (at once when none does), unless the document
  // is deleted first.
  void whenSaved(std::function<void()> then);
  // Reads the titled file again, forgets the undo history and makes the document clean.
  bool revertToContentsOfFile(DocError* error);
  // The same through readFromFileInBackground(); on failure the document stays as it was.
  void revertToContentsOfFileInBackground(ReadFinished finished);

  // The user's commands; each asks through the prompter where it must and reports failures.
  // A save answers true once it has started (waitForSave() gives its outcome); false when the
  // user cancelled the panel or the snapshot failed (reported at once).
  bool saveDocument();
  bool saveDocumentAs();
  bool saveDocumentTo();
  // Asks, then reverts in the background; a failure is reported through the prompter. False
  // when the user declined or the revert has already failed. A running save is waited for first.
  bool revertDocumentToSaved();
  // Waits for a running save, then asks to save when edited: true when the document may close
  // (saved, its save finished, or changes discarded).
  bool canClose();
  // The same without holding up the GUI thread: decided(mayClose) runs once a running save has
  // finished and the question is answered, and after a Save once that save has finished (true
  // only when it succeeded and nothing changed meanwhile). It may run before this returns; not
  // at all if the document is deleted first.
  void canCloseAsync(std::function<void(bool mayClose)> decided);
  // Closes without asking, once a running save has finished: the controller forgets the
  // document, which is deleted later.
  void close();

  // Tests: make a step of every following write fail; run a hook on the worker before the rename.
  void setWriteFaultsForTesting(std::function<bool(AtomicWriteStep)> inject) { faults_ = std::move(inject); }
  void setBeforeRenameForTesting(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 signals:
  void displayNameChanged();
  void editedChanged(bool edited);
  void closed();
  void savingChanged(bool saving);

 private:
  bool saveWithPanel(SaveOperation op);
  void noteEditedMaybeChanged();
  void finishSave(const QString& path, const QString& type, SaveOperation op, uint64_t token, bool ok);
  void reportSaveFailure(bool ok, const DocError& error);

  UndoManager* undo_;
  QString filePath_;
  QString fileType_;
  QString displayNameOverride_;
  QString untitledName_;
  bool forcedChange_ = false;
  bool lastEdited_ = false;
  // Every change of the undo history or the change mark: a save's snapshot keeps it as its token.
  uint64_t changeCount_ = 0;
  bool lastSaveOk_ = true;
  std::vector<std::function<void()>> afterSave_;
  std::function<bool(AtomicWriteStep)> faults_;
  std::function<void()> beforeRename_;
  SaveWorker saver_;  // last, so it is joined first: a running save finishes before the rest goes
};
