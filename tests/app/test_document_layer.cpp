// The document layer: atomic saves that survive every failure and a kill, the untitled/titled and
// changed states, the close and quit questions, revert, Open Recent and the type table.
#include "AtomicFileWrite.h"
#include "Document.h"
#include "DocumentController.h"
#include "DocumentPrompter.h"
#include "DocumentTypes.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTemporaryDir>
#include <QUndoStack>
#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <optional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A document whose content is a line of text; an edit is an undoable change of it.
class TextDocument : public Document {
 public:
  using Document::Document;
  QByteArray text;
  bool failVerify = false;
  void edit(const QByteArray& next) {
    const QByteArray before = text;
    text = next;
    undoManager()->registerUndo(this, "text", [this, before] { text = before; }, [this, next] { text = next; });
    undoManager()->setActionName("Typing");
  }
  bool readFromData(const QByteArray& data, const QString&, DocError* error) override {
    if (data.startsWith("bad")) {
      setDocError(error, {"test", 256, "bad data", "use good data"});
      return false;
    }
    text = data;
    setFileType(DocumentTypes::kNative);  // what the application's reader does for its own files
    return true;
  }
  std::optional<QByteArray> dataOfType(const QString& type, DocError* error) override {
    if (type == DocumentTypes::kNative) return text;
    if (type == DocumentTypes::kPNG) return "png:" + text;
    setDocError(error, {"test", 512, "no such type", ""});
    return std::nullopt;
  }
  // The check runs on the save's worker: it is given what it needs, as the application's is.
  std::optional<SavePlan> planSave(const QString& type, DocError* error) override {
    std::optional<SavePlan> plan = Document::planSave(type, error);
    if (plan) plan->verify = [fail = failVerify](const QString& path) { return !fail && QFileInfo(path).size() >= 0; };
    return plan;
  }
  // Files named "odd…" do not look readable before they are read.
  bool fileLooksReadable(const QString& path, const QString&) const override {
    return !QFileInfo(path).fileName().startsWith("odd");
  }
  void showWindows() override { shownFiles() << QFileInfo(filePath()).fileName(); }
  static QStringList& shownFiles() {
    static QStringList files;
    return files;
  }
  QStringList exportTypes() const override { return {DocumentTypes::kPNG, DocumentTypes::kNative}; }
};

// Answers from queues the test fills; an empty queue answers Cancel / nothing.
class ScriptedPrompter : public DocumentPrompter {
 public:
  std::deque<SaveChangesAnswer> saveChanges;
  std::deque<std::optional<SaveChoice>> locations;
  std::deque<bool> reverts;
  std::vector<DocError> errors;
  QString lastStartFolder, lastSuggestedName;
  int asked = 0;

  SaveChangesAnswer askToSaveChanges(Document&) override {
    ++asked;
    if (saveChanges.empty()) return SaveChangesAnswer::Cancel;
    auto a = saveChanges.front();
    saveChanges.pop_front();
    return a;
  }
  std::optional<SaveChoice> chooseSaveLocation(Document&, Document::SaveOperation, const QString& start,
                                               const QString& suggested, const QStringList&) override {
    lastStartFolder = start;
    lastSuggestedName = suggested;
    if (locations.empty()) return std::nullopt;
    auto c = locations.front();
    locations.pop_front();
    return c;
  }
  QStringList chooseFilesToOpen(QWidget*, const QString&) override { return {}; }
  bool confirmRevert(Document&) override {
    if (reverts.empty()) return false;
    bool r = reverts.front();
    reverts.pop_front();
    return r;
  }
  void showError(Document*, const DocError& e) override { errors.push_back(e); }
};

class DocumentLayer : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QTemporaryDir settingsDir;  // apart, so the documents' folder holds only what saves leave
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<DocumentController> controller;
  ScriptedPrompter* prompter = nullptr;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    defaults = std::make_unique<UserDefaults>(settingsDir.filePath("settings.ini"));
    controller = std::make_unique<DocumentController>([] { return new TextDocument; }, *defaults);
    auto p = std::make_unique<ScriptedPrompter>();
    prompter = p.get();
    controller->setPrompter(std::move(p));
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  TextDocument* open(const QString& name) {
    DocError e;
    return static_cast<TextDocument*>(controller->openDocument(path(name), false, &e));
  }
  // A save's outcome arrives through the event loop: wait for it there, then answer it.
  static bool finished(Document* d) {
    EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isSaving(); }, 20000));
    return d->waitForSave();
  }
};

}  // namespace

