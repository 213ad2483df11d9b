// The range slider as a widget: its geometry, drags through the binding into a model with an
// undo manager, click counts and their resets, the contextual menu, the ring's degree field,
// the hover notification and the painted hue wheel.
#include "ControlTestSupport.h"

#include "Bindings.h"
#include "LWCIEConversions.h"
#include "LWCircularSlider.h"
#include "LWCircularSliderGeometry.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWCountedPressWidget.h"
#include "LWHueBackground.h"
#include "LWNotificationCenter.h"
#include "LWSliderValueField.h"
#include "UndoManager.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using control_test::clickSequence;
using control_test::pointWhere;
using control_test::sendMouse;

namespace {

constexpr double k10 = 1.0 / 36.0;

// A view controller's stand-in: a range and a target value, each change one undo registration.
class FakeSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap range READ range WRITE setRange NOTIFY rangeChanged)
  Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
 public:
  QVariantMap range() const { return range_; }
  void setRange(const QVariantMap& r) {
    if (r == range_) return;
    ++rangeWrites;
    if (undo) undo->registerPropertyChange(this, "range", range_, r);
    range_ = r;
    emit rangeChanged();
  }
  double target() const { return target_; }
  void setTarget(double t) {
    if (t == target_) return;
    ++targetWrites;
    if (undo) undo->registerPropertyChange(this, "target", target_, t);
    target_ = t;
    emit targetChanged();
  }
  int rangeWrites = 0;
  int targetWrites = 0;
  UndoManager* undo = nullptr;
 signals:
  void rangeChanged();
  void targetChanged();

 private:
  QVariantMap range_;
  double target_ = 0.0;
};

QPointF ringPoint(double turns, double radius, QPointF centre = QPointF(100, 100)) {
  const double a = kLWTwoPi * turns;
  return QPointF(centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a));  // widget y-down
}

QPointF pointInPart(const LWCircularSlider& s, int part) {
  const auto p = pointWhere(&s, s.bezierPathForControlPart(part),
                            [&](QPointF yUp) { return s.controlPartUnderPoint(yUp) == part; });
  EXPECT_TRUE(p.has_value()) << "no point in part " << part;
  return p.value_or(QPointF());
}

QVariantMap range(double uf, double u, double m, double l, double lf) {
  return LWCircularSlider::dictionaryFromValues({uf, u, m, l, lf});
}

}  // namespace

TEST(CircularSliderGeometry, RingAndBarPlaces) {
  LWCircularSlider ring(QSize(200, 200));
  ASSERT_TRUE(ring.circular());
  EXPECT_EQ(LWCircularSliderGeometry::thumbRadius(QSizeF(200, 200)), 86.0);
  const QPainterPath slot = ring.bezierPathForControlPart(kSliderPartSlot);
  EXPECT_EQ(slot.boundingRect(), QRectF(15, 15, 170, 170));  // outer radius 85
  for (const auto& [radius, inside] : {std::pair{84.5, true}, std::pair{79.5, true}, std::pair{85.5, false},
                                       std::pair{78.5, false}}) {
    for (double turns : {0.0, 0.125, 0.6}) {
      const QPointF p = ring.yUpPoint(ringPoint(turns, radius));
      EXPECT_EQ(slot.contains(p), inside) << radius << " at " << turns;
    }
  }
  const CircularSliderModel& m = ring.model();
  EXPECT_NEAR(LWCircularSliderGeometry::polarCoordsFromLocalPoint(m, QSizeF(200, 200), QPointF(190, 100)).value, 0.0,
              1e-12);
  EXPECT_NEAR(LWCircularSliderGeometry::polarCoordsFromLocalPoint(m, QSizeF(200, 200), QPointF(100, 190)).value, 0.25,
              1e-12);

  LWCircularSlider bar(QSize(200, 30));
  ASSERT_FALSE(bar.circular());
  bar.setMinValue(-1);
  const CircularSliderModel& b = bar.model();
  EXPECT_EQ(LWCircularSliderGeometry::valueFromLocalPoint(b, QSizeF(200, 30), QPointF(13, 0)), -1.0);
  EXPECT_EQ(LWCircularSliderGeometry::valueFromLocalPoint(b, QSizeF(200, 30), QPointF(187, 0)), 1.0);
  EXPECT_EQ(LWCircularSliderGeometry::localPointFromValue(b, QSizeF(200, 30), 0.0), QPointF(100, 15));
  // A press on the track puts the middle under the pointer.
  bar.setShowsUpperLowerThumbs(false);
  sendMouse(&bar, QEvent::MouseButtonPress, bar.yUpPoint(QPointF(56.5, 13.5)), 1000);
  sendMouse(&bar, QEvent::MouseButtonRelease, bar.yUpPoint(QPointF(56.5, 13.5)), 1010);
  EXPECT_NEAR(bar.middleValue(), -0.5, 1e-12);

  // A vertical bar runs from bottom to top.
  LWCircularSlider vertical(QSize(30, 200));
  EXPECT_TRUE(vertical.isVertical());
  EXPECT_EQ(LWCircularSliderGeometry::valueFromLocalPoint(vertical.model(), QSizeF(30, 200), QPointF(0, 187)), 1.0);
}

