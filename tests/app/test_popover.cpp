// The spectrogram and swatches pop-ups: where they go in the window (inset from its edges, the
// arrow's tip over the button), opened by the source bar's real buttons; renders to look at.
#include "DocumentController.h"
#include "ImageEncoder.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "PopoverOverlay.h"
#include "WindowFixture.h"
#include "TintamarVC.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int kInset = PopoverOverlay::kEdgeInset;
const QSize kContent(420, 260);  // the window's pop-ups
const QSize kOuter(kContent.width() + 2 * PopoverOverlay::kMargin,
                   kContent.height() + 2 * PopoverOverlay::kMargin + PopoverOverlay::kArrowHeight);

}  // namespace

TEST(PopoverPlacement, InsetFromTheEdgesWithTheTipOverTheAnchor) {
  const QSize host(1000, 700);
  struct Case {
    const char* what;
    QPoint anchor;
    int x, y;
    bool down;
  } cases[] = {
      {"the source bar's first button", {19, 328}, kInset, 328 - kOuter.height(), true},
      {"the middle", {500, 328}, 500 - kOuter.width() / 2, 328 - kOuter.height(), true},
      {"the right edge", {995, 328}, 1000 - kOuter.width() - kInset, 328 - kOuter.height(), true},
      {"too near the top for above", {500, 200}, 500 - kOuter.width() / 2, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PopoverPlacement p = PopoverOverlay::placement(c.anchor, kContent, host);
    EXPECT_EQ(p.frame, QRect(QPoint(c.x, c.y), kOuter));
    EXPECT_EQ(p.arrowDown, c.down);
    // The tip over the anchor (inside the frame), the base clear of the rounded corners.
    EXPECT_DOUBLE_EQ(p.frame.x() + p.tipX, std::clamp(double(c.anchor.x()), p.frame.x() + 1.0, p.frame.right() + 0.0));
    // Centred on the tip where it fits, else against the nearer corner.
    const double half = PopoverOverlay::kArrowBase / 2.0, corner = PopoverOverlay::kCornerRadius + 0.5;
    const double centred = std::clamp(p.tipX, corner + half, kOuter.width() - corner - half);
    EXPECT_DOUBLE_EQ(p.baseLeft + half, centred);
  }
  // A host narrower than the panel: centred in it.
  EXPECT_EQ(PopoverOverlay::placement({19, 328}, kContent, QSize(400, 700)).frame.x(), 0);
  EXPECT_EQ(PopoverOverlay::placement({19, 328}, kContent, QSize(450, 700)).frame.x(), (450 - kOuter.width()) / 2);
}

namespace {

struct Popovers : DocumentWindows {
  Popovers() : DocumentWindows(120, 80, 2, 3) {}
  QToolButton* button(const QString& tip) const {
    for (auto* b : doc->windowController()->window()->findChildren<QToolButton*>())
      if (b->toolTip() == tip) return b;
    return nullptr;
  }
};

}  // namespace

TEST_F(Popovers, TheSourceBarsButtonsOpenThemInsetWithTheArrowOnTheButton) {
  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  QWidget* window = wc->window();
  const char* out = std::getenv("TINTAMAR_ARTWORK_DIR");
  if (out) QApplication::setStyle(QStyleFactory::create("Fusion"));
  window->resize(1000, 700);
  window->grab();  // lays the window out; a later resize would close the pop-up
  QCoreApplication::processEvents();

  for (const QString& tip : {QStringLiteral("Show/Hide Spectrogram"), QStringLiteral("Show/Hide Swatches")}) {
    SCOPED_TRACE(tip.toStdString());
    QToolButton* b = button(tip);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    auto* overlay = window->findChild<PopoverOverlay*>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isVisible());
    const QRect frame = overlay->geometry();
    const QPoint top = b->mapTo(window, QPoint(b->width() / 2, 0));
    EXPECT_GE(frame.left(), kInset);
    EXPECT_EQ(frame.bottom() + 1, top.y());  // the arrow's tip touches the button
    const PopoverPlacement p = PopoverOverlay::placement(top, kContent, window->size());
    EXPECT_EQ(p.frame, frame);
    EXPECT_DOUBLE_EQ(frame.x() + p.tipX, top.x());

    if (out) {
      for (bool dark : {false, true}) {
        QApplication::setPalette(renderPalette(dark));
        QCoreApplication::processEvents();
        window->grab().save(QString("%1/popover-%2-%3@%4x.png")
                                .arg(out, b == button("Show/Hide Spectrogram") ? "spectrogram" : "swatches",
                                     dark ? "dark" : "light")
                                .arg(window->devicePixelRatio()));
      }
      QApplication::setPalette(QApplication::style()->standardPalette());
    }
    QTest::mouseClick(b, Qt::LeftButton);  // the same button closes it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<PopoverOverlay*>(), nullptr);
  }
}