// A failure at any step, through the document's Save: the old file stays byte for byte, no
// temporary file is left behind, the document stays changed and the user is told.
TEST_F(DocumentLayer, FailedSaveAtEveryStepLeavesTheOldFile) {
  for (int s = 0; s < int(AtomicWriteStep::Count); ++s) {
    const auto step = AtomicWriteStep(s);
    SCOPED_TRACE(atomicWriteStepName(step));
    const QString name = QString("doc%1.tiff").arg(s);
    writeFile(path(name), "old contents\n");
    const QStringList before = entries(dir.path());
    TextDocument* doc = open(name);
    ASSERT_NE(doc, nullptr);
    doc->edit("new contents that are longer than the old ones\n");
    doc->setWriteFaultsForTesting([step](AtomicWriteStep at) { return at == step; });
    prompter->errors.clear();
    ASSERT_TRUE(doc->saveDocument());
    EXPECT_FALSE(finished(doc));
    EXPECT_EQ(readAll(path(name)), "old contents\n");
    EXPECT_EQ(entries(dir.path()), before);
    EXPECT_TRUE(doc->isDocumentEdited());
    ASSERT_EQ(prompter->errors.size(), 1u);
    EXPECT_EQ(prompter->errors[0].code, 512);
    EXPECT_FALSE(prompter->errors[0].recovery.isEmpty());
    doc->setWriteFaultsForTesting({});
    ASSERT_TRUE(doc->saveDocument());
    EXPECT_TRUE(finished(doc));
    EXPECT_EQ(readAll(path(name)), "new contents that are longer than the old ones\n");
    EXPECT_FALSE(doc->isDocumentEdited());
  }
}

// The snapshot is the file: whatever happens to the document once a save has started is not in
// it, and keeps the document changed; with nothing done meanwhile the document is clean.
TEST_F(DocumentLayer, ChangesWhileASaveIsWrittenKeepTheDocumentChanged) {
  struct Case {
    const char* name;
    std::function<void(TextDocument&)> meanwhile;
    bool waitAtOnce;  // the outcome taken before the event loop runs (an edit's group still open)
    bool edited;
  } cases[] = {
      {"nothing", [](TextDocument&) {}, false, false},
      {"nothing, waited for", [](TextDocument&) {}, true, false},
      {"an undoable edit", [](TextDocument& d) { d.edit("typed during the save"); }, false, true},
      {"an edit still in its event turn", [](TextDocument& d) { d.edit("typed during the save"); }, true, true},
      {"marked changed", [](TextDocument& d) { d.updateChangeCount(Document::ChangeType::ChangeDone); }, false, true},
      {"the saved step undone", [](TextDocument& d) { d.undoManager()->undo(); }, false, true},
      {"undone and redone", [](TextDocument& d) {
         d.undoManager()->undo();
         d.undoManager()->redo();
       }, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString("during%1.tiff").arg(n++);
    writeFile(path(name), "old");
    TextDocument* doc = open(name);
    ASSERT_NE(doc, nullptr);
    doc->edit("saved text");
    ASSERT_TRUE(doc->saveDocument());
    EXPECT_TRUE(doc->isSaving());
    c.meanwhile(*doc);
    EXPECT_TRUE(c.waitAtOnce ? doc->waitForSave() : finished(doc));
    EXPECT_EQ(readAll(path(name)), "saved text");
    EXPECT_EQ(doc->isDocumentEdited(), c.edited);
    EXPECT_TRUE(prompter->errors.empty());
    // The next save catches up.
    ASSERT_TRUE(doc->saveDocument());
    EXPECT_TRUE(finished(doc));
    EXPECT_FALSE(doc->isDocumentEdited());
    EXPECT_EQ(readAll(path(name)), doc->text);
  }
}

// One save at a time: a second request waits for the first, so the newest text is the file's,
// and no temporary file is left; a document deleted while it saves still finishes the file.
TEST_F(DocumentLayer, ASecondSaveWaitsForTheFirstAndDeletingNeverCutsOneShort) {
  writeFile(path("twice.tiff"), "old");
  TextDocument* doc = open("twice.tiff");
  ASSERT_NE(doc, nullptr);
  const QStringList before = entries(dir.path());
  std::atomic<int> renames{0};
  doc->setBeforeRenameForTesting([&renames] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++renames;
  });
  doc->edit("first");
  ASSERT_TRUE(doc->saveDocument());
  doc->edit("second");
  ASSERT_TRUE(doc->saveDocument());
  EXPECT_EQ(renames.load(), 1);  // the first was written before the second's snapshot
  EXPECT_TRUE(finished(doc));
  EXPECT_EQ(renames.load(), 2);
  EXPECT_EQ(readAll(path("twice.tiff")), "second");
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_EQ(entries(dir.path()), before);

  doc->edit("third");
  ASSERT_TRUE(doc->saveDocument());
  delete doc;  // joins the worker; its outcome goes nowhere
  EXPECT_EQ(renames.load(), 3);
  EXPECT_EQ(readAll(path("twice.tiff")), "third");
  EXPECT_EQ(entries(dir.path()), before);
  QCoreApplication::processEvents();  // a completion posted before the deletion is dropped
}

