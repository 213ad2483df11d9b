// The application in process: a photograph opened, a hue picked, the target moved, a mask stroke
// painted, saved natively, closed and reopened with the same source, mask, settings and result;
// drops and pastes with injected answers; bad files that change nothing.
#include "BitmapImageRep+PixelAccess.h"
#include "DocumentController.h"
#include "DocumentPrompter.h"
#include "DocumentTypes.h"
#include "ImageEncoder.h"
#include "AtomicFileWrite.h"
#include "TIFFDirectories.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "TintamarPicking.h"
#include "TintamarVC.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <algorithm>
#include <deque>
#include <iterator>
#include <optional>
#include <gtest/gtest.h>

namespace {

// Four quadrants of clearly different hues with a gentle gradient, so the colour table has work.
std::shared_ptr<BitmapImageRep> photograph(int w = 96, int h = 64) {
  BitmapImageRep::Layout l;
  l.pixelsWide = w;
  l.pixelsHigh = h;
  l.bitsPerSample = 8;
  l.samplesPerPixel = 3;
  l.hasAlpha = false;
  auto rep = BitmapImageRep::create(l, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = rep->bitmapData() + y * rep->bytesPerRow() + x * 3;
      const int shade = (x + y) % 40;
      if (x < w / 2 && y < h / 2) p[0] = uint8_t(200 + shade / 2), p[1] = uint8_t(30 + shade), p[2] = 30;   // red
      else if (y < h / 2) p[0] = 40, p[1] = uint8_t(160 + shade), p[2] = 50;                               // green
      else if (x < w / 2) p[0] = 40, p[1] = 60, p[2] = uint8_t(180 + shade);                               // blue
      else p[0] = p[1] = p[2] = uint8_t(100 + shade);                                                       // grey
    }
  return rep;
}

void writeImage(const QString& path, const BitmapImageRep& rep, ImageFileType type) {
  ImageEncodeOptions o;
  o.type = type;
  auto bytes = encodeImage(rep, o);
  ASSERT_TRUE(bytes);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
}

QByteArray pixels(const std::shared_ptr<BitmapImageRep>& rep) {
  if (!rep) return "<none>";
  QByteArray out;
  const int64_t row = rep->pixelsWide() * rep->bitsPerPixel() / 8;
  for (int64_t y = 0; y < rep->pixelsHigh(); ++y)
    out.append(reinterpret_cast<const char*>(rep->bitmapData() + y * rep->bytesPerRow()), qsizetype(row));
  return out;
}

class Prompter : public DocumentPrompter {
 public:
  std::deque<SaveChoice> locations;
  std::vector<DocError> errors;
  int askedToSave = 0;
  SaveChangesAnswer answer = SaveChangesAnswer::DontSave;
  SaveChangesAnswer askToSaveChanges(Document&) override {
    ++askedToSave;
    return answer;
  }
  std::optional<SaveChoice> chooseSaveLocation(Document&, Document::SaveOperation, const QString&, const QString&,
                                               const QStringList&) override {
    if (locations.empty()) return std::nullopt;
    SaveChoice c = locations.front();
    locations.pop_front();
    return c;
  }
  QStringList chooseFilesToOpen(QWidget*, const QString&) override { return {}; }
  bool confirmRevert(Document&) override { return true; }
  void showError(Document*, const DocError& e) override { errors.push_back(e); }
};

struct Application : ::testing::Test {
  QTemporaryDir dir;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<DocumentController> controller;
  Prompter* prompter = nullptr;

