// The ten-segment curve slider: the constrained move between walls with its margins of units
// in the last place, locks and their lifecycle, resets, the menu and the hover notification.
#include "ControlTestSupport.h"

#include "Bindings.h"
#include "LWNotificationCenter.h"
#include "LWTenSegmentSlider.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QUndoStack>
#include <cmath>
#include <gtest/gtest.h>

using control_test::clickSequence;
using control_test::pointWhere;
using control_test::sendMouse;

namespace {

using Curve = LWTenSegmentSliderModel::Curve;
const double kUlp1 = 1.0 - std::nextafter(1.0, 0.0);  // one unit below 1

class FakeCurve : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap curve READ curve WRITE setCurve NOTIFY curveChanged)
 public:
  QVariantMap curve() const { return curve_; }
  void setCurve(const QVariantMap& c) {
    if (c == curve_) return;
    ++writes;
    if (undo) undo->registerPropertyChange(this, "curve", curve_, c);
    curve_ = c;
    emit curveChanged();
  }
  int writes = 0;
  UndoManager* undo = nullptr;
 signals:
  void curveChanged();

 private:
  QVariantMap curve_ = LWTenSegmentSlider::defaultValues();
};

QPointF pointOnThumb(const LWTenSegmentSlider& s, int index) {
  const int part = index + LWTenSegmentSlider::kPartFirstThumb;
  const auto p = pointWhere(&s, s.bezierPathForControlPart(part),
                            [&](QPointF yUp) { return s.controlPartUnderPoint(yUp) == part; });
  EXPECT_TRUE(p.has_value()) << index;
  return p.value_or(QPointF());
}

}  // namespace

TEST(TenSegmentSliderModel, DefaultCurveAndKeys) {
  const QVariantMap d = LWTenSegmentSlider::defaultValues();
  ASSERT_EQ(d.size(), 11);
  EXPECT_EQ(LWTenSegmentSlider::keyForThumbIndex(0), "thumb_000");
  EXPECT_EQ(LWTenSegmentSlider::keyForThumbIndex(10), "thumb_100");
  EXPECT_EQ(LWTenSegmentSlider::keyForThumbIndex(3), "thumb_030");
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(d[LWTenSegmentSlider::keyForThumbIndex(i)].toDouble(), i / 10.0);
}

TEST(TenSegmentSliderModel, ConstrainedMoves) {
  {  // No locks: thumb 5 to 2.0 stops 500 units below the maximum; the others keep their proportions.
    LWTenSegmentSliderModel m;
    m.takeValue(2.0, 5);
    const Curve c = m.values();
    EXPECT_EQ(c[5], 1.0 - 500 * kUlp1);
    for (int i = 6; i <= 10; ++i) EXPECT_NEAR(c[i], c[5] + (1.0 - c[5]) * (i - 5) / 5.0, 1e-15) << i;
    for (int i = 0; i <= 4; ++i) EXPECT_NEAR(c[i], i / 5.0 * c[5], 1e-15) << i;
  }
  {  // Walls at 3 and 7: only 4, 5 and 6 move, and 5 keeps 100 units from either wall.
    LWTenSegmentSliderModel m;
    m.thumb(3).locked = m.thumb(7).locked = true;
    const Curve before = m.values();
    m.takeValue(-1.0, 5);
    Curve c = m.values();
    EXPECT_EQ(c[5], 0.3 + 100 * (std::nextafter(0.3, 1.0) - 0.3));
    m.takeValue(5.0, 5);
    c = m.values();
    EXPECT_EQ(c[5], 0.7 - 100 * (0.7 - std::nextafter(0.7, 0.0)));
    for (int i : {0, 1, 2, 3, 7, 8, 9, 10}) EXPECT_EQ(c[i], before[i]) << i;
    EXPECT_GT(c[6], c[5]);
    EXPECT_LT(c[6], 0.7);
  }
  {  // Next to a locked neighbour with no free thumb between, a thumb reaches it exactly.
    LWTenSegmentSliderModel m;
    m.thumb(4).locked = true;
    m.takeValue(0.0, 5);
    EXPECT_EQ(m.thumb(5).doubleValue, 0.4);
  }
  {  // Non-finite targets move nothing.
    LWTenSegmentSliderModel m;
    m.takeValue(NAN, 5);
    EXPECT_EQ(m.thumb(5).doubleValue, 0.5);
  }
  {  // A minimum above the maximum raises it and pulls every thumb into the range in order.
    LWTenSegmentSliderModel m;
    m.setMinValue(2.0);
    EXPECT_EQ(m.maxValue(), 2.0);
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(m.thumb(i).doubleValue, 2.0);
  }
}