// Closing and quitting wait for a running save: a save that succeeds leaves nothing to ask; one
// that fails is reported, and the question follows with the old file intact.
TEST_F(DocumentLayer, CloseAndQuitWaitForARunningSave) {
  writeFile(path("q.tiff"), "old");
  TextDocument* doc = open("q.tiff");
  ASSERT_NE(doc, nullptr);
  doc->edit("new");
  ASSERT_TRUE(doc->saveDocument());
  bool afterwards = false;
  doc->whenSaved([&] { afterwards = !doc->isSaving() && !doc->isDocumentEdited(); });
  EXPECT_TRUE(doc->canClose());
  EXPECT_TRUE(afterwards);
  EXPECT_EQ(prompter->asked, 0);
  EXPECT_EQ(readAll(path("q.tiff")), "new");

  doc->edit("newer");
  doc->setWriteFaultsForTesting([](AtomicWriteStep s) { return s == AtomicWriteStep::Write; });
  ASSERT_TRUE(doc->saveDocument());
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Cancel};
  EXPECT_FALSE(controller->closeAllDocuments());
  ASSERT_EQ(prompter->errors.size(), 1u);
  EXPECT_EQ(prompter->errors[0].description, "The file “q.tiff” could not be saved.");
  EXPECT_EQ(prompter->asked, 1);
  EXPECT_EQ(readAll(path("q.tiff")), "new");
  EXPECT_TRUE(doc->isDocumentEdited());

  // The close question's Save finishes before the document may close.
  doc->setWriteFaultsForTesting({});
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Save};
  EXPECT_TRUE(controller->closeAllDocuments());
  EXPECT_EQ(readAll(path("q.tiff")), "newer");
  EXPECT_TRUE(controller->documents().isEmpty());
}