  static void SetUpTestSuite() { QStandardPaths::setTestModeEnabled(true); }
  void SetUp() override {
    defaults = std::make_unique<UserDefaults>(dir.filePath("settings.ini"));
    controller = std::make_unique<DocumentController>([] { return new MainWindowDoc; }, *defaults);
    DocumentController::setShared(controller.get());
    auto p = std::make_unique<Prompter>();
    prompter = p.get();
    controller->setPrompter(std::move(p));
  }
  void TearDown() override {
    for (Document* d : controller->documents()) delete d;
    DocumentController::setShared(nullptr);
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  MainWindowDoc* open(const QString& file, DocError* error = nullptr) {
    DocError e;
    auto* d = qobject_cast<MainWindowDoc*>(controller->openDocument(file, true, error ? error : &e));
    return d;
  }
  static bool ready(MainWindowDoc* d) {
    TintamarVC* vc = d->windowController()->tintamarVC();
    return QTest::qWaitFor([vc] { return vc->isReady(); }, 20000);
  }
  // The photograph written as beach.png, opened, and shifted to targetHue with its result shown;
  // null (and a failure recorded) when it does not get there.
  MainWindowDoc* openShiftedBeach(double targetHue) {
    writeImage(path("beach.png"), *photograph(), ImageFileType::PNG);
    MainWindowDoc* doc = open(path("beach.png"));
    if (!doc || !ready(doc)) {
      ADD_FAILURE() << "beach.png did not open";
      return nullptr;
    }
    doc->windowController()->tintamarVC()->setTargetHue(targetHue);
    doc->windowController()->tintamarVC()->waitForCurrentResult();
    return doc;
  }
  // Drops and pastes are read off the GUI thread: wait for what follows from one.
  static void take(MainWindowDoc* d, const QMimeData* data) {
    d->takeData(data);
    ASSERT_TRUE(QTest::qWaitFor([d] { return !d->isReading(); }, 20000));
  }
  // A save is written off the GUI thread; its outcome arrives through the event loop.
  static bool saveFinished(Document* d) {
    EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isSaving(); }, 20000));
    return d->waitForSave();
  }
  static void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
};

QByteArray fileContents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::optional<std::string> artistOf(const QString& path) {
  const QByteArray bytes = fileContents(path);
  return readTIFFDirectories(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())).artist;
}

QAction* menuAction(MainWindowWC* wc, const QString& text) {
  for (QAction* a : wc->window()->findChildren<QAction*>())
    if (a->text() == text) return a;
  ADD_FAILURE() << "no action " << text.toStdString();
  static QAction none;
  return &none;
}

QMimeData* imageData(const BitmapImageRep& rep) {
  ImageEncodeOptions o;
  o.type = ImageFileType::PNG;
  auto bytes = encodeImage(rep, o);
  auto* m = new QMimeData;
  m->setData("image/png", QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
  return m;
}

}  // namespace

