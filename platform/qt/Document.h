// A document: untitled or titled, its changed state, reading, and saving, saving as, exporting
// and reverting through atomic writes; the questions it asks go through the controller's prompter.
#pragma once

#include "AtomicFileWrite.h"
#include "DocError.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
// - A failed save reports through the prompter and answers false. Main thread only.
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
  // A check of the written temporary file before it replaces anything (default: none).
  virtual bool verifyWrittenFile(const QString& path, const QString& type);
  // The types Save As offers (the first is the default) and those Save To offers.
  virtual QStringList writableTypes() const;
  virtual QStringList exportTypes() const;
  // The window the document's questions belong to, or nullptr.
  virtual QWidget* windowForSheet() const { return nullptr; }
  // Show the document's windows (made on first call by the application's document).
  virtual void showWindows() {}

  // Without questions: writes the file; Save and Save As then make the document clean and
  // titled with path and type. False with *error set on failure.
  bool writeSafelyToPath(const QString& path, const QString& type, SaveOperation op, DocError* error);
  // Reads the titled file again, forgets the undo history and makes the document clean.
  bool revertToContentsOfFile(DocError* error);
  // The same through readFromFileInBackground(); on failure the document stays as it was.
  void revertToContentsOfFileInBackground(ReadFinished finished);

  // The user's commands; each asks through the prompter where it must and reports failures.
  bool saveDocument();
  bool saveDocumentAs();
  bool saveDocumentTo();
  // Asks, then reverts in the background; a failure is reported through the prompter. False
  // when the user declined or the revert has already failed.
  bool revertDocumentToSaved();
  // Asks to save when edited: true when the document may close (saved or changes discarded).
  bool canClose();
  // Closes without asking: the controller forgets the document, which is deleted later.
  void close();

  // Tests: make a step of every following write fail.
  void setWriteFaultsForTesting(std::function<bool(AtomicWriteStep)> inject) { faults_ = std::move(inject); }

 signals:
  void displayNameChanged();
  void editedChanged(bool edited);
  void closed();

 private:
  bool saveWithPanel(SaveOperation op);
  void noteEditedMaybeChanged();

  UndoManager* undo_;
  QString filePath_;
  QString fileType_;
  QString displayNameOverride_;
  QString untitledName_;
  bool forcedChange_ = false;
  bool lastEdited_ = false;
  std::function<bool(AtomicWriteStep)> faults_;
};