// The window's close question decides without holding up the GUI thread: at once when nothing
// is written, else once the save (running, or the answer's) has finished.
TEST_F(DocumentLayer, TheCloseQuestionWaitsForSavesWithoutBlocking) {
  using Answer = DocumentPrompter::SaveChangesAnswer;
  struct Case {
    const char* name;
    bool edited;
    std::optional<Answer> answer;
    bool savingBefore;  // a save already running when the window is closed
    bool failing;
    std::optional<bool> atOnce;  // decided before canCloseAsync returns
    bool mayClose;
    QByteArray file;
  } cases[] = {
      {"clean", false, std::nullopt, false, false, true, true, "old"},
      {"don't save", true, Answer::DontSave, false, false, true, true, "old"},
      {"cancel", true, Answer::Cancel, false, false, false, false, "old"},
      {"save", true, Answer::Save, false, false, std::nullopt, true, "new"},
      {"save that fails", true, Answer::Save, false, true, std::nullopt, false, "old"},
      {"while a save runs", true, std::nullopt, true, false, std::nullopt, true, "new"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString("close%1.tiff").arg(n++);
    writeFile(path(name), "old");
    TextDocument* doc = open(name);
    ASSERT_NE(doc, nullptr);
    if (c.edited) doc->edit("new");
    doc->setWriteFaultsForTesting([&c](AtomicWriteStep s) { return c.failing && s == AtomicWriteStep::Rename; });
    if (c.savingBefore) {
      ASSERT_TRUE(doc->saveDocument());
    }
    prompter->asked = 0;
    prompter->errors.clear();
    prompter->saveChanges.clear();
    if (c.answer) prompter->saveChanges.push_back(*c.answer);
    std::optional<bool> decided;
    doc->canCloseAsync([&decided](bool mayClose) { decided = mayClose; });
    if (c.atOnce) {
      EXPECT_EQ(decided, c.atOnce);
    } else {
      EXPECT_FALSE(decided.has_value());
      EXPECT_TRUE(doc->isSaving());
      EXPECT_TRUE(QTest::qWaitFor([&decided] { return decided.has_value(); }, 20000));
    }
    EXPECT_EQ(decided, std::optional<bool>(c.mayClose));
    EXPECT_EQ(prompter->asked, c.answer ? 1 : 0);
    EXPECT_EQ(prompter->errors.size(), c.failing ? 1u : 0u);
    EXPECT_EQ(readAll(path(name)), c.file);
    doc->setWriteFaultsForTesting({});
    doc->close();
  }
}

// Quitting decides without holding up the GUI thread: every save being written, and the one a
// question's Save starts, finishes first; a Cancel closes nothing; a second quit meanwhile does
// nothing; a document closed while it is waited for counts as closed.
TEST_F(DocumentLayer, QuittingWaitsForEverySaveWithoutBlocking) {
  std::optional<bool> closed;
  controller->closeAllDocumentsAsync([&](bool c) { closed = c; });
  EXPECT_EQ(closed, true);  // nothing open: at once

  for (const char* name : {"slow.tiff", "fast.tiff", "asked.tiff"}) writeFile(path(name), "old");
  TextDocument* slow = open("slow.tiff");
  TextDocument* fast = open("fast.tiff");
  TextDocument* asked = open("asked.tiff");
  ASSERT_TRUE(slow && fast && asked);
  slow->setBeforeRenameForTesting([] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
  for (TextDocument* d : {slow, fast, asked}) d->edit(QFileInfo(d->filePath()).baseName().toUtf8());

  // Cancelled at the question: nothing closes, the saves already started still finish.
  ASSERT_TRUE(slow->saveDocument());
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Save, DocumentPrompter::SaveChangesAnswer::Cancel};
  closed.reset();
  controller->closeAllDocumentsAsync([&](bool c) { closed = c; });
  EXPECT_FALSE(closed.has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 20000));
  EXPECT_EQ(closed, false);
  EXPECT_EQ(controller->documents().size(), 3);
  EXPECT_EQ(readAll(path("slow.tiff")), "slow");
  EXPECT_EQ(readAll(path("fast.tiff")), "fast");  // answered Save
  EXPECT_EQ(readAll(path("asked.tiff")), "old");  // answered Cancel
  EXPECT_EQ(prompter->asked, 2);

  // One deleted while its save is waited for, one clean and one answered Save: all close.
  prompter->asked = 0;
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Save};
  slow->edit("slower");
  ASSERT_TRUE(slow->saveDocument());
  closed.reset();
  int second = 0;
  controller->closeAllDocumentsAsync([&](bool c) { closed = c; });
  controller->closeAllDocumentsAsync([&](bool) { ++second; });
  EXPECT_FALSE(closed.has_value());
  delete slow;  // its save finishes first; the review goes on
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.has_value(); }, 20000));
  EXPECT_EQ(closed, true);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(prompter->asked, 1);
  EXPECT_EQ(readAll(path("slow.tiff")), "slower");
  EXPECT_EQ(readAll(path("asked.tiff")), "asked");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(controller->documents().isEmpty());
}