TEST_F(Application, OpenPickShiftPaintSaveCloseReopen) {
  writeImage(path("beach.png"), *photograph(), ImageFileType::PNG);
  MainWindowDoc* doc = open(path("beach.png"));
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->isUntitled());
  EXPECT_EQ(doc->displayName(), "beach (hue-shifted).tiff");
  ASSERT_TRUE(ready(doc));
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  ASSERT_TRUE(QTest::qWaitFor([wc] { return wc->outputImageRep() != nullptr; }, 10000));
  EXPECT_TRUE(doc->isDocumentEdited());  // an untitled document holding images asks before closing
  EXPECT_TRUE(wc->resultBarEnabled());
  EXPECT_FALSE(wc->isSpinning());

  // Pick the green quadrant's hue, move the target, paint a stroke.
  const auto source = vc->sourceRep();
  const double green = pickedHue(*vc, *source, QPointF(70, 10));
  setSelectionHueFromPick(*vc, *source, QPointF(70, 10));
  const RangeValues range = rangeFromDictionary(vc->sourceHueValues());
  EXPECT_NEAR(LWWrapIntoRange((range.lower + range.upper) / 2, 0, 1), green, 1e-9);
  vc->setTargetHue(0.9);
  auto mask = vc->ensureExclusionMask();
  ASSERT_TRUE(mask);
  for (int y = 0; y < 10; ++y) std::memset(mask->bitmapData() + y * mask->bytesPerRow() + 50, 0, 20);
  vc->exclusionMaskPainted();
  const auto shifted = vc->shiftedImageRep();
  ASSERT_TRUE(shifted);
  // The green quadrant changed, except under the mask.
  EXPECT_NE(std::memcmp(shifted->bitmapData() + 30 * shifted->bytesPerRow() + 70 * 3,
                        source->bitmapData() + 30 * source->bytesPerRow() + 70 * 3, 3), 0);
  EXPECT_EQ(std::memcmp(shifted->bitmapData() + 5 * shifted->bytesPerRow() + 60 * 3,
                        source->bitmapData() + 5 * source->bytesPerRow() + 60 * 3, 3), 0);

  const TintamarSettings settings = vc->settings();
  const QByteArray sourcePixels = pixels(source), maskPixels = pixels(mask), resultPixels = pixels(shifted);

  prompter->locations.push_back({path("beach (hue-shifted).tiff"), DocumentTypes::kNative});
  ASSERT_TRUE(doc->saveDocument());
  ASSERT_TRUE(saveFinished(doc)) << (prompter->errors.empty() ? "" : prompter->errors[0].recovery.toStdString());
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_EQ(doc->filePath(), path("beach (hue-shifted).tiff"));
  doc->close();
  settle();
  EXPECT_TRUE(controller->documents().isEmpty());

  MainWindowDoc* again = open(path("beach (hue-shifted).tiff"));
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->isUntitled());
  EXPECT_TRUE(again->isTintamarTIFF());
  ASSERT_TRUE(ready(again));
  TintamarVC* vc2 = again->windowController()->tintamarVC();
  EXPECT_EQ(pixels(vc2->sourceRep()), sourcePixels);
  EXPECT_EQ(pixels(vc2->exMaskRep()), maskPixels);
  // Every stored setting comes back; the gamma at single precision, as the block keeps it, and the
  // ranges' middles (not stored) from their bounds.
  TintamarSettings expected = settings, reread = vc2->settings();
  expected.displayGamma = double(float(settings.displayGamma));
  for (RangeValues* r : {&expected.sourceHueValues, &expected.sourceSatValues, &expected.sourceBriValues,
                         &reread.sourceHueValues, &reread.sourceSatValues, &reread.sourceBriValues})
    r->middle = 0;
  EXPECT_EQ(reread, expected);
  EXPECT_DOUBLE_EQ(reread.targetHue, 0.9);
  EXPECT_EQ(pixels(vc2->shiftedImageRep()), resultPixels);
  EXPECT_FALSE(again->isDocumentEdited());  // a titled native document is clean until an edit
  EXPECT_FALSE(again->undoManager()->canUndo());
}