TEST(CircularSliderGeometry, HitOrderPrefersTheMiddleThenTheUpperSide) {
  LWCircularSlider ring(QSize(200, 200));
  ring.takeValues(range(0.25, 0.25, 0.25, 0.25, 0.25));  // every thumb on one spot
  const QPointF tip = ring.yUpPoint(ringPoint(0.25, 87.5));
  EXPECT_EQ(ring.controlPartUnderPoint(tip), kSliderPartMiddle);
  // Where the upper thumb and its falloff overlap, away from the middle thumb, the upper thumb wins.
  const QPainterPath middle = ring.bezierPathForControlPart(kSliderPartMiddle);
  const QPainterPath upper = ring.bezierPathForControlPart(kSliderPartUpper);
  const QPainterPath upperFalloff = ring.bezierPathForControlPart(kSliderPartUpperFalloff);
  const auto both = pointWhere(&ring, upper, [&](QPointF p) {
    return upper.contains(p) && upperFalloff.contains(p) && !middle.contains(p);
  });
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(ring.controlPartUnderPoint(ring.yUpPoint(*both)), kSliderPartUpper);
  // The indicator is never hit, and hidden thumbs are not either.
  ring.setShowsValueIndicator(true);
  ring.indicateValue(0.7);
  const QPainterPath indicator = ring.bezierPathForControlPart(kSliderPartValueIndicator);
  EXPECT_EQ(ring.controlPartUnderPoint(indicator.boundingRect().center()), kSliderPartNone);
  ring.setShowsUpperLowerThumbs(false);
  ring.takeValues(range(0.5, 0.5, 0.5, 0.5, 0.5));
  const QPainterPath hidden = LWCircularSliderGeometry::bezierPathForControlPart(ring.model(), QSizeF(200, 200),
                                                                                 kSliderPartLowerFalloff);
  for (double y = hidden.boundingRect().top(); y < hidden.boundingRect().bottom(); y += 1)
    for (double x = hidden.boundingRect().left(); x < hidden.boundingRect().right(); x += 1)
      EXPECT_NE(ring.controlPartUnderPoint(QPointF(x, y)), kSliderPartLowerFalloff);
}

TEST(CircularSlider, InterfaceDescriptionsDecideTheShapeByGeometryOrProperty) {
  QWidget panel;
  auto* ring = new LWCircularSlider(&panel);
  ring->setGeometry(0, 0, 100, 120);
  EXPECT_TRUE(ring->circular());
  EXPECT_NE(ring->valueField(), nullptr);
  auto* bar = new LWCircularSlider(&panel);
  bar->setGeometry(0, 0, 100, 121);
  EXPECT_FALSE(bar->circular());
  EXPECT_EQ(bar->valueField(), nullptr);
  // A property set first fixes the shape; the geometry no longer changes it.
  auto* fixed = new LWCircularSlider(&panel);
  fixed->setProperty("showsUpperLowerThumbs", false);
  fixed->setGeometry(0, 0, 200, 200);
  EXPECT_FALSE(fixed->circular());
  EXPECT_FALSE(fixed->showsUpperLowerThumbs());

  ring->buildColorGamut();
  EXPECT_NE(ring->colorGamut(), nullptr);
}