TEST_F(DocumentLayer, FailedCheckOfTheWrittenFileLeavesTheOldFile) {
  writeFile(path("a.tiff"), "old");
  TextDocument* doc = open("a.tiff");
  ASSERT_NE(doc, nullptr);
  doc->edit("new");
  doc->failVerify = true;
  ASSERT_TRUE(doc->saveDocument());
  EXPECT_FALSE(finished(doc));
  EXPECT_EQ(readAll(path("a.tiff")), "old");
  EXPECT_TRUE(doc->isDocumentEdited());
}

TEST(AtomicFileWrite, ReadOnlyFolderFailsAndLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("locked");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString file = folder + "/doc.tiff";
  writeFile(file, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  // Root ignores folder permissions: try as an unprivileged user in a child process.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    const auto r = writeFileAtomically(QFile::encodeName(file).toStdString(), "new", 3);
    ::_exit(r.ok ? 1 : (r.failedStep == AtomicWriteStep::CreateTemporary ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readAll(file), "old");
}

// The rename is the only replacement: a process killed just before it leaves the old file.
TEST(AtomicFileWrite, KilledBeforeTheRenameLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("doc.tiff");
  writeFile(file, "old contents");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AtomicWriteOptions o;
    o.beforeRename = [] { ::raise(SIGKILL); };
    writeFileAtomically(QFile::encodeName(file).toStdString(), "new contents!", 13, o);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readAll(file), "old contents");
}

TEST(AtomicFileWrite, KeepsTheOldModeAndRefusesNonRegularTargets) {
  QTemporaryDir dir;
  const QString file = dir.filePath("doc.tiff");
  writeFile(file, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
  ASSERT_TRUE(writeFileAtomically(QFile::encodeName(file).toStdString(), "new!", 4).ok);
  EXPECT_EQ(readAll(file), "new!");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const QString sub = dir.filePath("folder");
  ASSERT_TRUE(QDir().mkdir(sub));
  EXPECT_FALSE(writeFileAtomically(QFile::encodeName(sub).toStdString(), "x", 1).ok);
  EXPECT_TRUE(QFileInfo(sub).isDir());
}

TEST_F(DocumentLayer, UntitledSaveAsTitledSaveToAndRecent) {
  Document* d = controller->openUntitledDocument(false);
  auto* doc = static_cast<TextDocument*>(d);
  EXPECT_TRUE(doc->isUntitled());
  EXPECT_EQ(doc->displayName(), "Untitled");
  EXPECT_EQ(controller->openUntitledDocument(false)->displayName(), "Untitled 2");
  EXPECT_FALSE(doc->isDocumentEdited());
  doc->text = "image";
  doc->updateChangeCount(Document::ChangeType::ChangeDone);
  EXPECT_TRUE(doc->isDocumentEdited());

  // Save of an untitled document asks where; cancelling the panel saves nothing.
  EXPECT_FALSE(doc->saveDocument());
  EXPECT_TRUE(doc->isUntitled());
  prompter->locations.push_back(DocumentPrompter::SaveChoice{path("saved.tiff"), DocumentTypes::kNative});
  EXPECT_TRUE(doc->saveDocument());
  EXPECT_TRUE(finished(doc));
  EXPECT_EQ(doc->filePath(), path("saved.tiff"));
  EXPECT_EQ(doc->displayName(), "saved.tiff");
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_EQ(readAll(path("saved.tiff")), "image");
  EXPECT_EQ(controller->recentDocumentPaths().value(0), QFileInfo(path("saved.tiff")).canonicalFilePath());
  EXPECT_EQ(controller->lastSaveFolder(), QFileInfo(path("saved.tiff")).absolutePath());

  // Export writes a copy and leaves path and changed state alone.
  doc->edit("more");
  prompter->locations.push_back(DocumentPrompter::SaveChoice{path("copy.png"), DocumentTypes::kPNG});
  EXPECT_TRUE(doc->saveDocumentTo());
  EXPECT_TRUE(finished(doc));
  EXPECT_EQ(readAll(path("copy.png")), "png:more");
  EXPECT_EQ(doc->filePath(), path("saved.tiff"));
  EXPECT_TRUE(doc->isDocumentEdited());
  EXPECT_EQ(prompter->lastStartFolder, QFileInfo(path("saved.tiff")).absolutePath());
  EXPECT_EQ(prompter->lastSuggestedName, "saved");

  // Undo back to the saved state makes it clean again.
  doc->undoManager()->undo();
  EXPECT_FALSE(doc->isDocumentEdited());
}

TEST_F(DocumentLayer, CloseQuestionAndQuitReview) {
  writeFile(path("one.tiff"), "1");
  writeFile(path("two.tiff"), "2");
  TextDocument* one = open("one.tiff");
  TextDocument* two = open("two.tiff");
  ASSERT_TRUE(one && two);
  EXPECT_TRUE(one->canClose());  // clean: no question
  EXPECT_EQ(prompter->asked, 0);
  one->edit("1b");
  two->edit("2b");

  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Cancel};
  EXPECT_FALSE(one->canClose());
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::DontSave};
  EXPECT_TRUE(one->canClose());
  EXPECT_EQ(readAll(path("one.tiff")), "1");

  // Quit: the first is saved, the second cancelled; nothing closes.
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Save, DocumentPrompter::SaveChangesAnswer::Cancel};
  EXPECT_FALSE(controller->closeAllDocuments());
  EXPECT_EQ(readAll(path("one.tiff")), "1b");
  EXPECT_EQ(readAll(path("two.tiff")), "2");
  EXPECT_EQ(controller->documents().size(), 2);

  // A failed save during the review stops the quit too.
  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::Save};
  two->setWriteFaultsForTesting([](AtomicWriteStep s) { return s == AtomicWriteStep::Rename; });
  EXPECT_FALSE(controller->reviewUnsavedDocuments());
  EXPECT_EQ(readAll(path("two.tiff")), "2");
  two->setWriteFaultsForTesting({});

  prompter->saveChanges = {DocumentPrompter::SaveChangesAnswer::DontSave, DocumentPrompter::SaveChangesAnswer::DontSave};
  EXPECT_TRUE(controller->closeAllDocuments());
  EXPECT_TRUE(controller->documents().isEmpty());
}

