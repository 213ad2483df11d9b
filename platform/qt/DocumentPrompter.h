// The questions and messages of the document layer: save changes, where to save, what to open,
// revert, errors. The dialog implementation asks the user; tests put in their own answers.
#pragma once

#include "DocError.h"
#include "Document.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

class DocumentPrompter {
 public:
  enum class SaveChangesAnswer { Save, DontSave, Cancel };
  struct SaveChoice {
    QString path;
    QString type;
  };

  virtual ~DocumentPrompter() = default;
  virtual SaveChangesAnswer askToSaveChanges(Document& document) = 0;
  // types: the choices, the first preselected; suggestedName without extension.
  virtual std::optional<SaveChoice> chooseSaveLocation(Document& document, Document::SaveOperation op,
                                                       const QString& startFolder, const QString& suggestedName,
                                                       const QStringList& types) = 0;
  virtual QStringList chooseFilesToOpen(QWidget* parent, const QString& startFolder) = 0;
  virtual bool confirmRevert(Document& document) = 0;
  // document may be null (a file that could not be opened).
  virtual void showError(Document* document, const DocError& error) = 0;
};

// Window-modal message boxes and file dialogs.
class DialogDocumentPrompter : public DocumentPrompter {
 public:
  SaveChangesAnswer askToSaveChanges(Document& document) override;
  std::optional<SaveChoice> chooseSaveLocation(Document& document, Document::SaveOperation op,
                                               const QString& startFolder, const QString& suggestedName,
                                               const QStringList& types) override;
  QStringList chooseFilesToOpen(QWidget* parent, const QString& startFolder) override;
  bool confirmRevert(Document& document) override;
  void showError(Document* document, const DocError& error) override;
};

// Where a save dialog starts: the folder saved to last, else Pictures/appFolder when it exists,
// else Pictures when it exists, else home. Nothing is created.
QString saveDialogStartFolder(const QString& lastFolder, const QString& picturesFolder, const QString& homeFolder,
                              const QString& appFolder);
