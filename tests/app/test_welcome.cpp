// The welcome assistant: its step rules as a table over a stored state, and the window paging a
// generated PDF, keys closing it, one instance, a missing or corrupt PDF shown as a message.
#include "LWWelcomeAssistant.h"
#include "UserDefaults.h"
#include "WelcomeSteps.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {
// Builds a PDF in memory with the given number of small pages, each bearing its own number.
QByteArray makePDF(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&buffer);
  // At 72 dots per inch one painter unit is one point, the unit of the page size below.
  pdf.setResolution(72);
  pdf.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
  QPainter p(&pdf);
  for (int i = 0; i < pages; ++i) {
    // The writer starts with a first page already open, so a new one is begun only from the second
    // round on.
    if (i) pdf.newPage();
    p.drawText(20, 50, QString("page %1").arg(i + 1));
  }
  // Ending the painter finishes the document; until then the bytes in the buffer are not a
  // complete PDF.
  p.end();
  return bytes;
}

struct Welcome : ::testing::Test {
  QTemporaryDir dir;
  UserDefaults defaults{dir.filePath("s.ini")};
  void SetUp() override { WelcomeSteps::registerDefaults(defaults); }
  // The assistant is a single shared instance, so one left open by a failed test would be handed
  // to the next. It is deleted here, while the fixture's defaults still exist.
  void TearDown() override {
    if (auto* a = LWWelcomeAssistant::existingAssistant()) delete a;
  }
  // Deferred deletions are sent explicitly because processEvents alone does not carry them out
  // when no event loop is running, as in a test body.
  void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
};
}  // namespace

// Each row gives the stored step, the show flag, the page count and the step expected from
// start(). Steps outside the pages are clamped: 11 of 6 gives 6, -4 gives 1, and with no pages at
// all the step is still 1. A cleared flag restarts only from the last page: 6 of 6 gives 1, but 3
// of 6 stays 3.
TEST_F(Welcome, StepRules) {
  struct Case {
    QVariant stored;
    bool show;
    int pages;
    int64_t start;
  } cases[] = {{0, true, 6, 1}, {QVariant(), true, 6, 1}, {3, true, 6, 3}, {11, true, 6, 6},
               {6, false, 6, 1},  // been to the end before: again from the start
               {3, false, 6, 3}, {-4, true, 6, 1}, {2, true, 0, 1}};
  for (const Case& c : cases) {
    defaults.setObject(c.stored, WelcomeSteps::kLastShownWelcomeStep);
    defaults.setBool(c.show, WelcomeSteps::kShowWelcomeWindow);
    WelcomeSteps s(defaults, c.pages);
    EXPECT_EQ(s.start(), c.start) << c.stored.toString().toStdString() << " " << c.show;
  }

  // The table's last row left step 2 and a set flag behind; removing both keys brings back the
  // registered defaults, as on a first run.
  defaults.removeObject(WelcomeSteps::kLastShownWelcomeStep);
  defaults.removeObject(WelcomeSteps::kShowWelcomeWindow);
  WelcomeSteps s(defaults, 3);
  s.start();
  EXPECT_EQ(s.stepLabel(), "1 of 3");
  EXPECT_FALSE(s.canGoBack());
  EXPECT_EQ(s.nextButtonTitle(), "Next");
  EXPECT_EQ(s.next(), WelcomeSteps::Outcome::Moved);
  // Still set on page 2 of 3: the flag is cleared on arriving at the last page, before Close is
  // pressed.
  EXPECT_TRUE(defaults.boolForKey(WelcomeSteps::kShowWelcomeWindow));
  EXPECT_EQ(s.next(), WelcomeSteps::Outcome::Moved);
  EXPECT_EQ(s.stepLabel(), "3 of 3");
  EXPECT_EQ(s.nextButtonTitle(), "Close");
  EXPECT_FALSE(defaults.boolForKey(WelcomeSteps::kShowWelcomeWindow));
  EXPECT_EQ(defaults.integerForKey(WelcomeSteps::kLastShownWelcomeStep), 3);
  // On the last page next() does not move; it tells the caller to close, so previous() then leads
  // from 3 to 2.
  EXPECT_EQ(s.next(), WelcomeSteps::Outcome::Close);
  s.previous();
  EXPECT_EQ(s.currentStep(), 2);
  EXPECT_EQ(defaults.integerForKey(WelcomeSteps::kLastShownWelcomeStep), 2);
}

