// The process's documents: making untitled ones, opening files (one document per file), the
// Open Recent list, and asking about every changed document before quitting.
#pragma once

#include "DocError.h"
#include "DocumentPrompter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QMenu;
class UserDefaults;
class Document;

// Contract:
// - The controller owns its documents; close() of a document removes it and deletes it later.
// - openDocument() of a file already open shows that document instead of reading it again.
// - Recent files: newest first, at most kMaxRecentDocuments, no duplicates (by canonical path),
//   stored under "recentDocumentPaths"; files that no longer exist are left out of the menu.
// - reviewUnsavedDocuments() asks each changed document in turn; a Cancel (or a failed save)
//   stops there and answers false. Main thread only.
class DocumentController : public QObject {
  Q_OBJECT
 public:
  using Factory = std::function<Document*()>;
  static constexpr int kMaxRecentDocuments = 10;
  static inline const QString kRecentKey = QStringLiteral("recentDocumentPaths");
  static inline const QString kLastFolderKey = QStringLiteral("NSNavLastRootDirectory");

  DocumentController(Factory factory, UserDefaults& defaults, QObject* parent = nullptr);
  ~DocumentController() override;

  // The application's controller (set by whoever made it; null before).
  static DocumentController* shared();
  static void setShared(DocumentController* controller);

  UserDefaults& defaults() const { return defaults_; }
  DocumentPrompter& prompter() const { return *prompter_; }
  void setPrompter(std::unique_ptr<DocumentPrompter> prompter);

  QList<Document*> documents() const;
  Document* documentForPath(const QString& path) const;

  Document* openUntitledDocument(bool display);
  // Reads the file into a new document (or finds the open one). Null with *error on failure.
  Document* openDocument(const QString& path, bool display, DocError* error);
  // Opens each file, reading it off the GUI thread. Its window is shown at once when the file
  // looks readable (Document::fileLooksReadable), else only once it has been read. Each failure
  // closes that document and is shown by the prompter. finished(opened) runs once every file is
  // open or has failed (a window closed while its file is read counts as failed).
  void openDocuments(const QStringList& paths, std::function<void(int opened)> finished = {});
  // Asks for files, then openDocuments().
  void openDocumentsWithDialog(QWidget* parent);

  QStringList recentDocumentPaths() const;
  void noteNewRecentDocumentPath(const QString& path);
  void clearRecentDocuments();
  // Fills menu with one item per recent file, a separator and "Clear Menu".
  void fillRecentDocumentsMenu(QMenu* menu);

  QString lastSaveFolder() const;
  void setLastSaveFolder(const QString& folder);

  // Both wait for any save being written (a changed document is asked about once its save has
  // finished, so only if it failed or changed meanwhile).
  bool reviewUnsavedDocuments();
  // reviewUnsavedDocuments(), then closes every document; false when the user cancelled.
  bool closeAllDocuments();
  // closeAllDocuments() without holding up the GUI thread (quitting): each document in turn
  // through Document::canCloseAsync(), so running saves and those the questions start finish with
  // the event loop running; then every document closes and finished(true) runs, or, at a Cancel
  // or a failed save, nothing closes and finished(false) runs. A document deleted meanwhile counts
  // as closed. A call while a review runs does nothing. finished may run before this returns.
  void closeAllDocumentsAsync(std::function<void(bool closed)> finished);

 signals:
  void documentAdded(Document* document);
  void documentRemoved(Document* document);
  void recentDocumentsChanged();

 private:
  friend class Document;
  void adopt(Document* document);
  void forget(Document* document);
  QString nextUntitledName();
  void openDocumentInBackground(const QString& path, std::function<void(bool opened)> settled);

  Factory factory_;
  UserDefaults& defaults_;
  std::unique_ptr<DocumentPrompter> prompter_;
  struct Review;
  void reviewNext(const std::shared_ptr<Review>& review);
  void endReview(const std::shared_ptr<Review>& review, bool closed);

  QList<QPointer<Document>> documents_;
  int untitledCount_ = 0;
  bool reviewing_ = false;
};
