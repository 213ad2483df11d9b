// Tests of URL reading from dropped data: the four option sets over real temporary files,
// folders, a web URL and missing files.
#include "Pasteboard+LWExtras.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks which URLs each of the four option sets accepts, first one URL at a time and then as a
// filter over a dropped list. Both tests build this fixture, whose constructor creates the files
// and folder before it forms the URLs. The temporary folder belongs to the fixture and is removed
// with it, so the URLs are useful only while the fixture lives.
struct Fixture {
  QTemporaryDir dir;
  QUrl png, pngWithoutExtension, folderNamedPng, text, textNamedPng, missing, web;

  Fixture() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(dir.filePath("photo.png"), "PNG");
    // The format is passed explicitly because this name has no suffix from which QImage could
    // infer it.
    image.save(dir.filePath("photo"), "PNG");
    QDir(dir.path()).mkdir("x.png");
    QFile t(dir.filePath("notes.txt"));
    t.open(QIODevice::WriteOnly);
    t.write("just some words\n");
    // Closing flushes the text to disk; the copy below reads the file by path and could otherwise
    // miss the buffered words.
    t.close();
    QFile::copy(dir.filePath("notes.txt"), dir.filePath("fake.png"));
    png = QUrl::fromLocalFile(dir.filePath("photo.png"));
    pngWithoutExtension = QUrl::fromLocalFile(dir.filePath("photo"));
    folderNamedPng = QUrl::fromLocalFile(dir.filePath("x.png"));
    text = QUrl::fromLocalFile(dir.filePath("notes.txt"));
    textNamedPng = QUrl::fromLocalFile(dir.filePath("fake.png"));
    // Nothing is created under this name, so the URL is well formed but points to no file.
    missing = QUrl::fromLocalFile(dir.filePath("gone.png"));
    web = QUrl("http://example.com/photo.png");
  }
};

}  // namespace

TEST(PasteboardExtras, EachOptionSetAcceptsItsKindOfURL) {
  Fixture f;
  ASSERT_TRUE(f.dir.isValid());
  struct Case {
    const char* what;
    QUrl url;
    bool file, folder, either, image;
  };
  // In each row the third flag is true when either of the first two is. Image acceptance follows
  // the content and not the suffix: the PNG without extension passes, while the text and the
  // folder with .png names do not.
  const std::vector<Case> cases = {
      {"PNG", f.png, true, false, true, true},
      {"PNG without extension", f.pngWithoutExtension, true, false, true, true},
      {"folder named x.png", f.folderNamedPng, false, true, true, false},
      {"text file", f.text, true, false, true, false},
      {"text file named .png", f.textNamedPng, true, false, true, false},
      {"missing file", f.missing, false, false, false, false},
      {"http URL", f.web, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(urlMatchesReadingOptions(c.url, classReadingOptionsForFileURLs()), c.file) << c.what;
    EXPECT_EQ(urlMatchesReadingOptions(c.url, classReadingOptionsForFolderURLs()), c.folder) << c.what;
    EXPECT_EQ(urlMatchesReadingOptions(c.url, classReadingOptionsForFileAndFolderURLs()), c.either) << c.what;
    EXPECT_EQ(urlMatchesReadingOptions(c.url, classReadingOptionsForImageFileURLs()), c.image) << c.what;
  }
}

TEST(PasteboardExtras, ReadsTheMatchingURLsInOrder) {
  Fixture f;
  QMimeData data;
  data.setUrls({f.web, f.pngWithoutExtension, f.text, f.folderNamedPng, f.png, f.missing});
  // Two of the six URLs survive, in dropped order: the PNG without extension was listed before
  // photo.png.
  EXPECT_EQ(readURLs(data, classReadingOptionsForImageFileURLs()), (QList<QUrl>{f.pngWithoutExtension, f.png}));
  EXPECT_EQ(readURLs(data, classReadingOptionsForFolderURLs()), QList<QUrl>{f.folderNamedPng});
  QMimeData none;
  // Plain text that looks like a path is not a URL list, so the result is empty.
  none.setText("/not/a/url/list");
  EXPECT_TRUE(readURLs(none, classReadingOptionsForFileAndFolderURLs()).isEmpty());
}