TEST_F(Welcome, TheWindowPagesThroughThePDFAndClosesAtTheEnd) {
  LWWelcomeAssistant* a = LWWelcomeAssistant::sharedAssistant(defaults, "Welcome", makePDF(3));
  ASSERT_TRUE(a->hasDocument());
  EXPECT_EQ(a->windowTitle(), "Welcome");
  EXPECT_EQ(a->stepLabel()->text(), "1 of 3");
  EXPECT_FALSE(a->previousButton()->isEnabled());
  EXPECT_FALSE(a->pageImage().isNull());
  EXPECT_EQ(LWWelcomeAssistant::sharedAssistant(defaults, "Welcome", makePDF(3)), a);  // no second one
  QTest::mouseClick(a->nextButton(), Qt::LeftButton);
  QTest::mouseClick(a->nextButton(), Qt::LeftButton);
  EXPECT_EQ(a->stepLabel()->text(), "3 of 3");
  EXPECT_EQ(a->nextButton()->text(), "Close");
  EXPECT_FALSE(defaults.boolForKey(WelcomeSteps::kShowWelcomeWindow));
  // The pointer turns null when the window is destroyed, which the plain pointer cannot show.
  QPointer<LWWelcomeAssistant> watch(a);
  QTest::mouseClick(a->nextButton(), Qt::LeftButton);  // Close: deleted once the click is over
  settle();
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(LWWelcomeAssistant::existingAssistant(), nullptr);

  // The menu opens it again, from the start.
  a = LWWelcomeAssistant::sharedAssistant(defaults, "Welcome", makePDF(3));
  // Step 3 of 3 was stored with the flag cleared, so the rule for a finished tour applies and it
  // starts at 1.
  EXPECT_EQ(a->steps().currentStep(), 1);
}

TEST_F(Welcome, ClosingKeysAndResumingWhereItWasLeft) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    bool closes;
  } cases[] = {{Qt::Key_Escape, {}, true},
               {Qt::Key_W, Qt::ControlModifier, true},
               {Qt::Key_Backspace, {}, true},
               {Qt::Key_Backspace, Qt::ControlModifier, false},
               {Qt::Key_W, {}, false}};
  for (const Case& c : cases) {
    // Set anew for each key, since the round before left step 3 stored.
    defaults.setInteger(2, WelcomeSteps::kLastShownWelcomeStep);
    LWWelcomeAssistant* a = LWWelcomeAssistant::sharedAssistant(defaults, "Welcome", makePDF(6));
    EXPECT_EQ(a->stepLabel()->text(), "2 of 6");
    // Moves from 2 to 3, so the check below shows that the step reached is kept whether or not the
    // key closes the window.
    QTest::mouseClick(a->nextButton(), Qt::LeftButton);
    QPointer<LWWelcomeAssistant> watch(a);
    QTest::keyClick(a, Qt::Key(c.key), c.mods);
    settle();
    EXPECT_EQ(watch.isNull(), c.closes) << c.key;
    EXPECT_EQ(defaults.integerForKey(WelcomeSteps::kLastShownWelcomeStep), 3);
    // Keys that do not close leave the window open; without this the next round would get the same
    // instance, still on page 3. After a closing key the pointer is null and the delete does
    // nothing.
    delete watch.data();
  }
}

TEST_F(Welcome, AMissingOrCorruptPDFShowsAMessage) {
  // One input has a PDF header but no valid content, the other not even the header.
  for (const QByteArray& pdf : {QByteArray("%PDF-1.4 garbage"), QByteArray("not a pdf at all")}) {
    LWWelcomeAssistant* a = LWWelcomeAssistant::sharedAssistant(defaults, "Missing", pdf);
    EXPECT_FALSE(a->hasDocument());
    // With no document the tour still counts one step, which is also the last, so the button reads
    // Close and one click ends it.
    EXPECT_EQ(a->stepLabel()->text(), "1 of 1");
    EXPECT_EQ(a->nextButton()->text(), "Close");
    QTest::mouseClick(a->nextButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(LWWelcomeAssistant::existingAssistant(), nullptr);
  }
}

TEST_F(Welcome, TheBuiltInPDFIsThere) {
  LWWelcomeAssistant* a = LWWelcomeAssistant::sharedAssistant(defaults);
  EXPECT_TRUE(a->hasDocument());
  EXPECT_GE(a->steps().lastStep(), 3);
  EXPECT_EQ(a->windowTitle(), "Welcome to Tintamar");
  // The window numbers the pages ("1 of N"); the pages themselves carry no number to repeat it.
  EXPECT_EQ(a->stepLabel()->text(), QString("1 of %1").arg(a->steps().lastStep()));
  QFile f(":/welcome/Welcome to Tintamar.pdf");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The resource is loaded a second time straight through Poppler, because the check needs the
  // text of the pages and not their images.
  const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(f.readAll());
  ASSERT_TRUE(pdf);
  const int pages = pdf->numPages();
  for (int i = 0; i < pages; ++i) {
    // Spacing is lost in extracted text: compare without it.
    const QString text = pdf->page(i)->text(QRectF()).remove(QRegularExpression("\\s"));
    // A page without text would pass the search below whatever it showed, so text is required
    // first.
    EXPECT_FALSE(text.isEmpty()) << "page " << i + 1;
    // On page 2 of 5 this looks for "2/5" and "2of5"; the second has no blanks because they were
    // removed from the text as well.
    for (const QString& number : {QString("%1/%2").arg(i + 1).arg(pages), QString("%1of%2").arg(i + 1).arg(pages)})
      EXPECT_FALSE(text.contains(number)) << "page " << i + 1 << ": " << text.toStdString();
  }
  if (const char* out = std::getenv("TINTAMAR_ARTWORK_DIR")) {  // for a person to look at
    a->resize(600, 470);
    // Steps count from 1, unlike the page indexes above, and the file names follow the steps.
    for (int i = 1; i <= a->steps().lastStep(); ++i) {
      a->showStep(i);
      a->grab().save(QString("%1/welcome-%2.png").arg(out).arg(i));
    }
  }
}