TEST(TenSegmentSlider, LocksAndTheirLifecycle) {
  LWTenSegmentSlider s;
  s.resize(220, 34);
  // A press locks its thumb.
  const QPointF p = pointOnThumb(s, 5);
  sendMouse(&s, QEvent::MouseButtonPress, p, 1000);
  sendMouse(&s, QEvent::MouseButtonRelease, p, 1010);
  EXPECT_TRUE(s.model().thumb(5).locked);
  // The curve it already shows unlocks nothing; one changed entry unlocks only that thumb.
  s.model().thumb(2).locked = true;
  s.setValues(s.values());
  EXPECT_TRUE(s.model().thumb(5).locked);
  EXPECT_TRUE(s.model().thumb(2).locked);
  QVariantMap changed = s.values();
  changed["thumb_020"] = 0.25;
  s.setValues(changed);
  EXPECT_FALSE(s.model().thumb(2).locked);
  EXPECT_TRUE(s.model().thumb(5).locked);
  // take forms keep locks; a missing key reads 0.
  changed.remove("thumb_050");
  s.takeValues(changed);
  EXPECT_EQ(s.model().thumb(5).doubleValue, 0.0);
  EXPECT_TRUE(s.model().thumb(5).locked);

  // Menus: a locked thumb offers "Unlock Thumb", a free one only "Reset Slider", empty space nothing.
  s.takeValues(LWTenSegmentSlider::defaultValues());
  std::unique_ptr<QMenu> menu = s.contextualMenuForPart(5 + LWTenSegmentSlider::kPartFirstThumb);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Contextual Menu");
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[0]->text(), "Unlock Thumb");
  EXPECT_TRUE(menu->actions()[1]->isSeparator());
  EXPECT_EQ(menu->actions()[2]->text(), "Reset Slider");
  menu->actions()[0]->trigger();
  EXPECT_FALSE(s.model().thumb(5).locked);
  menu = s.contextualMenuForPart(5 + LWTenSegmentSlider::kPartFirstThumb);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "Reset Slider");
  EXPECT_EQ(s.contextualMenuForPart(LWTenSegmentSlider::kPartNone), nullptr);
}

TEST(TenSegmentSlider, DragsAndResetsAreOneUndoGroupEach) {
  UndoManager undo;
  FakeCurve model;
  model.undo = &undo;
  LWTenSegmentSlider s;
  s.resize(220, 34);
  s.setUndoManager(&undo);
  ASSERT_TRUE(bind(&s, "values", &model, "curve"));
  QCoreApplication::processEvents();
  const int steps = undo.stack()->count();

  // A drag of thumb 5 to the right: every move written back, one step.
  QPointF p = pointOnThumb(s, 5);
  uint64_t t = 10000;
  sendMouse(&s, QEvent::MouseButtonPress, p, t);
  for (int i = 1; i <= 20; ++i) sendMouse(&s, QEvent::MouseMove, p + QPointF(i, 0), t += 5);
  sendMouse(&s, QEvent::MouseButtonRelease, p + QPointF(20, 0), t += 5);
  EXPECT_EQ(model.writes, 20);
  EXPECT_GT(model.curve()["thumb_050"].toDouble(), 0.5);
  EXPECT_EQ(undo.stack()->count(), steps + 1);

  // A double-click on a thumb: the identity, every thumb unlocked, written back, one step.
  s.model().thumb(8).locked = true;
  p = pointOnThumb(s, 3);
  clickSequence(&s, p, 2, t += 5000);
  EXPECT_EQ(model.curve(), LWTenSegmentSlider::defaultValues());
  for (int i = 0; i <= 10; ++i) EXPECT_FALSE(s.model().thumb(i).locked) << i;
  EXPECT_EQ(undo.stack()->count(), steps + 2);
  EXPECT_EQ(undo.groupingLevel(), 0);

  // A triple-click: the double-click inside it resets, the third press resets nothing again.
  s.setValues(LWTenSegmentSlider::defaultValues());
  p = pointOnThumb(s, 3);
  sendMouse(&s, QEvent::MouseButtonPress, p, t += 5000);
  sendMouse(&s, QEvent::MouseButtonRelease, p, t += 20);
  sendMouse(&s, QEvent::MouseButtonDblClick, p, t += 20);
  sendMouse(&s, QEvent::MouseButtonRelease, p, t += 20);
  QVariantMap moved = s.values();
  moved["thumb_070"] = 0.75;
  s.takeValues(moved);
  const int writes = model.writes;
  sendMouse(&s, QEvent::MouseButtonPress, p, t += 20);
  sendMouse(&s, QEvent::MouseButtonRelease, p, t += 20);
  EXPECT_EQ(s.values()["thumb_070"].toDouble(), 0.75);
  EXPECT_EQ(model.writes, writes);
}