TEST(CircularSlider, DictionaryConversionsUseThePartsKeys) {
  const QVariantMap d = range(2 * k10, k10, 0, -k10, -2 * k10);
  EXPECT_EQ(d.keys(), (QStringList{"lower", "lowerFalloff", "middle", "upper", "upperFalloff"}));
  const CircularSliderValues v = LWCircularSlider::valuesFromDictionary(d);
  EXPECT_EQ(v.lower, -k10);
  EXPECT_EQ(v.upperFalloff, 2 * k10);
  // Missing, non-numeric and non-finite entries read 0; a missing middle is computed.
  const CircularSliderValues w = LWCircularSlider::valuesFromDictionary(
      {{"upper", 0.1}, {"lower", 0.9}, {"upperFalloff", "x"}, {"lowerFalloff", std::nan("")}});
  EXPECT_EQ(w.middle, 0.0);
  EXPECT_EQ(w.upperFalloff, 0.0);
  EXPECT_EQ(w.lowerFalloff, 0.0);

  LWCircularSlider ring(QSize(200, 200));
  ring.takeValues(d);
  const QVariantMap back = ring.values();
  for (const QString& key : d.keys()) EXPECT_NEAR(back[key].toDouble(), d[key].toDouble(), 1e-15) << key.toStdString();
  EXPECT_NEAR(ring.lowerValue(), 35.0 / 36.0, 1e-15);
}

TEST(CircularSlider, BindingsWriteBackEveryChangeWithoutEcho) {
  UndoManager undo;
  FakeSettings settings;
  settings.undo = &undo;
  settings.setRange(range(2 * k10, k10, 0, -k10, -2 * k10));
  undo.removeAllActions();
  settings.rangeWrites = 0;

  LWCircularSlider ring(QSize(200, 200));
  ring.setUndoManager(&undo);
  ASSERT_TRUE(bind(&ring, "values", &settings, "range"));
  EXPECT_NEAR(ring.upperValue(), k10, 1e-15);  // the model's value came in
  EXPECT_EQ(settings.rangeWrites, 0);           // and went back unchanged: nothing written

  // Taken out of its view tree, a slider ends its bindings.
  {
    QWidget parent;
    auto* child = new LWCircularSlider(QSize(200, 200), &parent);
    ASSERT_TRUE(bind(child, "middleValue", &settings, "target"));
    child->setParent(nullptr);
    EXPECT_FALSE(infoForBinding(child, "middleValue").has_value());
    delete child;
  }

  LWCircularSlider target(QSize(200, 200));
  target.setShowsUpperLowerThumbs(false);
  ASSERT_TRUE(bind(&target, "middleValue", &settings, "target"));
  target.setUndoManager(&undo);
  target.setMiddleValue(0.4);
  EXPECT_EQ(settings.target(), 0.4);
  EXPECT_EQ(settings.targetWrites, 1);
  // A model change reaches the control once and does not come back as a second write.
  settings.setTarget(0.6);
  EXPECT_NEAR(target.middleValue(), 0.6, 1e-15);
  EXPECT_EQ(settings.targetWrites, 2);

  // One drag of 1,000 moves, twice round the ring counter-clockwise: 1,000 write-backs, one undo step.
  QCoreApplication::processEvents();  // closes the event turn's group of the writes above
  const int stepsBefore = undo.stack()->count();
  QSignalSpy changes(&ring, &LWCircularSlider::valuesChanged);
  QSignalSpy actions(&ring, &LWCircularSlider::action);
  const int moves = 1000;
  uint64_t t = 5000;
  sendMouse(&ring, QEvent::MouseButtonPress, ringPoint(0.5, 82), t);
  const int writesAtPress = settings.rangeWrites;
  const int changesAtPress = int(changes.count());
  double lastMiddle = ring.middleValue();
  bool sawNearOne = false;
  for (int i = 1; i <= moves; ++i) {
    const double turns = 0.5 + 2.0 * i / moves;
    sendMouse(&ring, QEvent::MouseMove, ringPoint(turns, 82), t += 5);
    lastMiddle = ring.middleValue();
    EXPECT_GE(lastMiddle, 0.0);
    EXPECT_LT(lastMiddle, 1.0);
    if (std::abs(turns - 1.0) < 1e-9) sawNearOne = std::abs(lastMiddle) < 1e-9 || std::abs(lastMiddle - 1) < 1e-9;
  }
  sendMouse(&ring, QEvent::MouseButtonRelease, ringPoint(2.5, 82), t + 5);
  EXPECT_EQ(settings.rangeWrites - writesAtPress, moves);
  EXPECT_EQ(int(changes.count()) - changesAtPress, moves + 1);  // one per move and the release: no echo
  EXPECT_GE(actions.count(), moves);
  EXPECT_TRUE(sawNearOne);
  EXPECT_NEAR(ring.middleValue(), 0.5, 1e-9);
  EXPECT_EQ(undo.stack()->count(), stepsBefore + 1);
  EXPECT_EQ(undo.groupingLevel(), 0);
  // The step undoes the whole drag, back to the range before the press.
  undo.undo();
  EXPECT_NEAR(settings.range()["middle"].toDouble(), 0.0, 1e-12);
}

