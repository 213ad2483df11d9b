// File helpers in temporary folders: unique names claimed exclusively (also against concurrent
// claimers), directory assertion, subfolders, symbolic-link aliases and the Trash test.
#include "FileManager+LWExtras.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ASSERT_TRUE returns from the function it stands in, so this helper must return void, and a
// failed open ends touch but not the test that called it. WriteOnly truncates a file that exists
// already.
void touch(const QString& path, const QByteArray& content = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

// The calls build on each other: a successful call leaves an empty claim behind, so the same
// request moves on to the next number. With picture.tiff and picture-1.tiff present, the first
// answer is -2 and the second -3.
TEST(FileManager, UniqueFilenames) {
  QTemporaryDir dir;
  touch(dir.filePath("picture.tiff"), "old");
  touch(dir.filePath("picture-1.tiff"), "old");
  EXPECT_EQ(uniqueFilenameFromFilename("picture.tiff", dir.path()), QStringLiteral("picture-2.tiff"));
  EXPECT_TRUE(QFile::exists(dir.filePath("picture-2.tiff")));  // claimed
  EXPECT_EQ(uniqueFilenameFromFilename("picture.tiff", dir.path()), QStringLiteral("picture-3.tiff"));
  // Without an extension the number goes at the end. A leading dot starts no extension, so the
  // second .hidden becomes .hidden-1 and not -1.hidden.
  EXPECT_EQ(uniqueFilenameFromFilename("notes", dir.path()), QStringLiteral("notes"));
  EXPECT_EQ(uniqueFilenameFromFilename("notes", dir.path()), QStringLiteral("notes-1"));
  EXPECT_EQ(uniqueFilenameFromFilename(".hidden", dir.path()), QStringLiteral(".hidden"));
  EXPECT_EQ(uniqueFilenameFromFilename(".hidden", dir.path()), QStringLiteral(".hidden-1"));

  QFile old(dir.filePath("picture.tiff"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old"));  // never overwritten

  // A name must be a single path component. Anything that could leave the folder, or name the
  // folder itself, gives an empty optional.
  for (const char* refused : {"", "a/b.tiff", ".", "..", "../escape.tiff"})
    EXPECT_FALSE(uniqueFilenameFromFilename(QString::fromLatin1(refused), dir.path())) << refused;
  EXPECT_FALSE(uniqueFilenameFromFilename("picture.tiff", dir.filePath("missing")));
}

TEST(FileManager, ConcurrentClaimersNeverShareAName) {
  QTemporaryDir dir;
  std::mutex lock;
  QStringList names;
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        // The claim runs outside the lock so that the threads really race for names. The mutex
        // guards only the shared list.
        const auto name = uniqueFilenameFromFilename("drag.png", dir.path());
        std::lock_guard guard(lock);
        // A refused claim is recorded as an empty string, which the check after the join finds;
        // the set then shows that no two of the 8 * 10 names are equal.
        names << name.value_or(QString());
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(names.size(), 80);
  EXPECT_FALSE(names.contains(QString()));
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 80);
}

TEST(FileManager, AssertDirectoryAtPath) {
  QTemporaryDir dir;
  const QString deep = dir.filePath("a/b/c");
  EXPECT_TRUE(assertDirectoryAtPath(deep));
  EXPECT_TRUE(directoryExistsAtPath(deep));
  EXPECT_TRUE(assertDirectoryAtPath(deep + "/"));  // exists already
  touch(dir.filePath("file"));
  // A regular file cannot hold a folder, so the path cannot be made.
  EXPECT_FALSE(assertDirectoryAtPath(dir.filePath("file/sub")));
  EXPECT_TRUE(regularFileExistsAtPath(dir.filePath("file")));
  EXPECT_FALSE(regularFileExistsAtPath(deep));

  // Many threads asserting the same new path: each sees success although only one made each level.
  std::vector<std::thread> workers;
  // Workers only count failures in an atomic, and the main thread judges the sum after joining
  // them.
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t)
    workers.emplace_back([&] { failures += assertDirectoryAtPath(dir.filePath("x/y/z/w")) ? 0 : 1; });
  for (auto& w : workers) w.join();
  EXPECT_EQ(failures, 0);
}

TEST(FileManager, FoldersAliasesAndTrash) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("one");
  QDir(dir.path()).mkpath(".two");
  touch(dir.filePath("plain"));
  ASSERT_TRUE(QFile::link(dir.filePath("one"), dir.filePath("link-to-one")));
  // Hidden folders and links to folders count, plain files don't. Sorting makes the comparison
  // independent of listing order.
  QStringList folders = foldersDirectlyUnderPath(dir.path());
  folders.sort();
  EXPECT_EQ(folders, (QStringList{dir.filePath(".two"), dir.filePath("link-to-one"), dir.filePath("one")}));
  EXPECT_TRUE(foldersDirectlyUnderPath(dir.filePath("plain")).isEmpty());

  EXPECT_TRUE(isAlias(dir.filePath("link-to-one")));
  EXPECT_FALSE(isAlias(dir.filePath("one")));
  // The second argument is the folder that receives the link, which takes the name of its target:
  // one/plain.
  ASSERT_TRUE(createFinderAliasFromPath(dir.filePath("plain"), dir.filePath("one")));
  // The expected path is canonical because the temporary folder may itself be reached through a
  // link.
  EXPECT_EQ(resolveFinderAlias(dir.filePath("one/plain")), QFileInfo(dir.filePath("plain")).canonicalFilePath());
  QFile::remove(dir.filePath("plain"));
  EXPECT_FALSE(resolveFinderAlias(dir.filePath("one/plain")));  // dangling

  const QString uid = QString::number(getuid());
  QDir(dir.path()).mkpath("data/Trash/files");
  QDir(dir.path()).mkpath(".Trash-" + uid + "/files");
  QDir(dir.path()).mkpath(".Trash/" + uid + "/files");
  touch(dir.filePath("data/Trash/files/a"));
  touch(dir.filePath(".Trash-" + uid + "/files/b"));
  touch(dir.filePath(".Trash/" + uid + "/files/c"));
  touch(dir.filePath("one/d"));
  // This moves the home Trash into the temporary folder and must come before the isInTrash calls.
  // The variable belongs to the whole process, so it is removed again at the end.
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
  EXPECT_TRUE(isInTrash(dir.filePath("data/Trash/files/a")));
  EXPECT_TRUE(isInTrash(dir.filePath(".Trash-" + uid + "/files/b")));
  EXPECT_TRUE(isInTrash(dir.filePath(".Trash/" + uid + "/files/c")));
  EXPECT_FALSE(isInTrash(dir.filePath("one/d")));
  EXPECT_FALSE(isInTrash(dir.filePath("missing")));
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