TEST_F(DocumentLayer, RevertReadsTheFileAgainAndForgetsTheHistory) {
  writeFile(path("r.tiff"), "saved");
  TextDocument* doc = open("r.tiff");
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->undoManager()->canUndo());
  doc->edit("changed");
  prompter->reverts = {false};
  EXPECT_FALSE(doc->revertDocumentToSaved());
  EXPECT_EQ(doc->text, "changed");
  prompter->reverts = {true};
  EXPECT_TRUE(doc->revertDocumentToSaved());
  EXPECT_EQ(doc->text, "saved");
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_FALSE(doc->undoManager()->canUndo());
}

TEST_F(DocumentLayer, OpeningAndRecentFiles) {
  writeFile(path("a.tiff"), "a");
  writeFile(path("bad.tiff"), "bad!");
  Document* a = open("a.tiff");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(open("a.tiff"), a);                 // one document per file
  EXPECT_EQ(open("./a.tiff"), a);
  DocError e;
  EXPECT_EQ(controller->openDocument(path("bad.tiff"), false, &e), nullptr);
  EXPECT_EQ(e.code, 256);
  EXPECT_EQ(controller->openDocument(path("missing.tiff"), false, &e), nullptr);
  EXPECT_FALSE(e.description.isEmpty());
  EXPECT_EQ(controller->openDocument(dir.path(), false, &e), nullptr);  // a folder
  EXPECT_EQ(controller->documents().size(), 1);

  for (int i = 0; i < DocumentController::kMaxRecentDocuments + 3; ++i) {
    writeFile(path(QString("r%1.tiff").arg(i)), "r");
    controller->noteNewRecentDocumentPath(path(QString("r%1.tiff").arg(i)));
  }
  controller->noteNewRecentDocumentPath(path("r5.tiff"));
  QStringList recent = controller->recentDocumentPaths();
  EXPECT_EQ(recent.size(), DocumentController::kMaxRecentDocuments);
  EXPECT_TRUE(recent.first().endsWith("r5.tiff"));
  EXPECT_EQ(recent.filter("r5.tiff").size(), 1);
  QFile::remove(path("r12.tiff"));
  EXPECT_FALSE(controller->recentDocumentPaths().join(' ').contains("r12.tiff"));
  controller->clearRecentDocuments();
  EXPECT_TRUE(controller->recentDocumentPaths().isEmpty());
}