TEST(CircularSlider, ClickCountResets) {
  struct Case {
    const char* what;
    bool ring;
    int part;
    int clicks;
    std::function<void(const LWCircularSlider&)> check;
  } cases[] = {
      {"ring upper thumb, double", true, kSliderPartUpper, 2,
       [](const LWCircularSlider& s) { EXPECT_NEAR(s.upperFalloffValue() - s.upperValue(), k10, 1e-12); }},
      {"ring lower thumb, double", true, kSliderPartLower, 2,
       [](const LWCircularSlider& s) { EXPECT_NEAR(s.lowerValue() - s.lowerFalloffValue(), k10, 1e-12); }},
      {"ring middle thumb, double", true, kSliderPartMiddle, 2,
       [](const LWCircularSlider& s) {
         EXPECT_NEAR(s.upperValue() - s.middleValue(), k10, 1e-12);
         EXPECT_NEAR(s.upperFalloffValue() - s.upperValue(), k10, 1e-12);
       }},
      {"ring upper thumb, triple", true, kSliderPartUpper, 3,
       // The double-click within it resets; the third press does not undo or repeat that.
       [](const LWCircularSlider& s) { EXPECT_NEAR(s.upperFalloffValue() - s.upperValue(), k10, 1e-12); }},
      {"bar lower thumb, double", false, kSliderPartLower, 2,
       [](const LWCircularSlider& s) { EXPECT_NEAR(s.lowerValue() - s.lowerFalloffValue(), 0.1, 1e-12); }},
      {"bar middle thumb, double", false, kSliderPartMiddle, 2,
       [](const LWCircularSlider& s) {
         EXPECT_NEAR(s.middleValue(), 0.5, 1e-12);
         EXPECT_EQ(s.lowerValue(), 0.0);
         EXPECT_EQ(s.upperValue(), 1.0);
       }},
      {"bar middle thumb, single", false, kSliderPartMiddle, 1,
       [](const LWCircularSlider& s) { EXPECT_NEAR(s.upperValue(), 0.8, 1e-12); }},
  };
  uint64_t t = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LWCircularSlider s(c.ring ? QSize(200, 200) : QSize(200, 34));
    UndoManager undo;
    FakeSettings settings;
    settings.undo = &undo;
    bind(&s, "values", &settings, "range");
    s.setUndoManager(&undo);
    s.takeValues(c.ring ? range(0.45, 0.4, 0.3, 0.2, 0.15) : range(0.85, 0.8, 0.6, 0.4, 0.3));
    clickSequence(&s, pointInPart(s, c.part), c.clicks, t += 5000);
    c.check(s);
    EXPECT_LE(undo.stack()->count(), c.clicks);  // each press at most one group
    EXPECT_EQ(undo.groupingLevel(), 0);
  }
}

TEST(CircularSlider, OtherButtonsNeitherPressNorReset) {
  // A right-button press and double-click on a thumb are left to the parent: no press, no reset.
  for (const bool ring : {true, false}) {
    SCOPED_TRACE(ring ? "ring" : "bar");
    LWCircularSlider s(ring ? QSize(200, 200) : QSize(200, 34));
    UndoManager undo;
    s.setUndoManager(&undo);
    s.takeValues(ring ? range(0.45, 0.4, 0.3, 0.2, 0.15) : range(0.85, 0.8, 0.6, 0.4, 0.3));
    const QVariantMap before = s.values();
    const QPointF p = pointInPart(s, kSliderPartUpper);
    uint64_t t = 10000;
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
      EXPECT_FALSE(sendMouse(&s, type, p, t += 20, Qt::RightButton)) << type;
      EXPECT_FALSE(s.model().mouseIsDown()) << type;
    }
    EXPECT_EQ(s.values(), before);
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_EQ(undo.stack()->count(), 0);
  }
}

