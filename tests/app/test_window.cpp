// The document window with its real widgets (offscreen): the panes placed by the layout table,
// the pop-ups, the shortcuts and key tracking through real key events, colour picks meant for
// another window ignored; and renders for a person to look at.
#include "DocumentController.h"
#include "EditorLayout.h"
#include "ImageEncoder.h"
#include "LWColorMath.h"
#include "LWLChColorNotifications.h"
#include "LWNotificationCenter.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "ShadowDivider.h"
#include "RangeValues.h"
#include "TintamarVC.h"
#include "UserDefaults.h"
#include "WindowCascade.h"
#include "TestBitmaps.h"
#include "WindowFixture.h"
#include "LWCircularSlider.h"
#include "LWImageEditorView.h"
#include "LWTenSegmentSlider.h"
#include "TintamarPanel.h"

#include <QLabel>
#include <QImage>
#include <QPainter>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <functional>
#include <QKeyEvent>
#include <cmath>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct Window : DocumentWindows {
  Window() : DocumentWindows(80, 60, 3, 4) {}
};
}  // namespace

TEST_F(Window, PanesFollowTheLayoutTable) {
  auto* empty = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
  MainWindowWC* wc = empty->windowController();
  EXPECT_FALSE(wc->sourceBarEnabled());
  EXPECT_FALSE(wc->resultBarEnabled());
  wc->imagesPane()->resize(1000, 700);
  wc->setEditorLayoutHorizontal(false);
  EXPECT_EQ(wc->currentFrames().resultBar, QRect(0, 678, 1000, 22));
  wc->toggleEditorLayout();
  EXPECT_TRUE(wc->editorLayoutHorizontal());
  EXPECT_EQ(wc->currentFrames().sourceScroll, QRect(504, 0, 496, 678));
  wc->toggleEditorLayout();
}

// The control panel's shadows show while the panel must scroll and fade when it all fits.
// The shadow shows against a light and a dark window alike, darkest at its edge, and eases into
// the background without a step.
TEST(ShadowDividerLook, ShowsOnLightAndDarkWindowsAndEasesOut) {
  const struct {
    const char* what;
    QColor background;
    bool flipped;
  } cases[] = {{"light", QColor(239, 239, 239), false},
               {"light, flipped", QColor(239, 239, 239), true},
               {"dark", QColor(53, 53, 53), false},
               {"dark, flipped", QColor(53, 53, 53), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const qreal ratio : {1.0, 2.0}) {
      QImage image(QSize(4, ShadowDivider::kHeight) * ratio, QImage::Format_RGB32);
      image.setDevicePixelRatio(ratio);
      image.fill(c.background);
      {
        QPainter p(&image);
        paintShadowDivider(p, QRectF(0, 0, 4, ShadowDivider::kHeight), c.flipped, c.background);
      }
      std::vector<int> drop;  // how much darker than the background, from the edge inwards
      for (int i = 0; i < image.height(); ++i)
        drop.push_back(c.background.red() - qRed(image.pixel(1, c.flipped ? image.height() - 1 - i : i)));
      EXPECT_GE(drop.front(), 25) << ratio;  // plainly visible at the edge
      EXPECT_LE(drop.back(), 3) << ratio;    // gone at the far side
      for (size_t i = 1; i < drop.size(); ++i) {
        EXPECT_LE(drop[i], drop[i - 1]) << ratio << " row " << i;
        EXPECT_LE(drop[i - 1] - drop[i], drop.front() / 2) << ratio << " row " << i;  // no hard step
      }
    }
  }
}