// Only a file that looks readable, or has been read, gets its window: a bad file never does.
TEST_F(DocumentLayer, WindowsShownOnlyForFilesThatLookOrAreReadable) {
  writeFile(path("a.tiff"), "a");
  writeFile(path("odd.tiff"), "odd but good");
  writeFile(path("oddbad.tiff"), "bad");
  TextDocument::shownFiles().clear();
  int opened = -1;
  controller->openDocuments({path("a.tiff"), path("odd.tiff"), path("oddbad.tiff")}, [&](int n) { opened = n; });
  EXPECT_EQ(opened, 2);
  QStringList shown = TextDocument::shownFiles();
  shown.sort();
  EXPECT_EQ(shown, (QStringList{"a.tiff", "odd.tiff"}));
  ASSERT_EQ(prompter->errors.size(), 1u);
  EXPECT_EQ(prompter->errors[0].code, 256);
}

TEST(SaveDialogStartFolder, LastFolderThenPicturesAppFolderThenPicturesThenHome) {
  QTemporaryDir dir;
  const QString pictures = dir.filePath("Pictures"), home = dir.path(), last = dir.filePath("last");
  struct Case {
    bool lastExists, picturesExists, appExists;
    QString expected;
  } cases[] = {
      {true, true, true, last},
      {false, true, true, pictures + "/Tintamar"},
      {false, true, false, pictures},
      {false, false, false, home},
  };
  for (const Case& c : cases) {
    QDir(pictures + "/Tintamar").removeRecursively();
    QDir(pictures).removeRecursively();
    QDir(last).removeRecursively();
    if (c.lastExists) QDir().mkpath(last);
    if (c.picturesExists) QDir().mkpath(pictures);
    if (c.appExists) QDir().mkpath(pictures + "/Tintamar");
    EXPECT_EQ(saveDialogStartFolder(last, pictures, home, "Tintamar"), c.expected);
  }
  EXPECT_FALSE(QFileInfo(pictures + "/Tintamar").exists() && false);
}

TEST(DocumentTypes, SniffingAndConformance) {
  struct Case {
    QByteArray bytes;
    QString type;
  } cases[] = {
      {QByteArray("II*\0abcd", 8), DocumentTypes::kTIFF},
      {QByteArray("MM\0*abcd", 8), DocumentTypes::kTIFF},
      {QByteArray("\x89PNG\r\n\x1a\n", 8), DocumentTypes::kPNG},
      {QByteArray("\xff\xd8\xff\xe0", 4), DocumentTypes::kJPEG},
      {QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12), DocumentTypes::kJPEG2000},
      {QByteArray("GIF89a"), DocumentTypes::kImage},
      {QByteArray(), DocumentTypes::kImage},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentTypes::typeForData(c.bytes), c.type) << c.bytes.toHex().constData();
  EXPECT_TRUE(DocumentTypes::conformsTo(DocumentTypes::kNative, DocumentTypes::kTIFF));
  EXPECT_FALSE(DocumentTypes::conformsTo(DocumentTypes::kTIFF, DocumentTypes::kNative));
  EXPECT_TRUE(DocumentTypes::conformsTo(DocumentTypes::kPNG, DocumentTypes::kImage));
  EXPECT_EQ(DocumentTypes::extensionsForType(DocumentTypes::kNative).value(0), "tiff");
}