TEST(ClickCounter, CountsDoubleAndTripleClicks) {
  LWClickCounter counter;
  EXPECT_EQ(counter.press(1000, QPointF(5, 5), false), 1);
  EXPECT_EQ(counter.press(1100, QPointF(5, 5), true), 2);   // Qt's double-click event
  EXPECT_EQ(counter.press(1200, QPointF(6, 5), false), 3);  // soon after and near it
  EXPECT_EQ(counter.press(1300, QPointF(6, 5), false), 4);
  EXPECT_EQ(counter.press(9000, QPointF(6, 5), false), 1);  // too late
  counter.press(9100, QPointF(6, 5), true);
  EXPECT_EQ(counter.press(9200, QPointF(60, 5), false), 1);  // too far
}

TEST(CountedPressWidget, LeftPressesReachPressWithTheirCount) {
  struct Recorder : LWCountedPressWidget {
    std::vector<int> counts;
    void press(QMouseEvent* event, int clickCount) override {
      event->accept();
      counts.push_back(clickCount);
    }
  } w;
  w.resize(40, 40);
  const QPointF p(10, 10);
  clickSequence(&w, p, 3, 1000);  // 1, then 2 (Qt's double-click event), then 3
  // Other buttons are not presses of this control.
  sendMouse(&w, QEvent::MouseButtonPress, p, 1120, Qt::RightButton);
  sendMouse(&w, QEvent::MouseButtonDblClick, p, 1140, Qt::RightButton);
  sendMouse(&w, QEvent::MouseButtonPress, p, 9000);  // too late to count on
  EXPECT_EQ(w.counts, (std::vector<int>{1, 2, 3, 1}));
}

TEST(CircularSlider, ContextualMenus) {
  LWCircularSlider ring(QSize(200, 200));
  EXPECT_EQ(ring.contextualMenuForPart(kSliderPartNone), nullptr);
  const std::pair<int, const char*> table[] = {{kSliderPartLower, "Reset Lower Falloff"},
                                               {kSliderPartUpper, "Reset Upper Falloff"},
                                               {kSliderPartMiddle, "Reset Slider"},
                                               {kSliderPartSlot, "Reset Slider"},
                                               {kSliderPartLowerFalloff, "Reset Slider"}};
  for (const auto& [part, title] : table) {
    const std::unique_ptr<QMenu> menu = ring.contextualMenuForPart(part);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Contextual Menu");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), title) << part;
    EXPECT_TRUE(menu->actions()[0]->shortcut().isEmpty());
  }
  // The item does what it says.
  ring.takeValues(range(0.3, 0.3, 0.3, 0.3, 0.3));
  ring.contextualMenuForPart(kSliderPartLower)->actions()[0]->trigger();
  EXPECT_NEAR(ring.lowerValue() - ring.lowerFalloffValue(), k10, 1e-12);
}

TEST(CircularSlider, RingFieldTakesDegreesAndArrowKeys) {
  LWCircularSlider ring(QSize(200, 200));
  LWSliderValueField* field = ring.valueField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->geometry().size(), QSize(48, 16));
  EXPECT_EQ(field->geometry().center(), QPoint(99, 99));

  ring.setMiddleValue(359.5 / 360.0);
  EXPECT_EQ(field->text(), QString("359.5") + QChar(0x00B0));
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_NEAR(ring.middleValue() * 360, 0.5, 1e-4);
  EXPECT_EQ(field->text(), QString("0.5") + QChar(0x00B0));
  ring.setMiddleValue(5.0 / 360.0);
  QTest::keyClick(field, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_NEAR(ring.middleValue() * 360, 355.0, 1e-4);

  struct Typed {
    const char* text;
    std::optional<double> degrees;  // none: refused, the value stays
  } typed[] = {{"90", 90.0}, {"45.5°", 45.5}, {"-30", 330.0}, {"720.25", 0.25}, {"abc", {}}, {"inf", {}},
               {"nan", {}},  {"1e400", {}}};
  for (const Typed& c : typed) {
    ring.setMiddleValue(0.1);
    field->setText(c.text);
    field->setModified(true);
    emit field->editingFinished();
    EXPECT_NEAR(ring.middleValue() * 360, c.degrees.value_or(36.0), 1e-9) << c.text;
    // What was typed gives way to the value shown the usual way, with its degree sign.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(field->text(), LWSliderValueField::textForDegrees(ring.middleValue() * 360)) << c.text;
  }
  // A huge finite value wraps at once.
  field->setText("1e300");
  field->setModified(true);
  emit field->editingFinished();
  EXPECT_GE(ring.middleValue(), 0.0);
  EXPECT_LT(ring.middleValue(), 1.0);
}