TEST_F(Window, ShadowDividersShowOnlyWhileThePanelScrolls) {
  EXPECT_EQ(shadowDividerOpacity(700, 1200), 1.0);
  EXPECT_EQ(shadowDividerOpacity(1200, 1200), 0.0);
  EXPECT_EQ(shadowDividerOpacity(1300, 1200), 0.0);

  auto* empty = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
  MainWindowWC* wc = empty->windowController();
  ShadowDivider* top = wc->shadowDivider();
  ShadowDivider* bottom = wc->shadowFlippedDivider();
  ASSERT_TRUE(top && bottom);
  EXPECT_FALSE(top->flipped());
  EXPECT_TRUE(bottom->flipped());
  wc->window()->show();
  for (int height : {400, 2400, 400}) {
    SCOPED_TRACE(height);
    wc->window()->resize(1100, height);
    QCoreApplication::processEvents();
    const double expected = height < 1000 ? 1.0 : 0.0;
    EXPECT_EQ(top->targetOpacity(), expected);
    EXPECT_EQ(bottom->targetOpacity(), expected);
    // Along the visible area's top and bottom edges, full width.
    const QRect area = top->parentWidget()->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"))->geometry();
    EXPECT_EQ(top->geometry(), QRect(area.left(), area.top(), area.width(), ShadowDivider::kHeight));
    EXPECT_EQ(bottom->geometry().bottom(), area.bottom());
  }
}

// Shown, the window sits on a snapped height under its menu bar and hands the window manager the
// hints that keep it there while the user resizes.
TEST_F(Window, ShownWindowSnapsItsHeightAndHintsTheWindowManager) {
  for (int height : {700, 701}) {  // one of them is off the snapped heights, whatever the menu bar
    SCOPED_TRACE(height);
    auto* empty = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
    MainWindowWC* wc = empty->windowController();
    MainWindow* w = wc->window();
    w->resize(1000, height);
    wc->showWindow();
    auto* central = w->centralWidget();
    EXPECT_TRUE(QTest::qWaitFor([&] { return central->height() == snappedWindowHeight(central->height()); }));
    ASSERT_EQ(w->sizeIncrement(), QSize(1, 2));
    const int chrome = w->height() - central->height();
    EXPECT_GT(chrome, 0);  // the menu bar
    EXPECT_EQ(w->baseSize(), QSize(0, chrome + 24));
    // The stacked panes then fill the images pane to its last row.
    EXPECT_EQ(wc->currentFrames().resultBar.bottom(), wc->imagesPane()->height() - 1);
  }
}

// The control panel never needs a horizontal scroll bar: not at the default split, not with the
// controls pane at its narrowest, in either layout, and not while the read-out or a long
// colour-space name widens its labels.
TEST_F(Window, TheControlPanelFitsItsPaneAcrossTheSplit) {
  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  auto* panel = qobject_cast<TintamarPanel*>(wc->tintamarVC()->view());
  auto* area = wc->window()->findChild<QScrollArea*>();
  auto* split = wc->window()->findChild<QSplitter*>();
  auto* properties = panel ? panel->findChild<QLabel*>("sourceRepPropertiesLabel") : nullptr;
  ASSERT_TRUE(panel && area && split && properties);
  wc->window()->show();
  QCoreApplication::processEvents();
  const QList<int> defaultSizes = split->sizes();
  const struct {
    const char* what;
    bool sideBySide, narrowest, hovering, longProfile;
  } cases[] = {
      {"stacked, default split", false, false, false, false},
      {"side by side, default split", true, false, false, false},
      {"stacked, narrowest controls", false, true, false, false},
      {"side by side, narrowest controls", true, true, false, false},
      {"narrowest controls, hovering", false, true, true, false},
      {"narrowest controls, a long colour-space name", true, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wc->setEditorLayoutHorizontal(c.sideBySide);
    split->setSizes(c.narrowest ? QList<int>{4000, 1} : defaultSizes);
    wc->showHoverIndicators(c.hovering ? std::optional<QPointF>(QPointF(70, 10)) : std::nullopt);
    const QString text = properties->text();
    if (c.longProfile) properties->setText(text + "\nWide Gamut RGB working space from a scanner maker");
    QCoreApplication::processEvents();
    if (c.narrowest) {
      EXPECT_EQ(area->width(), kControlsPaneMinimumWidth);
    }
    EXPECT_LE(panel->minimumSizeHint().width(), area->viewport()->width());
    EXPECT_EQ(panel->width(), area->viewport()->width());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());  // the window is shorter than the panel
    properties->setText(text);
  }
  wc->setEditorLayoutHorizontal(false);
}

