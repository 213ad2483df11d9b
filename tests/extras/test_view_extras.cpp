// Tests of the widget extras: tree look-ups, enabling subtrees, the window's document,
// hide and show, the PDF snapshot chord, cached pointers and truncation with an ellipsis.
#include "AttributedString+LWExtras.h"
#include "Cursor+LWExtras.h"
#include "LWDocumentWindow.h"
#include "View+LWExtras.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Builds small widget trees on the stack and checks look-ups, enabling, hiding, the window's
// document, the PDF snapshot, cached pointers and text truncation. Child widgets are created with
// new and belong to their parent, so the root or window at the top of each test frees the whole
// tree. Panel adds nothing to QWidget; it is a distinct C++ type that the class-based look-ups can
// tell from other widgets. The snapshot test also changes the HOME variable of the process and has
// to put it back.
class Panel : public QWidget {
 public:
  using QWidget::QWidget;
};

// Joins a widget with the document interface so that a look-up from a child can find it as the
// window. The pointer is borrowed: each test owns the object it assigns.
class DocumentWindow : public QWidget, public LWDocumentWindow {
 public:
  QObject* document() const override { return doc; }
  QObject* doc = nullptr;
};

// A left press at a fixed point; only the modifiers differ between the events.
QMouseEvent click(Qt::KeyboardModifiers modifiers) {
  return QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                     modifiers);
}

}  // namespace

TEST(ViewExtras, AncestorAndDescendantLookups) {
  QWidget root;
  auto* outer = new Panel(&root);
  auto* inner = new Panel(outer);
  auto* button = new QPushButton(inner);
  auto* second = new Panel(&root);
  auto* dialog = new Panel(&root);
  // The parent stays the same, but the flag turns this panel into a window of its own, so it is
  // absent from the lists below.
  dialog->setWindowFlag(Qt::Window);  // a separate window is not a subview

  EXPECT_EQ(superviewOfClass<Panel>(button), inner);
  EXPECT_EQ(superviewOfClass<Panel>(inner), outer);  // never the receiver itself
  // The parent of outer is a plain QWidget, which is not a Panel, so the walk ends without a
  // result.
  EXPECT_EQ(superviewOfClass<Panel>(outer), nullptr);
  EXPECT_EQ(superviewOfClass<QWidget>(&root), nullptr);
  EXPECT_EQ(superviewOfClass<QWidget>(button), inner);  // subclasses count

  // The order is depth first: inner comes right after its parent and before second, the sibling of
  // outer.
  EXPECT_EQ(subviewsOfClass<Panel>(&root), (QList<Panel*>{outer, inner, second}));
  EXPECT_EQ(subviewsOfClass<QPushButton>(&root), QList<QPushButton*>{button});
  EXPECT_TRUE(subviewsOfClass<Panel>(button).isEmpty());
}

TEST(ViewExtras, EnablingSubviewsSetsEveryDescendantAndLeavesTheContainer) {
  QWidget content;
  auto* box = new QGroupBox(&content);
  // A plain widget sits between the box and this button, so the calls must reach more than direct
  // children.
  auto* deep = new QPushButton(new QWidget(box));
  auto* top = new QPushButton(&content);
  top->setEnabled(false);  // disabled on its own before

  disableSubViews(&content);
  EXPECT_TRUE(content.isEnabled());
  EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(deep->isEnabled());
  EXPECT_FALSE(top->isEnabled());

  enableSubViews(&content);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_TRUE(deep->isEnabled());
  // Enabling does not restore earlier states: this button was disabled before the first call and
  // still ends up enabled.
  EXPECT_TRUE(top->isEnabled());
}

TEST(ViewExtras, HideAndShowAreIdempotentAndKeepTheFrameAndItsRoom) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* left = new QPushButton("left");
  auto* right = new QPushButton("right");
  layout->addWidget(left);
  layout->addWidget(right);
  window.resize(300, 60);
  window.show();
  // Runs the layout at once, so the geometry can be read without waiting for events.
  layout->activate();
  const QRect leftFrame = left->geometry(), rightFrame = right->geometry();

  hide(left);
  // The second call must change nothing, and likewise for show below; calls are not counted, so
  // one show undoes two hides.
  hide(left);
  layout->activate();
  EXPECT_FALSE(left->isVisible());
  // A layout normally gives the room of a hidden widget to its neighbours, and the right button
  // would then move and grow. An unchanged frame shows that the space is retained.
  EXPECT_EQ(right->geometry(), rightFrame);  // the room stays

  show(left);
  show(left);
  layout->activate();
  EXPECT_TRUE(left->isVisible());
  EXPECT_EQ(left->geometry(), leftFrame);
}

TEST(ViewExtras, DocumentOfTheWindow) {
  DocumentWindow window;
  QObject doc;
  window.doc = &doc;
  // Two levels deep, so the look-up has to go to the window and not merely to the parent.
  auto* view = new QWidget(new QWidget(&window));
  EXPECT_EQ(document(view), &doc);
  window.doc = nullptr;
  EXPECT_EQ(document(view), nullptr);
  QWidget plain;
  // This window does not implement the document interface, which gives null just as a null view
  // does.
  EXPECT_EQ(document(new QWidget(&plain)), nullptr);
  EXPECT_EQ(document(nullptr), nullptr);
}