TEST(TenSegmentSlider, OtherButtonsNeitherPressNorReset) {
  // A right-button press and double-click on a thumb are left to the parent: no lock, no reset.
  LWTenSegmentSlider s;
  s.resize(220, 34);
  UndoManager undo;
  s.setUndoManager(&undo);
  QVariantMap moved = LWTenSegmentSlider::defaultValues();
  moved["thumb_030"] = 0.35;
  s.takeValues(moved);
  const QPointF p = pointOnThumb(s, 3);
  uint64_t t = 10000;
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease})
    EXPECT_FALSE(sendMouse(&s, type, p, t += 20, Qt::RightButton)) << type;
  EXPECT_FALSE(s.model().thumb(3).locked);
  EXPECT_EQ(s.values(), moved);
  EXPECT_EQ(undo.groupingLevel(), 0);
  EXPECT_EQ(undo.stack()->count(), 0);
}

TEST(TenSegmentSlider, HoverOverTheSlotPostsItsValue) {
  QWidget window;
  window.resize(240, 50);
  auto* s = new LWTenSegmentSlider(&window);
  s->setGeometry(10, 8, 220, 34);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QList<QVariantMap> posts;
  QObject observer;
  LWNotificationCenter::defaultCenter().addObserver(&observer, "N_MouseMovedOverTenSegmentSliderThumbSlot", s,
                                                    [&](const LWNotification& n) { posts.append(n.userInfo); });
  // Along the slot: a value for every move.
  uint64_t t = 1000;
  for (double x : {20.0, 40.0, 60.0}) sendMouse(s, QEvent::MouseMove, s->yUpPoint(QPointF(x, 13.5)), t += 10, Qt::NoButton);
  ASSERT_EQ(posts.size(), 3);
  EXPECT_NEAR(posts[1]["value"].toDouble(), (40.0 - 13) / (220 - 26), 1e-12);
  // Leaving the slot's box: once, without userInfo.
  posts.clear();
  sendMouse(s, QEvent::MouseMove, QPointF(100, 2), t += 10, Qt::NoButton);
  sendMouse(s, QEvent::MouseMove, QPointF(100, 1), t += 10, Qt::NoButton);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_TRUE(posts[0].isEmpty());
  // Over the slot again, under the owner's key; leaving the widget from there, once without userInfo.
  s->setMouseMovedNotificationKey("level");
  posts.clear();
  sendMouse(s, QEvent::MouseMove, s->yUpPoint(QPointF(40, 13.5)), t += 10, Qt::NoButton);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(s, &leave);
  QCoreApplication::sendEvent(s, &leave);
  ASSERT_EQ(posts.size(), 2);
  EXPECT_NEAR(posts[0]["level"].toDouble(), (40.0 - 13) / (220 - 26), 1e-12);
  EXPECT_TRUE(posts[1].isEmpty());
}

#include "test_ten_segment_slider.moc"