TEST_F(Application, DropsAndPastesWithInjectedAnswers) {
  writeImage(path("first.png"), *photograph(), ImageFileType::PNG);
  writeImage(path("second.png"), *photograph(64, 64), ImageFileType::PNG);
  MainWindowDoc* doc = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
  ASSERT_NE(doc, nullptr);
  int asked = 0;
  std::deque<MainWindowDoc::DropAnswer> answers;
  doc->setDropQuestion([&](MainWindowDoc&) {
    ++asked;
    auto a = answers.front();
    answers.pop_front();
    return a;
  });
  std::vector<DocError> alerts;
  doc->setAlert([&](MainWindowDoc&, const DocError& e) { alerts.push_back(e); });

  // No source: a paste loads without asking.
  std::unique_ptr<QMimeData> pasted(imageData(*photograph()));
  EXPECT_TRUE(doc->canTakeData(pasted.get()));
  take(doc, pasted.get());
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(doc->imageReps().size(), 1u);
  ASSERT_TRUE(ready(doc));
  TintamarVC* vc = doc->windowController()->tintamarVC();
  auto mask = vc->ensureExclusionMask();
  std::memset(mask->bitmapData(), 0, 16);
  const auto firstSource = vc->sourceRep();

  // With a source: Cancel changes nothing; Open in new window leaves this document alone.
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(path("second.png"))});
  answers = {MainWindowDoc::DropAnswer::Cancel, MainWindowDoc::DropAnswer::OpenInNewWindow};
  take(doc, &file);
  EXPECT_EQ(vc->sourceRep(), firstSource);
  take(doc, &file);
  EXPECT_EQ(vc->sourceRep(), firstSource);
  EXPECT_EQ(controller->documents().size(), 2);
  EXPECT_EQ(asked, 2);

  // Replace: one undo step that brings back the old list with the painted mask.
  answers = {MainWindowDoc::DropAnswer::Replace};
  take(doc, &file);
  EXPECT_NE(vc->sourceRep(), firstSource);
  EXPECT_EQ(vc->sourceRep()->pixelsWide(), 64);
  EXPECT_EQ(doc->imageFilePath(), QFileInfo(path("second.png")).absoluteFilePath());
  doc->undoManager()->closeEventTurnGroup();
  EXPECT_EQ(doc->undoManager()->undoActionName(), "Load Image File");
  doc->undoManager()->undo();
  EXPECT_EQ(vc->sourceRep(), firstSource);
  ASSERT_TRUE(vc->exMaskRep());
  EXPECT_EQ(vc->exMaskRep()->bitmapData()[0], 0);  // the painted mask came back

  // A grey image is refused with the alert; nothing changes.
  BitmapImageRep::Layout grey;
  grey.pixelsWide = grey.pixelsHigh = 8;
  grey.samplesPerPixel = 1;
  grey.hasAlpha = false;
  auto g = BitmapImageRep::create(grey, ColorSpace::genericGray());
  writeImage(path("grey.png"), *g, ImageFileType::PNG);
  QMimeData greyFile;
  greyFile.setUrls({QUrl::fromLocalFile(path("grey.png"))});
  answers = {MainWindowDoc::DropAnswer::Replace};
  take(doc, &greyFile);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].code, 256);
  EXPECT_EQ(alerts[0].description, MainWindowDoc::rgbImageError().description);
  EXPECT_EQ(vc->sourceRep(), firstSource);

  // A native file dropped opens as its own document, read whole; this one is unchanged.
  prompter->locations.push_back({path("saved.tiff"), DocumentTypes::kNative});
  ASSERT_TRUE(ready(doc));
  ASSERT_TRUE(doc->saveDocumentAs());
  ASSERT_TRUE(saveFinished(doc)) << (prompter->errors.empty() ? "" : prompter->errors[0].recovery.toStdString());
  const int before = int(controller->documents().size());
  QMimeData native;
  native.setUrls({QUrl::fromLocalFile(path("saved.tiff"))});
  const int askedBefore = asked;
  take(doc, &native);
  EXPECT_EQ(asked, askedBefore);
  EXPECT_EQ(vc->sourceRep(), firstSource);
  EXPECT_EQ(int(controller->documents().size()), before);  // already open: that document is shown
}

TEST_F(Application, BadFilesOpenNothingAndSayWhy) {
  QFile junk(path("junk.jpg"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("\xff\xd8\xff\xe0 this is not really a JPEG");
  junk.close();
  writeImage(path("truncated.png"), *photograph(), ImageFileType::PNG);
  QFile t(path("truncated.png"));
  ASSERT_TRUE(t.open(QIODevice::ReadWrite));
  t.resize(t.size() / 2);
  t.close();
  BitmapImageRep::Layout grey;
  grey.pixelsWide = grey.pixelsHigh = 8;
  grey.samplesPerPixel = 1;
  grey.hasAlpha = false;
  writeImage(path("grey.png"), *BitmapImageRep::create(grey, ColorSpace::genericGray()), ImageFileType::PNG);

  struct Case {
    const char* file;
    int code;
  } cases[] = {{"junk.jpg", 259}, {"truncated.png", 259}, {"grey.png", 256}, {"missing.png", 260}};
  for (const Case& c : cases) {
    DocError e;
    EXPECT_EQ(open(path(c.file), &e), nullptr) << c.file;
    EXPECT_EQ(e.code, c.code) << c.file;
    EXPECT_FALSE(e.description.isEmpty()) << c.file;
  }
  DocError e;
  open(path("grey.png"), &e);
  EXPECT_EQ(e.description, MainWindowDoc::rgbFileError().description);
  EXPECT_TRUE(controller->documents().isEmpty());
}

// Counts the windows shown while it exists.
struct ShownWindows : QObject {
  QStringList titles;
  ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::Show && w && w->isWindow()) titles << w->windowTitle();
    return false;
  }
};