// Masks that do not fit the image are left out and the user is told once, in a window-modal
// message naming each.
TEST_F(Window, MasksThatDoNotFitAreNamedInOneMessage) {
  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  wc->window()->show();
  const auto source = vc->sourceRep();
  auto small = BitmapImageRep::create(test_bitmaps::layout(4, 4, 8, 1, false), ColorSpace::genericGray());
  auto rgb = BitmapImageRep::create(test_bitmaps::layout(80, 60, 8, 3, false), nullptr);
  vc->setImageReps({source, small, rgb});
  QMessageBox* box = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (box = wc->window()->findChild<QMessageBox*>("rejectedMasksMessage")); }));
  EXPECT_EQ(wc->window()->findChildren<QMessageBox*>("rejectedMasksMessage").size(), 1);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(box->text().contains("exclusion mask"));
  EXPECT_TRUE(box->text().contains("inclusion mask"));
  EXPECT_FALSE(vc->exMaskRep());
  box->accept();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  vc->setImageReps({source});  // nothing refused: no message
  QCoreApplication::processEvents();
  EXPECT_EQ(wc->window()->findChild<QMessageBox*>("rejectedMasksMessage"), nullptr);
}

TEST_F(Window, TheResultPaneShowsANewExclusionMaskAtOnce) {
  // The brush's first stroke makes the mask: its overlay shows while painting, before any result with it.
  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  vc->waitForCurrentResult();
  QCoreApplication::processEvents();
  ASSERT_EQ(wc->editorViewDst()->imageReps().size(), 1u);
  const auto result = wc->editorViewDst()->imageRep();
  ASSERT_TRUE(result);
  const auto mask = vc->ensureExclusionMask();
  ASSERT_TRUE(mask);
  const auto& shown = wc->editorViewDst()->imageReps();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].get(), result.get());
  EXPECT_EQ(shown[1].get(), mask.get());
}

TEST_F(Window, PopUpsShortcutsKeysAndPicksForOtherWindows) {
  auto* empty = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
  empty->windowController()->toggleHistogram(nullptr);  // no source: a beep, nothing opens
  EXPECT_FALSE(empty->windowController()->isHistogramOpen());

  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  TintamarVC* vc = wc->tintamarVC();
  EXPECT_TRUE(wc->sourceBarEnabled());
  wc->toggleHistogram(nullptr);
  EXPECT_TRUE(wc->isHistogramOpen());
  wc->toggleSwatches(nullptr);  // opening the swatches closes the spectrogram
  EXPECT_TRUE(wc->isSwatchesOpen());
  EXPECT_FALSE(wc->isHistogramOpen());
  wc->window()->resize(wc->window()->size() + QSize(40, 40));
  QCoreApplication::processEvents();
  EXPECT_FALSE(wc->isSwatchesOpen());  // a resize closes them

  // "i" and "q" as real key events toggle tools 1 and 5.
  QTest::keyClick(wc->window(), Qt::Key_I);
  EXPECT_EQ(vc->currentSelectionTool(), 1);
  QTest::keyClick(wc->window(), Qt::Key_Q);
  EXPECT_EQ(vc->currentSelectionTool(), 5);
  QTest::keyClick(wc->window(), Qt::Key_Q);
  EXPECT_EQ(vc->currentSelectionTool(), -1);

  // Space through the application's event filter while the window is active.
  int posted = 0;
  QObject observer;
  LWNotificationCenter::defaultCenter().addObserver(&observer, "N_ModifierKeysChanged", wc->window(),
                                                    [&](const LWNotification&) { ++posted; });
  wc->keyTracker()->startMonitoring();
  posted = 0;
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : wc->window();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(target, &press);
  for (int i = 0; i < 3; ++i) {
    QApplication::sendEvent(target, &repeatUp);
    QApplication::sendEvent(target, &repeat);
  }
  QApplication::sendEvent(target, &release);
  EXPECT_EQ(posted, 2);
  wc->keyTracker()->stopMonitoring();

  // A spectrogram click meant for another window changes nothing here.
  const QVariantMap before = vc->sourceHueValues();
  const LWLChColor green(60, 50, LWTurnsToRadians(0.4), 1);
  QWidget other;
  LWNotificationCenter::defaultCenter().post(kLWUserClickedOnLChColorNotification, nullptr,
                                             LWLChColorUserInfo(green, &other));
  EXPECT_EQ(vc->sourceHueValues(), before);
  LWNotificationCenter::defaultCenter().post(kLWUserClickedOnLChColorNotification, nullptr,
                                             LWLChColorUserInfo(green, wc->window()));
  const RangeValues r = rangeFromDictionary(vc->sourceHueValues());
  EXPECT_NEAR((r.lower + r.upper) / 2, 0.4, 1e-9);
}

