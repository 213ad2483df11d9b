// Scrolling past the panel's pop-up menus, number fields and tabs changes none of them: the wheel
// scrolls the panel unless the control has the focus.
#include "DocumentController.h"
#include "ImageEncoder.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "TintamarVC.h"
#include "UndoManager.h"
#include "UserDefaults.h"
#include "WheelGuard.h"
#include "TestBitmaps.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstring>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// One notch down. Sent, it is not passed on to the parents as the window system's own is; the
// guard leaves it unaccepted, which is what passes a real one on to the scroll area.
bool wheelDown(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(w, &e);
  return e.isAccepted();
}

}  // namespace

TEST(WheelGuard, ControlsWithoutTheFocusLeaveTheWheelToTheScrollArea) {
  QScrollArea area;
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* combo = new QComboBox;
  combo->addItems({"one", "two", "three"});
  auto* spin = new QDoubleSpinBox;
  spin->setValue(2.2);
  auto* tabs = new QTabWidget;
  tabs->addTab(new QWidget, "a");
  tabs->addTab(new QWidget, "b");
  layout->addWidget(combo);
  layout->addWidget(spin);
  layout->addWidget(tabs);
  layout->addSpacing(2000);
  area.setWidget(page);
  area.resize(300, 300);
  guardWheelOfControlsIn(page);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  area.setFocus();  // the focus elsewhere, as while the user works in the panes
  ASSERT_TRUE(QTest::qWaitFor([&] { return area.hasFocus(); }));

  QWidget* tabBar = tabs->findChild<QTabBar*>();
  ASSERT_NE(tabBar, nullptr);
  EXPECT_FALSE(wheelDown(combo));
  EXPECT_FALSE(wheelDown(spin));
  EXPECT_FALSE(wheelDown(tabBar));
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(spin->value(), 2.2);
  EXPECT_EQ(tabs->currentIndex(), 0);

  // With the focus, the control takes the wheel as usual.
  combo->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->hasFocus(); }));
  EXPECT_TRUE(wheelDown(combo));
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(spin->focusPolicy(), Qt::StrongFocus);  // the wheel alone never gives the focus
}

TEST(WheelGuard, ScrollingTheWindowsPanelChangesNoSetting) {
  QTemporaryDir dir;
  QStandardPaths::setTestModeEnabled(true);
  UserDefaults defaults(dir.filePath("s.ini"));
  DocumentController controller([] { return new MainWindowDoc; }, defaults);
  auto rep = test_bitmaps::bitmap(40, 30, 8, 3, false);
  std::memset(rep->bitmapData(), 120, size_t(rep->bytesPerRow() * 30));
  ImageEncodeOptions o;
  o.type = ImageFileType::PNG;
  auto bytes = encodeImage(*rep, o);
  QFile f(dir.filePath("p.png"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
  f.close();
  DocError e;
  auto* doc = qobject_cast<MainWindowDoc*>(controller.openDocument(dir.filePath("p.png"), true, &e));
  ASSERT_NE(doc, nullptr);
  TintamarVC* vc = doc->windowController()->tintamarVC();
  ASSERT_TRUE(QTest::qWaitFor([vc] { return vc->isReady(); }, 20000));
  QWidget* window = doc->windowController()->window();
  window->resize(1000, 500);  // the panel scrolls
  QCoreApplication::processEvents();

  const int model = int(vc->colorSpaceModel());
  const double gamma = vc->settings().displayGamma;
  auto* popup = window->findChild<QComboBox*>("colorSpaceModelPopup");
  auto* gammaField = window->findChild<QDoubleSpinBox*>("displayGammaField");
  auto* sets = window->findChild<QComboBox*>("selectionSetsPopup");
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(gammaField, nullptr);
  ASSERT_NE(sets, nullptr);
  const int setIndex = sets->currentIndex();
  wheelDown(popup);
  wheelDown(gammaField);
  wheelDown(sets);
  QCoreApplication::processEvents();
  EXPECT_EQ(int(vc->colorSpaceModel()), model);
  EXPECT_DOUBLE_EQ(vc->settings().displayGamma, gamma);
  EXPECT_EQ(sets->currentIndex(), setIndex);
  EXPECT_FALSE(doc->undoManager()->canUndo());
  delete doc;
}