// Open, Open Recent and the command line read files off the GUI thread: a file whose header is
// whole gets its window at once, the images follow; a bad file says why through the prompter
// without a window flashing first.
TEST_F(Application, FilesOpenInTheBackground) {
  writeImage(path("beach.png"), *photograph(), ImageFileType::PNG);
  QFile junk(path("junk.jpg"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("\xff\xd8\xff\xe0 this is not really a JPEG");
  junk.close();
  BitmapImageRep::Layout grey;
  grey.pixelsWide = grey.pixelsHigh = 8;
  grey.samplesPerPixel = 1;
  grey.hasAlpha = false;
  writeImage(path("grey.png"), *BitmapImageRep::create(grey, ColorSpace::genericGray()), ImageFileType::PNG);

  std::optional<int> opened;
  ShownWindows shown;
  controller->openDocuments({path("junk.jpg"), path("beach.png"), path("grey.png"), path("missing.png")},
                            [&](int n) { opened = n; });
  ASSERT_EQ(controller->documents().size(), 3);  // the missing file is not even read
  for (Document* d : controller->documents()) {  // only the good file's window, spinning meanwhile
    MainWindowWC* wc = qobject_cast<MainWindowDoc*>(d)->windowController();
    EXPECT_EQ(wc != nullptr, d->displayName() == "beach (hue-shifted).tiff" || d->displayName() == "beach.png")
        << d->displayName().toStdString();
    if (wc) {
      EXPECT_TRUE(wc->isSpinning());
    }
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 20000));
  EXPECT_EQ(*opened, 1);
  settle();
  EXPECT_EQ(shown.titles.size(), 1) << shown.titles.join(", ").toStdString();
  ASSERT_EQ(controller->documents().size(), 1);
  auto* doc = qobject_cast<MainWindowDoc*>(controller->documents().front());
  EXPECT_EQ(doc->displayName(), "beach (hue-shifted).tiff");
  ASSERT_EQ(doc->imageReps().size(), 1u);
  EXPECT_EQ(doc->imageReps().front()->pixelsWide(), 96);
  EXPECT_FALSE(doc->undoManager()->canUndo());  // reading registers no "Load Image"
  EXPECT_EQ(controller->recentDocumentPaths(), QStringList{QFileInfo(path("beach.png")).canonicalFilePath()});
  ASSERT_TRUE(ready(doc));
  ASSERT_TRUE(QTest::qWaitFor([doc] { return doc->windowController()->outputImageRep() != nullptr; }, 10000));

  // Each failure once, in the order the readings end: junk (259), grey (256), missing (260).
  std::vector<int> codes;
  for (const DocError& e : prompter->errors) {
    codes.push_back(e.code);
    EXPECT_FALSE(e.description.isEmpty()) << e.code;
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{256, 259, 260}));
}

