// The icon tab bar and button bar: their centred layout, the tab written back once at the
// press, a toggle button that stays off, and enabling the whole row.
#include "ControlTestSupport.h"

#include "Bindings.h"
#include "LWBarButtonCells.h"
#include "LWIconBars.h"

#include <QFontMetricsF>
#include <QPixmap>
#include <QSignalSpy>
#include <gtest/gtest.h>

using control_test::sendMouse;

namespace {

class FakeDisplay : public QObject {
  Q_OBJECT
  Q_PROPERTY(int maskToShow READ maskToShow WRITE setMaskToShow NOTIFY maskToShowChanged)
 public:
  int maskToShow() const { return mask_; }
  void setMaskToShow(int m) {
    ++writes;
    mask_ = m;
    emit maskToShowChanged();
  }
  int writes = 0;
 signals:
  void maskToShowChanged();

 private:
  int mask_ = 0;
};

class Receiver : public QObject {
  Q_OBJECT
 public slots:
  void toggleHistogram() { ++histogram; }

 public:
  int histogram = 0;
};

QIcon icon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::darkBlue);
  return QIcon(pm);
}

}  // namespace

TEST(IconBars, LayoutCentresTheRow) {
  LWTabBar bar;
  bar.resize(400, 24);
  for (int i = 0; i < 4; ++i) bar.addButtonWithIcon(icon(), QString(), i, QString());
  const int xs[] = {136, 168, 200, 232};
  ASSERT_EQ(bar.buttons().size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.buttons()[i]->geometry(), QRect(xs[i], 0, 32, 24)) << i;

  LWButtonBar titled;
  titled.resize(300, 22);
  LWButtonBarButtonCell* show = titled.addButtonWithIcon(QIcon(), "Show", 0, "", LWButtonBar::Momentary, nullptr, nullptr);
  const double width = float(QFontMetricsF(show->font()).horizontalAdvance("Show") + 14);
  EXPECT_DOUBLE_EQ(show->layoutWidth(), width);
  EXPECT_EQ(show->geometry().left(), int(std::floor((300 - width) / 2)));
  EXPECT_EQ(show->height(), 22);
  EXPECT_TRUE(show->toolTip().isEmpty());
  // A row wider than the bar starts left of it.
  LWTabBar narrow;
  narrow.resize(40, 20);
  narrow.addButtonWithIcon(icon(), QString(), 0, "a");
  narrow.addButtonWithIcon(icon(), QString(), 1, "b");
  EXPECT_EQ(narrow.buttons()[0]->x(), -12);
  EXPECT_EQ(narrow.buttons()[1]->toolTip(), "b");
}

TEST(IconBars, TabPressSelectsAndWritesBackOnce) {
  FakeDisplay display;
  LWTabBar bar;
  bar.resize(400, 24);
  for (int i = 0; i < 4; ++i) bar.addButtonWithIcon(icon(), QString(), i, QString());
  EXPECT_EQ(bar.selectedIndex(), 0);  // none on
  ASSERT_TRUE(bind(&bar, "selectedIndex", &display, "maskToShow"));
  EXPECT_TRUE(bar.buttons()[0]->isChecked());
  const int writesAfterBind = display.writes;

  // The press alone selects and writes 2, before any release.
  LWBarButtonCell* third = bar.buttons()[2];
  sendMouse(third, QEvent::MouseButtonPress, QPointF(16, 12), 1000);
  EXPECT_TRUE(third->isChecked());
  EXPECT_FALSE(bar.buttons()[0]->isChecked());
  EXPECT_EQ(display.maskToShow(), 2);
  EXPECT_EQ(display.writes, writesAfterBind + 1);
  sendMouse(third, QEvent::MouseButtonRelease, QPointF(16, 12), 1010);
  EXPECT_TRUE(third->isChecked());  // the release does not turn it off again
  EXPECT_EQ(display.writes, writesAfterBind + 1);
  EXPECT_EQ(bar.selectedIndex(), 2);

  // The model's change comes in without a write-back.
  display.setMaskToShow(0);
  const int writes = display.writes;
  EXPECT_TRUE(bar.buttons()[0]->isChecked());
  EXPECT_FALSE(third->isChecked());
  bar.setSelectedIndex(3);
  EXPECT_EQ(display.writes, writes);
  // An index outside the row turns every tab off.
  bar.setSelectedIndex(9);
  for (LWBarButtonCell* c : bar.buttons()) EXPECT_FALSE(c->isChecked());
  EXPECT_EQ(bar.selectedIndex(), 0);
}

TEST(IconBars, ButtonBarSendsOnPressAndStaysOff) {
  Receiver receiver;
  LWButtonBar bar;
  bar.resize(200, 24);
  LWButtonBarButtonCell* toggle =
      bar.addButtonWithIcon(icon(), QString(), 7, "Spectrogram", LWButtonBar::Toggle, &receiver, SLOT(toggleHistogram()));
  EXPECT_EQ(toggle->tag(), 7);
  sendMouse(toggle, QEvent::MouseButtonPress, QPointF(16, 12), 1000);
  EXPECT_EQ(receiver.histogram, 1);  // at the press
  EXPECT_TRUE(toggle->isDown());
  sendMouse(toggle, QEvent::MouseButtonRelease, QPointF(16, 12), 1010);
  EXPECT_EQ(receiver.histogram, 1);
  EXPECT_FALSE(toggle->isChecked());
  toggle->setChecked(true);  // only setting the state turns it on
  EXPECT_TRUE(toggle->isChecked());

  // Disabling the bar disables every button; again changes nothing.
  bar.setEnabled(false);
  EXPECT_FALSE(toggle->isEnabled());
  bar.setEnabled(false);
  EXPECT_FALSE(toggle->isEnabled());
  sendMouse(toggle, QEvent::MouseButtonPress, QPointF(16, 12), 2000);
  EXPECT_EQ(receiver.histogram, 1);
  bar.setEnabled(true);
  EXPECT_TRUE(toggle->isEnabled());
}

TEST(IconBars, SelectedBezelOnlyWhereItBelongs) {
  LWTabBar bar;
  bar.resize(100, 24);
  bar.addButtonWithIcon(QIcon(), "A", 0, "");
  bar.addButtonWithIcon(QIcon(), "B", 1, "");
  bar.setSelectedIndex(1);
  const QImage img = bar.grab().toImage();
  // The bezel's middle row is darker grey in the selected tab than the bar's own gradient there.
  const QRect on = bar.buttons()[1]->geometry(), off = bar.buttons()[0]->geometry();
  const QColor selected = img.pixelColor(on.left() + 4, 12), plain = img.pixelColor(off.left() + 4, 12);
  EXPECT_LT(selected.red(), plain.red() - 20);
}

#include "test_icon_bars.moc"