TEST(CircularSlider, HoverOverTheSlotPostsItsValue) {
  QWidget window;
  window.resize(220, 220);
  auto* ring = new LWCircularSlider(QSize(200, 200), &window);
  ring->move(10, 10);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ring->takeValues(range(0.125, 0.125, 0.125, 0.125, 0.125));  // thumbs outside the path below, inside the box

  QList<QVariantMap> posts;
  QObject observer;
  LWNotificationCenter::defaultCenter().addObserver(&observer, "N_MouseMovedOverCircularSliderThumbSlot", ring,
                                                    [&](const LWNotification& n) { posts.append(n.userInfo); });
  uint64_t t = 100000;
  for (int i = 0; i <= 10; ++i) sendMouse(ring, QEvent::MouseMove, ringPoint(0.025 * i, 82), t += 10, Qt::NoButton);
  ASSERT_EQ(posts.size(), 11);
  EXPECT_NEAR(posts.front()["value"].toDouble(), 0.0, 1e-9);
  EXPECT_NEAR(posts.back()["value"].toDouble(), 0.25, 1e-9);
  for (int i = 1; i < posts.size(); ++i) EXPECT_GT(posts[i]["value"].toDouble(), posts[i - 1]["value"].toDouble());
  // Over a thumb nothing; leaving the slot's box, once without userInfo.
  posts.clear();
  sendMouse(ring, QEvent::MouseMove, pointInPart(*ring, kSliderPartMiddle), t += 10, Qt::NoButton);
  EXPECT_TRUE(posts.isEmpty());
  sendMouse(ring, QEvent::MouseMove, QPointF(2, 2), t += 10, Qt::NoButton);
  sendMouse(ring, QEvent::MouseMove, QPointF(3, 3), t += 10, Qt::NoButton);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_TRUE(posts.front().isEmpty());
  // Over the slot again, under the owner's key; leaving the widget from there, once without userInfo.
  ring->setMouseMovedNotificationKey("hue");
  posts.clear();
  sendMouse(ring, QEvent::MouseMove, ringPoint(0.1, 82), t += 10, Qt::NoButton);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(ring, &leave);
  QCoreApplication::sendEvent(ring, &leave);
  ASSERT_EQ(posts.size(), 2);
  EXPECT_NEAR(posts[0]["hue"].toDouble(), 0.1, 1e-9);
  EXPECT_TRUE(posts[1].isEmpty());
}