TEST_F(Application, WindowClosedWhileItsFileIsReadTakesNothing) {
  writeImage(path("beach.png"), *photograph(), ImageFileType::PNG);
  std::optional<int> opened;
  controller->openDocuments({path("beach.png")}, [&](int n) { opened = n; });
  ASSERT_EQ(controller->documents().size(), 1);
  controller->documents().front()->close();
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 20000));
  EXPECT_EQ(*opened, 0);
  QTest::qWait(50);  // the reading's result, if any, arrives and is dropped
  EXPECT_TRUE(controller->documents().isEmpty());
  EXPECT_TRUE(prompter->errors.empty());
}

// Revert reads the file as Open does: off the GUI thread with the spinner turning; a success
// brings back the saved settings and forgets the history, a failure says why and changes nothing,
// and a window closed meanwhile takes nothing.
TEST_F(Application, RevertReadsInTheBackgroundAndAFailureChangesNothing) {
  MainWindowDoc* doc = openShiftedBeach(0.25);
  ASSERT_NE(doc, nullptr);
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  prompter->locations.push_back({path("beach.tiff"), DocumentTypes::kNative});
  ASSERT_TRUE(doc->saveDocument());
  ASSERT_TRUE(saveFinished(doc));
  const QByteArray saved = [&] {
    QFile f(path("beach.tiff"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const QByteArray sourcePixels = pixels(vc->sourceRep());

  // Success.
  vc->setTargetHue(0.6);
  ASSERT_TRUE(QTest::qWaitFor([vc] { return vc->isReady(); }, 20000));
  ASSERT_TRUE(doc->isDocumentEdited());
  ASSERT_TRUE(doc->revertDocumentToSaved());
  EXPECT_TRUE(doc->isReading());
  EXPECT_TRUE(wc->isSpinning());
  EXPECT_DOUBLE_EQ(vc->settings().targetHue, 0.6);  // nothing taken before the reading ends
  ASSERT_TRUE(QTest::qWaitFor([doc] { return !doc->isReading(); }, 20000));
  ASSERT_TRUE(ready(doc));
  EXPECT_DOUBLE_EQ(vc->settings().targetHue, 0.25);
  EXPECT_EQ(pixels(vc->sourceRep()), sourcePixels);
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_FALSE(doc->undoManager()->canUndo());
  EXPECT_EQ(doc->filePath(), path("beach.tiff"));
  EXPECT_TRUE(prompter->errors.empty());

  // Failure: the file was damaged meanwhile; the edit, its undo step and the images stay.
  vc->setTargetHue(0.7);
  ASSERT_TRUE(QTest::qWaitFor([vc] { return vc->isReady(); }, 20000));
  doc->undoManager()->closeEventTurnGroup();
  const auto shownSource = vc->sourceRep();
  const QString tag = doc->artistTag();
  {
    QFile f(path("beach.tiff"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("II*\0 damaged");
  }
  ASSERT_TRUE(doc->revertDocumentToSaved());
  ASSERT_TRUE(QTest::qWaitFor([doc] { return !doc->isReading(); }, 20000));
  ASSERT_EQ(prompter->errors.size(), 1u);
  EXPECT_FALSE(prompter->errors[0].description.isEmpty());
  EXPECT_DOUBLE_EQ(vc->settings().targetHue, 0.7);
  EXPECT_EQ(vc->sourceRep(), shownSource);
  EXPECT_EQ(doc->artistTag(), tag);
  EXPECT_TRUE(doc->isTintamarTIFF());
  EXPECT_TRUE(doc->isDocumentEdited());
  EXPECT_TRUE(doc->undoManager()->canUndo());
  EXPECT_EQ(doc->filePath(), path("beach.tiff"));
  EXPECT_FALSE(wc->isSpinning());

  // Closed while reverting: the reading's result is dropped.
  {
    QFile f(path("beach.tiff"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(saved);
  }
  ASSERT_TRUE(doc->revertDocumentToSaved());
  doc->close();
  settle();
  QTest::qWait(100);
  settle();
  EXPECT_TRUE(controller->documents().isEmpty());
  EXPECT_EQ(prompter->errors.size(), 1u);
}

// A save is written off the GUI thread: meanwhile the spinner turns and the save commands wait; a
// change made meanwhile is not in the file and keeps the document changed.
TEST_F(Application, AnEditDuringASaveIsNotInTheFileAndKeepsTheDocumentChanged) {
  MainWindowDoc* doc = openShiftedBeach(0.25);
  ASSERT_NE(doc, nullptr);
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  ASSERT_TRUE(QTest::qWaitFor([wc] { return !wc->isSpinning(); }, 20000));
  const std::string block = vc->hexEncodedStringFromHueShiftParameters().toStdString();

  prompter->locations.push_back({path("beach.tiff"), DocumentTypes::kNative});
  ASSERT_TRUE(doc->saveDocument());
  EXPECT_TRUE(doc->isSaving());
  EXPECT_TRUE(wc->isSpinning());
  for (const char* item : {"&Save", "Save &As…", "&Export…", "Revert to Saved"})
    EXPECT_FALSE(menuAction(wc, item)->isEnabled()) << item;
  vc->setTargetHue(0.75);
  vc->waitForCurrentResult();  // its result is shown; the spinner keeps turning for the save
  EXPECT_TRUE(doc->isSaving());
  EXPECT_TRUE(wc->isSpinning());
  ASSERT_TRUE(saveFinished(doc)) << (prompter->errors.empty() ? "" : prompter->errors[0].recovery.toStdString());
  EXPECT_EQ(artistOf(path("beach.tiff")), block);
  EXPECT_EQ(doc->filePath(), path("beach.tiff"));
  EXPECT_TRUE(doc->isDocumentEdited());
  EXPECT_TRUE(menuAction(wc, "&Save")->isEnabled());
  vc->waitForCurrentResult();
  EXPECT_TRUE(QTest::qWaitFor([wc] { return !wc->isSpinning(); }, 20000));

  // Saved again with nothing done meanwhile: clean, and the file has the newer settings.
  ASSERT_TRUE(doc->saveDocument());
  ASSERT_TRUE(saveFinished(doc));
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_EQ(artistOf(path("beach.tiff")), vc->hexEncodedStringFromHueShiftParameters().toStdString());
}

// Closing the window while its save is written: the window stays until the save has finished,
// then closes without a question, and the file is whole.
TEST_F(Application, ClosingDuringASaveWaitsAndTheFileIsWhole) {
  MainWindowDoc* doc = openShiftedBeach(0.4);
  ASSERT_NE(doc, nullptr);
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  const QByteArray sourcePixels = pixels(vc->sourceRep());
  const std::string block = vc->hexEncodedStringFromHueShiftParameters().toStdString();

  prompter->locations.push_back({path("beach.tiff"), DocumentTypes::kNative});
  ASSERT_TRUE(doc->saveDocument());
  QPointer<MainWindowDoc> alive(doc);
  QPointer<MainWindow> window(wc->window());
  window->close();
  window->close();  // twice: still one close once the save is done
  EXPECT_TRUE(alive);
  EXPECT_TRUE(window && window->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    settle();
    return !alive;
  }, 20000));
  EXPECT_EQ(prompter->askedToSave, 0);
  EXPECT_TRUE(prompter->errors.empty());
  EXPECT_TRUE(controller->documents().isEmpty());

  MainWindowDoc* again = open(path("beach.tiff"));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(ready(again));
  EXPECT_EQ(pixels(again->windowController()->tintamarVC()->sourceRep()), sourcePixels);
  EXPECT_EQ(artistOf(path("beach.tiff")), block);

  // Closed with changes, answered Save: the window stays, responsive, until that save has finished.
  TintamarVC* vc2 = again->windowController()->tintamarVC();
  vc2->setTargetHue(0.8);
  vc2->waitForCurrentResult();
  ASSERT_TRUE(again->isDocumentEdited());
  const std::string newer = vc2->hexEncodedStringFromHueShiftParameters().toStdString();
  prompter->answer = Prompter::SaveChangesAnswer::Save;
  QPointer<MainWindowDoc> stillOpen(again);
  QPointer<MainWindow> window2(again->windowController()->window());
  window2->close();
  EXPECT_EQ(prompter->askedToSave, 1);
  EXPECT_TRUE(again->isSaving());
  EXPECT_TRUE(window2 && window2->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    settle();
    return !stillOpen;
  }, 20000));
  EXPECT_EQ(prompter->askedToSave, 1);
  EXPECT_TRUE(prompter->errors.empty());
  EXPECT_EQ(artistOf(path("beach.tiff")), newer);
}

// A save that fails at any step of its write, on the worker: the old file byte for byte, no
// temporary file beside it, the document still changed, and the user told in the same words.
TEST_F(Application, AFailedSaveLeavesTheOldFileAndTheDocumentChanged) {
  writeImage(path("beach.png"), *photograph(), ImageFileType::PNG);
  MainWindowDoc* doc = open(path("beach.png"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(ready(doc));
  TintamarVC* vc = doc->windowController()->tintamarVC();
  vc->waitForCurrentResult();
  prompter->locations.push_back({path("beach.tiff"), DocumentTypes::kNative});
  ASSERT_TRUE(doc->saveDocument());
  ASSERT_TRUE(saveFinished(doc));
  const QByteArray old = fileContents(path("beach.tiff"));
  const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  double hue = 0.1;
  for (AtomicWriteStep step : {AtomicWriteStep::CreateTemporary, AtomicWriteStep::Write, AtomicWriteStep::Flush,
                               AtomicWriteStep::ReadBack, AtomicWriteStep::Verify, AtomicWriteStep::Rename}) {
    SCOPED_TRACE(atomicWriteStepName(step));
    vc->setTargetHue(hue += 0.1);
    vc->waitForCurrentResult();
    doc->setWriteFaultsForTesting([step](AtomicWriteStep at) { return at == step; });
    prompter->errors.clear();
    ASSERT_TRUE(doc->saveDocument());
    EXPECT_FALSE(saveFinished(doc));
    EXPECT_EQ(fileContents(path("beach.tiff")), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_TRUE(doc->isDocumentEdited());
    ASSERT_EQ(prompter->errors.size(), 1u);
    EXPECT_EQ(prompter->errors[0].code, 512);
    EXPECT_EQ(prompter->errors[0].description, "The file “beach.tiff” could not be saved.");
  }
  doc->setWriteFaultsForTesting({});
}

TEST_F(Application, NewestDropWinsAndUnreadableDataSaysWhy) {
  MainWindowDoc* doc = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
  ASSERT_NE(doc, nullptr);
  int asked = 0;
  doc->setDropQuestion([&](MainWindowDoc&) {
    ++asked;
    return MainWindowDoc::DropAnswer::Replace;
  });
  std::vector<DocError> alerts;
  doc->setAlert([&](MainWindowDoc&, const DocError& e) { alerts.push_back(e); });

  // Two pastes before the first is read: only the second is taken, without a question.
  std::unique_ptr<QMimeData> first(imageData(*photograph(96, 64)));
  std::unique_ptr<QMimeData> second(imageData(*photograph(48, 40)));
  doc->takeData(first.get());
  take(doc, second.get());
  QTest::qWait(50);
  ASSERT_EQ(doc->imageReps().size(), 1u);
  EXPECT_EQ(doc->imageReps().front()->pixelsWide(), 48);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(alerts.empty());

  // Damaged data: a clear message, and the image stays.
  const auto before = doc->imageReps().front();
  QMimeData damaged;
  damaged.setData("image/png", QByteArray("\x89PNG\r\n\x1a\n not really", 19));
  take(doc, &damaged);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].code, 259);
  EXPECT_FALSE(alerts[0].description.isEmpty());
  EXPECT_EQ(doc->imageReps().front(), before);
}