TEST_F(Window, CtrlAltBSwitchesTheBrightnessTabAndHoverShowsIndicators) {
  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  auto* panel = qobject_cast<TintamarPanel*>(wc->tintamarVC()->view());
  ASSERT_NE(panel, nullptr);
  auto* tabs = panel->findChild<QTabWidget*>("targetBrightnessTabView");
  auto* hue = panel->findChild<LWCircularSlider*>("hueSlider");
  auto* bri = panel->findChild<LWCircularSlider*>("briSlider");
  auto* curve = panel->findChild<LWTenSegmentSlider*>("targetTenBriSlider");
  auto* header = panel->findChild<QLabel*>("pixelPropertiesHeaderLabel");
  ASSERT_TRUE(tabs && hue && bri && curve && header);
  const int tab = tabs->currentIndex();
  QTest::keyClick(wc->window(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_NE(tabs->currentIndex(), tab);

  wc->showHoverIndicators(QPointF(70, 10));  // a coloured pixel: every indicator shows
  EXPECT_TRUE(hue->showsValueIndicator());
  EXPECT_TRUE(bri->showsValueIndicator());
  EXPECT_TRUE(curve->showsValueIndicator());
  EXPECT_TRUE(header->text().endsWith("LChuv\nSat"));
  wc->showHoverIndicators(std::nullopt);  // the pointer left: all hidden, the header at rest
  EXPECT_FALSE(hue->showsValueIndicator());
  EXPECT_FALSE(bri->showsValueIndicator());
  EXPECT_FALSE(curve->showsValueIndicator());
  EXPECT_EQ(header->text(), "x,y\nOp\nr'g'b'\nrgb");
}

TEST_F(Window, TheBrightnessBandFollowsThePointerAlongTheCurveSlot) {
  ASSERT_NE(openPhoto(), nullptr);
  TintamarVC* vc = doc->windowController()->tintamarVC();
  auto* curve = vc->view()->findChild<LWTenSegmentSlider*>("targetTenBriSlider");
  ASSERT_NE(curve, nullptr);
  auto& centre = LWNotificationCenter::defaultCenter();
  centre.post("N_MouseMovedOverTenSegmentSliderThumbSlot", curve, {{"value", 0.5}});
  EXPECT_EQ(vc->maskToShow(), 4);
  EXPECT_NEAR(vc->highlightValues().brightness, 100 * std::pow(0.5, 2.2), 1e-9);
  centre.post("N_MouseMovedOverTenSegmentSliderThumbSlot", curve, {});
  EXPECT_EQ(vc->maskToShow(), 0);
  vc->setMaskToShow(2);  // another mode shown: the slot changes nothing
  centre.post("N_MouseMovedOverTenSegmentSliderThumbSlot", curve, {{"value", 0.5}});
  EXPECT_EQ(vc->maskToShow(), 2);
  QObject stranger;  // the same notification from another slider is not this one's
  vc->setMaskToShow(0);
  centre.post("N_MouseMovedOverTenSegmentSliderThumbSlot", &stranger, {{"value", 0.5}});
  EXPECT_EQ(vc->maskToShow(), 0);
}

TEST_F(Window, RendersForAPersonToLookAt) {
  const char* out = std::getenv("TINTAMAR_ARTWORK_DIR");
  if (!out) GTEST_SKIP() << "set TINTAMAR_ARTWORK_DIR to write the renders";
  ASSERT_NE(openPhoto(), nullptr);
  MainWindowWC* wc = doc->windowController();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  for (bool dark : {false, true}) {
    QApplication::setPalette(renderPalette(dark));
    wc->window()->resize(1100, 720);
    wc->window()->grab();  // lays the window out; its resize would close a pop-up
    QCoreApplication::processEvents();
    // The control panel's shadows once they have faded in.
    EXPECT_TRUE(QTest::qWaitFor([wc] { return wc->shadowDivider()->opacity() == wc->shadowDivider()->targetOpacity(); }));
    auto* controls = wc->window()->findChild<QScrollArea*>();
    controls->grab().save(QString("%1/controls-%2.png").arg(out, dark ? "dark" : "light"));
    wc->toggleHistogram(nullptr);
    QCoreApplication::processEvents();
    wc->window()->grab().save(QString("%1/window-%2.png").arg(out, dark ? "dark" : "light"));
    wc->closeHistogram();
  }
}

// Paste is offered only while the clipboard holds something the window can take: image data or
// files whose contents are images; its state follows the clipboard without the menu being opened.
TEST_F(Window, PasteIsEnabledOnlyForUsableClipboardContents) {
  auto* empty = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(true));
  QAction* paste = nullptr;
  for (QAction* a : empty->windowController()->window()->menuBar()->actions())
    if (a->menu())
      for (QAction* item : a->menu()->actions())
        if (item->text() == "&Paste") paste = item;
  ASSERT_TRUE(paste);
  QFile text(dir.filePath("notes.png"));  // named like an image, holding text
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just some words, no pixels\n");
  text.close();
  auto urls = [](const QString& path) {
    auto* m = new QMimeData;
    m->setUrls({QUrl::fromLocalFile(path)});
    return m;
  };
  auto words = [] {
    auto* m = new QMimeData;
    m->setText("hello");
    return m;
  };
  auto picture = [] {
    auto* m = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    m->setImageData(image);
    return m;
  };
  auto png = [this] {
    auto* m = new QMimeData;
    QFile f(dir.filePath("photo.png"));
    f.open(QIODevice::ReadOnly);
    m->setData("image/png", f.readAll());
    return m;
  };
  const struct {
    const char* name;
    std::function<QMimeData*()> make;
    bool enabled;
  } cases[] = {
      {"text", words, false},
      {"an image", picture, true},
      {"nothing", [] { return new QMimeData; }, false},
      {"PNG bytes", png, true},
      {"a text file named .png", [&] { return urls(dir.filePath("notes.png")); }, false},
      {"an image file", [&] { return urls(dir.filePath("photo.png")); }, true},
      {"a missing file", [&] { return urls(dir.filePath("gone.png")); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QApplication::clipboard()->setMimeData(c.make());
    EXPECT_EQ(paste->isEnabled(), c.enabled);
  }
  QApplication::clipboard()->clear();
  EXPECT_FALSE(paste->isEnabled());
}

// A new document window steps down and right from the front one instead of covering it, and
// starts again at the screen's edge when the step would take it off the screen.
TEST_F(Window, NewWindowsCascadeFromTheFrontOne) {
  auto shown = [&](std::optional<QPoint> at) {
    auto* d = qobject_cast<MainWindowDoc*>(controller->openUntitledDocument(false));
    d->makeWindowControllers();
    QWidget* w = d->windowController()->window();
    w->resize(300, 200);
    d->showWindows();
    if (at) w->move(*at);
    QCoreApplication::processEvents();
    return w;
  };
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget* first = shown(area.topLeft() + QPoint(40, 30));
  QWidget* second = shown(std::nullopt);
  EXPECT_EQ(second->frameGeometry().topLeft(),
            first->frameGeometry().topLeft() + QPoint(kWindowCascadeStep, kWindowCascadeStep));
  second->move(area.right() - second->frameGeometry().width() - 4, area.bottom() - second->frameGeometry().height() - 4);
  QCoreApplication::processEvents();
  QWidget* third = shown(std::nullopt);
  EXPECT_EQ(third->frameGeometry().topLeft(), area.topLeft());
}