TEST(ViewExtras, PdfSnapshotNeedsTheWholeChord) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  // Redirects the Desktop folder into the temporary directory, so the snapshots do not land in the
  // user's own.
  qputenv("HOME", home.path().toUtf8());
  QPushButton view("snapshot");
  view.resize(120, 40);

  const Qt::KeyboardModifiers chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // Each pass leaves out one of the four modifiers, and each time the result must be an empty
  // path.
  for (Qt::KeyboardModifier missing : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
    EXPECT_TRUE(dumpViewToPDFOnDesktopOnShiftFunctionControlOptionCommandClickEvent(&view, click(chord & ~missing))
                    .isEmpty());
  // A refused click must not even create the folder.
  EXPECT_FALSE(QDir(home.filePath("Desktop")).exists());

  // The keypad modifier is added to the full chord and must not prevent the snapshot.
  const QString file =
      dumpViewToPDFOnDesktopOnShiftFunctionControlOptionCommandClickEvent(&view, click(chord | Qt::KeypadModifier));
  // A second snapshot at once (within the same second, as a rule) gets a file of its own.
  const QString second = dumpViewToPDFOnDesktopOnShiftFunctionControlOptionCommandClickEvent(&view, click(chord));
  // Restored before the assertions, because a failing ASSERT leaves the function at once and would
  // let the changed HOME reach later tests.
  qputenv("HOME", oldHome);
  ASSERT_FALSE(file.isEmpty());
  EXPECT_TRUE(file.startsWith(home.filePath("Desktop/")));
  EXPECT_NE(second.toStdString(), file.toStdString());
  for (const QString& written : {file, second}) {
    QFile pdf(written);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << written.toStdString();
    // The five bytes that open a PDF file, which shows that real output was written and not just a
    // name returned.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
  }
}

TEST(CursorExtras, AMissingImageGivesNoneAndIsTriedAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pointer.png");
  LWResourceCursor slot(path, QPoint(3, 4));
  // The failure must not be remembered: the same slot succeeds below, once the file exists.
  EXPECT_FALSE(slot.cursor().has_value());

  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::black);
  ASSERT_TRUE(image.save(path));
  const std::optional<QCursor> cursor = slot.cursor();
  ASSERT_TRUE(cursor.has_value());
  EXPECT_EQ(cursor->hotSpot(), QPoint(3, 4));

  // With the file gone, only the pointer already held by the slot can answer.
  QFile::remove(path);
  EXPECT_TRUE(slot.cursor().has_value());  // kept once made

  // The program's own pointers have no artwork in these tests' resources.
  EXPECT_FALSE(LWResourceCursor("noSuchCursor.tiff", QPoint()).cursor().has_value());
  EXPECT_FALSE(LWResourceCursor("noSuchCursor", QPoint()).cursor().has_value());
}

TEST(TruncatedString, EllipsisAtEitherEndWholeCharactersAtATime) {
  const QFont font;
  const QFontMetricsF metrics(font);
  const QString text = "abcdefghij";
  // Rounds up to whole units, so a text always fits the width measured from it.
  auto fitting = [&](const QString& s) { return int64_t(std::ceil(metrics.horizontalAdvance(s))); };

  // The last argument picks the side that is cut: 1 puts the ellipsis at the end and 0 at the
  // start. Text that fits is returned without one.
  EXPECT_EQ(truncatedStringForWidth(text, font, fitting(text), 1), text);
  EXPECT_EQ(truncatedStringForWidth(text, font, fitting(QString("abcd") + QChar(0x2026)), 1),
            QString("abcd") + QChar(0x2026));
  EXPECT_EQ(truncatedStringForWidth(text, font, fitting(QChar(0x2026) + QString("ghij")), 0),
            QChar(0x2026) + QString("ghij"));
  // Even the ellipsis does not fit: the ellipsis alone.
  EXPECT_EQ(truncatedStringForWidth(text, font, 0, 5), QString(QChar(0x2026)));
  // Empty text stays empty and gets no ellipsis, even for a negative width.
  EXPECT_EQ(truncatedStringForWidth(QString(), font, -10, 0), QString());

  // Decomposed accents and a flag: nothing is cut inside a cluster.
  const QString accents = QString("e\u0301").repeated(8);
  const QString cut = truncatedStringForWidth(accents, font, fitting(accents) / 2, 1);
  ASSERT_TRUE(cut.endsWith(QChar(0x2026)));
  // Each cluster is an e and a combining accent, two UTF-16 units. Without the ellipsis the length
  // must be even, or an accent was separated from its letter.
  EXPECT_EQ((cut.size() - 1) % 2, 0);
  EXPECT_TRUE(accents.startsWith(cut.chopped(1)));
  const QString flags = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7").repeated(6);  // French flags
  const QString flagCut = truncatedStringForWidth(flags, font, fitting(flags) / 2, 0);
  ASSERT_TRUE(flagCut.startsWith(QChar(0x2026)));
  // A flag is two regional indicators of two UTF-16 units each, so what remains must be a multiple
  // of four.
  EXPECT_EQ((flagCut.size() - 1) % 4, 0);

  // A long text cut to a short label: the longest prefix that fits, and at least one cluster more
  // would not fit.
  const QString longText = QString("abcdefghij").repeated(2000);
  // The width of 30 letters for a text of 20000, so nearly everything has to go.
  const int64_t narrow = fitting(QString("abcdefghij").repeated(3));
  const QString shortened = truncatedStringForWidth(longText, font, narrow, 1);
  ASSERT_TRUE(shortened.endsWith(QChar(0x2026)));
  EXPECT_TRUE(longText.startsWith(shortened.chopped(1)));
  EXPECT_LE(metrics.horizontalAdvance(shortened), double(narrow));
  // The ellipsis counts as one unit, so a prefix of shortened.size() units is one letter longer
  // than the one kept. With its ellipsis it must exceed the width, which proves that the cut was
  // not made too early.
  EXPECT_GT(metrics.horizontalAdvance(longText.left(shortened.size()) + QChar(0x2026)), double(narrow));
}