TEST(CircularSliderDrawing, WheelShowsTheGamutsHues) {
  const std::shared_ptr<const LWColorGamut> gamut = LWColorGamut::makeDefault();
  ASSERT_NE(gamut, nullptr);
  Matrix3x3 m{};
  gamut->copy_XYZ_to_RGB_matrix(&m);
  LWCircularSlider ring(QSize(200, 200));
  EXPECT_TRUE(ring.backgroundImage(1).isNull());  // no gamut, no wheel
  ring.setColorGamut(gamut);
  for (qreal dpr : {1.0, 2.0}) {
    const QImage layer = ring.slotLayerForTesting(dpr);
    ASSERT_EQ(layer.size(), QSize(200, 200) * dpr);
    for (double degrees : {0.0, 12.2, 90.0, 127.7, 200.0, 265.9, 300.0}) {
      const double a = LWDegreesToRadians(degrees);
      // The band's middle at radius 82, away from the inner shadow's edge.
      const QPointF p = ringPoint(degrees / 360.0, 82) * dpr;
      const QColor got = layer.pixelColor(p.toPoint());
      ColorRecord want = LWLChuvToRGB(&m, gamut->maxChromaForHue(a));
      LWClampRGBA(&want);
      EXPECT_NEAR(got.redF(), want.c[0], 0.09) << degrees << " at " << dpr;
      EXPECT_NEAR(got.greenF(), want.c[1], 0.09) << degrees << " at " << dpr;
      EXPECT_NEAR(got.blueF(), want.c[2], 0.09) << degrees << " at " << dpr;
    }
  }
  // The plain HSB circle in the device models: red at 3 o'clock, green a third of a turn on.
  ring.setColorSpaceModel(3);
  const QImage hsb = ring.backgroundImage(1);
  ASSERT_EQ(hsb.size(), QSize(170, 170));
  const QColor red = hsb.pixelColor(168, 85), green = hsb.pixelColor(ringPoint(1.0 / 3, 82, QPointF(85, 85)).toPoint());
  EXPECT_EQ(red, QColor(255, 0, 0));
  EXPECT_GT(green.green(), 240);
  EXPECT_LT(green.red(), 30);
  // A model that disagrees with the gamut's (between a model switch and the new gamut) still
  // converts by the gamut's own model, inside the gamut.
  ring.setColorSpaceModel(1);
  const QImage mismatched = ring.backgroundImage(1);
  ring.setColorSpaceModel(0);
  EXPECT_EQ(mismatched, ring.backgroundImage(1));
  // Disabled: the flat grey slot.
  ring.setEnabled(false);
  const QColor grey = ring.slotLayerForTesting(1).pixelColor(ringPoint(0.75, 82).toPoint());
  EXPECT_NEAR(grey.red(), 217, 6);
  EXPECT_EQ(grey.red(), grey.blue());
}

TEST(CircularSliderDrawing, ThumbsAndStates) {
  // Without a gamut the ring's slot stays empty: no hue anywhere in it.
  LWCircularSlider ring(QSize(200, 200));
  const QImage empty = ring.slotLayerForTesting(1);
  for (double turns : {0.0, 0.3, 0.7}) {
    const QColor c = empty.pixelColor(ringPoint(turns, 82).toPoint());
    EXPECT_LT(std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()), 6) << turns;
  }
  // The thumb being dragged takes the darker gradient, and the centre shows its value.
  ring.takeValues(range(0.3, 0.3, 0.25, 0.2, 0.2));
  // The middle of the upper thumb: the mean of the points that lie in it.
  QPointF sum;
  int n = 0;
  const QPainterPath upperPath = ring.bezierPathForControlPart(kSliderPartUpper);
  pointWhere(&ring, upperPath, [&](QPointF yUp) {
    if (ring.controlPartUnderPoint(yUp) == kSliderPartUpper) sum += yUp, ++n;
    return false;
  });
  ASSERT_GT(n, 0);
  const QPointF mean = sum / n;
  ASSERT_EQ(ring.controlPartUnderPoint(mean), kSliderPartUpper);
  const QPointF onUpper = ring.yUpPoint(mean);
  const auto centreOfUpper = [&] {
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    ring.render(&img);
    return img.pixelColor(onUpper.toPoint());
  };
  const QColor atRest = centreOfUpper();
  sendMouse(&ring, QEvent::MouseButtonPress, onUpper, 50000);
  EXPECT_FALSE(ring.valueField()->isVisible() && ring.valueField()->isVisibleTo(&ring));
  const QColor dragged = centreOfUpper();
  EXPECT_LT(dragged.red(), atRest.red() - 10);
  sendMouse(&ring, QEvent::MouseButtonRelease, onUpper, 50010);
  EXPECT_TRUE(ring.valueField()->isVisibleTo(&ring));
  EXPECT_EQ(LWSliderValueField::textForDegrees(0.3 * 360), QString("108.0") + QChar(0x00B0));
  EXPECT_EQ(LWSliderValueField::textForDegrees(-5), QString("-5.0") + QChar(0x00B0));
}

TEST(CircularSliderDrawing, BarTrackShowsItsColours) {
  LWCircularSlider bar(QSize(200, 34));
  const QPointF mid = bar.yUpPoint(QPointF(100, 13.5));
  QColor c = bar.slotLayerForTesting(1).pixelColor(mid.toPoint());
  EXPECT_NEAR(c.red(), 128, 12);  // black to white
  bar.setMiddleColor(QColor(255, 0, 0));
  c = bar.slotLayerForTesting(1).pixelColor(mid.toPoint());
  EXPECT_GT(c.red(), 200);
  EXPECT_LT(c.green(), 60);
}

#include "test_circular_slider.moc"
