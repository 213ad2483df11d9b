// The control panel over a real controller: the presets pop-up, the save sheet, the manage
// page, the tool buttons, the model, gamma and flags; a hidden case renders it for review.
#include "ControllerFixture.h"

#include "LWCircularSlider.h"
#include "LWNotificationCenter.h"
#include "LWSliderValueField.h"
#include "LWTenSegmentSlider.h"
#include "SliderColors.h"
#include "TintamarPanel.h"
#include "UndoManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <cmath>

namespace {

// Drives the panel's widgets and its controller in turn and expects each to follow the other. The
// fixture takes the panel from the controller's view after the base set-up and deletes it before
// the base tear-down. Widgets are looked up by object name, so those names are part of what the
// tests fix. Most tests load an image first, because the panel is disabled without one. The tests
// on the bars compare them with the colour their ring paints, using the same helpers that the
// separate colour test checks against known values.
class PanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The base set-up must run first, as it provides the controller. The cast is unchecked, so the
    // view has to be a TintamarPanel.
    panel = static_cast<TintamarPanel*>(vc->view());
  }
  void TearDown() override {
    delete panel;
    ControllerTest::TearDown();
  }
  template <typename T>
  T* child(const char* name) {
    // The search goes through all descendants. A missing widget is recorded but still returned as
    // null, which is why tests that keep the pointer assert on it before use.
    T* w = panel->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
  }
  TintamarPanel* panel = nullptr;
};

TEST_F(PanelTest, DisabledUntilASourceArrives) {
  EXPECT_FALSE(panel->isEnabled());
  load();
  EXPECT_TRUE(panel->isEnabled());
  // An empty list takes the source away again, so the panel must go back to disabled and not stay
  // as it was.
  vc->setImageReps({});
  EXPECT_FALSE(panel->isEnabled());
}

TEST_F(PanelTest, PresetsPopupListsTheSetsThenSaveAndManage) {
  QComboBox* popup = child<QComboBox>("selectionSetsPopup");
  // Rows 0 to 17 are the presets, row 18 stands between, and rows 19 and 20 are the two commands.
  // The row numbers used below hold only while there are 18 sets.
  ASSERT_EQ(popup->count(), 18 + 1 + 2);
  EXPECT_EQ(popup->itemText(0), QString::fromUtf8("000° Red"));
  EXPECT_EQ(popup->itemText(19), QStringLiteral("Save current settings\u2026"));
  EXPECT_EQ(popup->itemText(20), QStringLiteral("Manage settings\u2026"));
  EXPECT_EQ(popup->currentIndex(), -1);

  load();
  // The signal is emitted by hand because Qt sends activated only for a user's choice, not when
  // code sets the index.
  emit popup->activated(6);  // 120° Green
  EXPECT_EQ(vc->settings().sourceHueValues.middle, 120.0 / 360.0);
  EXPECT_EQ(popup->currentText(), QString::fromUtf8("120° Green"));
  // The five numbers run from the upper falloff down to the lower falloff, with the middle at 0.3,
  // or 108 degrees.
  vc->setSourceHueValues(dictionaryFromRange({0.4, 0.35, 0.3, 0.25, 0.2}));
  EXPECT_EQ(popup->currentIndex(), -1);  // the ranges no longer match a preset

  emit popup->activated(20);
  EXPECT_EQ(child<QStackedWidget>("selectionTabView")->currentIndex(), 1);
  EXPECT_EQ(child<QListWidget>("savedSetsList")->count(), 18);
  // Deleting works on the selected rows. The list and the pop-up must both drop to 17, and
  // restoring brings the pop-up back to 18 sets.
  child<QListWidget>("savedSetsList")->item(0)->setSelected(true);
  child<QPushButton>("deleteSetButton")->click();
  EXPECT_EQ(popup->count(), 17 + 1 + 2);
  EXPECT_EQ(child<QListWidget>("savedSetsList")->count(), 17);
  child<QPushButton>("restoreSetsButton")->click();
  EXPECT_EQ(popup->count(), 18 + 1 + 2);
  child<QPushButton>("manageSetsDoneButton")->click();
  EXPECT_EQ(child<QStackedWidget>("selectionTabView")->currentIndex(), 0);
}

TEST_F(PanelTest, TheSaveSheetRefusesEmptyAndTakenNames) {
  load();
  QComboBox* popup = child<QComboBox>("selectionSetsPopup");
  // The emit returns with the sheet still open, so the test can go on to use its field and button.
  emit popup->activated(19);
  QDialog* sheet = panel->selectionSetSaveSheet();
  ASSERT_TRUE(sheet->isVisible());
  auto* field = sheet->findChild<QLineEdit*>("selectionSetSaveSheetTextField");
  auto* save = sheet->findChild<QPushButton*>("selectionSetSaveSheetSaveButton");
  ASSERT_TRUE(field && save);
  // The field is left as the sheet opened it. A refusal shows only in the sheet staying visible,
  // here and for the name that is already taken.
  save->click();
  EXPECT_TRUE(sheet->isVisible());
  field->setText(QString::fromUtf8("000° Red"));
  save->click();
  EXPECT_TRUE(sheet->isVisible());
  field->setText("Beach");
  save->click();
  EXPECT_FALSE(sheet->isVisible());
  // The accepted set is chosen at once. With 19 sets the pop-up has 22 rows, and the save command
  // has moved from row 19 to row 20.
  EXPECT_EQ(popup->currentText(), QStringLiteral("Beach"));
  EXPECT_EQ(popup->count(), 19 + 1 + 2);
}

TEST_F(PanelTest, ButtonsAndFieldsFollowTheController) {
  load();
  // The tool buttons exclude one another through the controller: choosing the second unchecks the
  // first, and clicking the checked one again turns it off, leaving tool -1.
  child<QToolButton>("addSelectionHueButton")->click();
  EXPECT_EQ(vc->currentSelectionTool(), 2);
  EXPECT_TRUE(child<QToolButton>("addSelectionHueButton")->isChecked());
  child<QToolButton>("setTargetHueButton")->click();
  EXPECT_FALSE(child<QToolButton>("addSelectionHueButton")->isChecked());
  EXPECT_TRUE(child<QToolButton>("setTargetHueButton")->isChecked());
  child<QToolButton>("setTargetHueButton")->click();
  EXPECT_FALSE(child<QToolButton>("setTargetHueButton")->isChecked());
  EXPECT_EQ(vc->currentSelectionTool(), -1);

  // The row number is the model number, in both directions: a choice sets the controller, and a
  // change there moves the pop-up.
  emit child<QComboBox>("colorSpaceModelPopup")->activated(3);
  EXPECT_EQ(vc->colorSpaceModel(), 3);
  vc->setColorSpaceModel(1);
  EXPECT_EQ(child<QComboBox>("colorSpaceModelPopup")->currentIndex(), 1);
  child<QDoubleSpinBox>("displayGammaField")->setValue(1.8);
  // The gamma passes through a float, and 1.8f is slightly less than 1.8, so comparing with the
  // plain double would fail.
  EXPECT_EQ(vc->displayGamma(), double(1.8f));
  child<QCheckBox>("preserveHueCheckBox")->click();
  EXPECT_TRUE(vc->preserveHue());
  vc->setBlendToFalloffHues(true);
  EXPECT_TRUE(child<QCheckBox>("blendToFalloffHuesCheckBox")->isChecked());
  // Width, height, bits and resolution of the image that load() supplies.
  EXPECT_TRUE(child<QLabel>("sourceRepPropertiesLabel")->text().startsWith("8 x 4 8bpp\n72.0\n"));
  panel->switchTargetBrightnessTabView();
  EXPECT_EQ(child<QTabWidget>("targetBrightnessTabView")->currentIndex(), 1);
}

TEST_F(PanelTest, SlidersWriteThroughTheirBindingsAndFollowTheController) {
  load();
  auto* hue = child<LWCircularSlider>("hueSlider");
  auto* targetHue = child<LWCircularSlider>("targetHueSlider");
  auto* targetSat = child<LWCircularSlider>("targetSatSlider");
  ASSERT_TRUE(hue && targetHue && targetSat);
  EXPECT_TRUE(hue->circular());
  EXPECT_EQ(targetSat->minValue(), -1.0);
  EXPECT_EQ(targetHue->middleValue(), 0.5);

  // Setting the slider stands in for a drag, and the controller must receive all five handles. The
  // names checked next confirm the order: second is upper, last is the lower falloff.
  hue->setValues(dictionaryFromRange({0.4, 0.35, 0.3, 0.25, 0.2}));
  EXPECT_DOUBLE_EQ(vc->settings().sourceHueValues.upper, 0.35);
  EXPECT_DOUBLE_EQ(vc->settings().sourceHueValues.lowerFalloff, 0.2);
  targetSat->setMiddleValue(0.5);
  EXPECT_DOUBLE_EQ(vc->targetSat(), 0.5);
  vc->setTargetHue(0.25);
  EXPECT_DOUBLE_EQ(targetHue->middleValue(), 0.25);
  auto* curve = child<LWTenSegmentSlider>("targetTenBriSlider");
  ASSERT_TRUE(curve);
  // Eleven points with the ends kept at 0 and 1. The second is 0.15 where the default is 0.1, so
  // the reset below has something to undo.
  const BrightnessCurve raised{0, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95, 1};
  curve->setValues(dictionaryFromCurve(raised));
  EXPECT_EQ(vc->settings().targetBriTenVals, raised);
  vc->setTargetBriTenVals(dictionaryFromCurve(TintamarSettings{}.targetBriTenVals));
  // Reads the thumb back from the slider, which held 0.15 until the controller was reset.
  EXPECT_DOUBLE_EQ(curve->values().value("thumb_010").toDouble(), 0.1);
  // Results arrive later than the changes that ask for them. Without the wait, the last recorded
  // shift could belong to an earlier state.
  vc->waitForCurrentResult();
  EXPECT_DOUBLE_EQ(fake.shifts.back().targetHue, 0.25);
  EXPECT_DOUBLE_EQ(fake.shifts.back().targetSatModifier, 0.5);
}

// Up and Down in the two hue fields step the controller's hue through the rings' bindings,
// one degree or ten with Shift, wrapping at the ends of the turn.
TEST_F(PanelTest, ArrowKeysInTheHueFieldsStepAndWrapTheHue) {
  load();
  auto* hue = child<LWCircularSlider>("hueSlider");
  auto* targetHue = child<LWCircularSlider>("targetHueSlider");
  ASSERT_TRUE(hue && targetHue && hue->valueField() && targetHue->valueField());
  // A child widget counts as visible only when its parents are shown, so the panel has to be on
  // screen for the two checks below.
  panel->show();
  EXPECT_TRUE(hue->valueField()->isVisible());
  EXPECT_TRUE(targetHue->valueField()->isVisible());
  struct Case {
    double startDegrees;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double endDegrees;
  };
  // 359.5 plus 1 is 360.5 and wraps to 0.5; 5 minus 10 is -5 and wraps to 355; 0 minus 1 gives
  // 359. The last row stays inside the turn and shows the plain step of ten.
  const Case cases[] = {
      {359.5, Qt::Key_Up, Qt::NoModifier, 0.5},   {359.9, Qt::Key_Up, Qt::NoModifier, 0.9},
      {5.0, Qt::Key_Down, Qt::ShiftModifier, 355}, {0.0, Qt::Key_Down, Qt::NoModifier, 359},
      {180.0, Qt::Key_Up, Qt::ShiftModifier, 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startDegrees);
    vc->setTargetHue(c.startDegrees / 360);
    QTest::keyClick(targetHue->valueField(), c.key, c.modifiers);
    // Compared without folding, so the target hue must already be back inside one turn. The small
    // tolerance covers the division by 360 and back.
    EXPECT_NEAR(vc->targetHue() * 360, c.endDegrees, 1e-3);
    EXPECT_EQ(targetHue->valueField()->text(), LWSliderValueField::textForDegrees(c.endDegrees));

    RangeValues range = vc->settings().sourceHueValues;
    const double width = 10.0 / 360;
    range.middle = c.startDegrees / 360;
    // The handles are 10 degrees apart and are not wrapped. Around 359.5 they run from 339.5 to
    // 379.5, which keeps them in rising order across the end of the turn.
    range.lower = range.middle - width, range.upper = range.middle + width;
    range.lowerFalloff = range.lower - width, range.upperFalloff = range.upper + width;
    vc->setSourceHueValues(dictionaryFromRange(range));
    QTest::keyClick(hue->valueField(), c.key, c.modifiers);
    const double middle = vc->settings().sourceHueValues.middle * 360;
    // The selection's middle may lie outside one turn, so it is folded before comparing: 360.5
    // becomes 0.5 and -5 becomes 355.
    EXPECT_NEAR(std::fmod(middle + 360, 360), c.endDegrees, 1e-3);
  }
  // Other keys stay with the field.
  vc->setTargetHue(0.25);
  QTest::keyClick(targetHue->valueField(), Qt::Key_Left);
  EXPECT_DOUBLE_EQ(vc->targetHue(), 0.25);
}

// The bars' colours as HSB: a pale grey to the full colour, black through it to white.
TEST(SliderColors, PaleGreyToFullColourAndBlackThroughItToWhite) {
  struct Case {
    double hue;
    QColor full;
  };
  // Hues outside 0 up to 1 wrap: 1.0 is red again, and -1/6 is the same as 5/6, which is 300
  // degrees, magenta.
  const Case cases[] = {{0.0, QColor(255, 0, 0)},     {1.0 / 3, QColor(0, 255, 0)}, {0.5, QColor(0, 255, 255)},
                        {2.0 / 3, QColor(0, 0, 255)}, {1.0, QColor(255, 0, 0)},     {-1.0 / 6, QColor(255, 0, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hue);
    const SaturationAndBrightnessColors colors = sliderColorsForHue(c.hue);
    // The pale end is the same grey for every hue. Both sides are brought to RGB because QColor
    // also compares the colour model, so an HSV colour never equals an RGB one.
    EXPECT_EQ(colors.satLower.toRgb(), QColor::fromRgbF(0.69f, 0.69f, 0.69f));
    EXPECT_EQ(colors.satUpper.toRgb(), c.full);
    EXPECT_EQ(colors.briLower.toRgb(), QColor(0, 0, 0));
    EXPECT_EQ(colors.briMiddle.toRgb(), c.full);
    EXPECT_EQ(colors.briUpper.toRgb(), QColor(255, 255, 255));
  }
  // QColor reports -1 for the hue of a grey; the helper has to give a usable 0 instead.
  EXPECT_EQ(hueOfColor(QColor(128, 128, 128)), 0.0);  // a grey has no hue
  EXPECT_NEAR(hueOfColor(QColor(0, 0, 255)), 2.0 / 3, 1e-4);
}

// The saturation and brightness bars follow the hue of their ring: the selection's and the target's.
TEST_F(PanelTest, BarsTakeTheHueOfTheirRing) {
  load();
  auto* hue = child<LWCircularSlider>("hueSlider");
  auto* targetHue = child<LWCircularSlider>("targetHueSlider");
  auto* sat = child<LWCircularSlider>("satSlider");
  auto* bri = child<LWCircularSlider>("briSlider");
  auto* targetSat = child<LWCircularSlider>("targetSatSlider");
  auto* targetBri = child<LWCircularSlider>("targetBriSlider");
  auto* curve = child<LWTenSegmentSlider>("targetTenBriSlider");
  ASSERT_TRUE(hue && targetHue && sat && bri && targetSat && targetBri && curve);
  // Only the hue is taken from the ring's colour; the bar must have full saturation and brightness
  // even where the ring's colour has not.
  auto expectFullColour = [](const QColor& ring, const QColor& full) {
    EXPECT_NEAR(hueOfColor(full), hueOfColor(ring), 1e-3);
    EXPECT_NEAR(full.hsvSaturationF(), 1.0, 1e-3);
    EXPECT_NEAR(full.valueF(), 1.0, 1e-3);
  };
  // These hues keep clear of 0 and 1, where two nearly equal hues could differ by almost 1 and
  // fail a plain comparison.
  for (double h : {0.1, 0.45, 0.8}) {
    SCOPED_TRACE(h);
    vc->setTargetHue(h);
    // The ring's painted colour is the reference, not h, because the colour model can paint a
    // position in another HSB hue.
    const QColor ring = targetHue->saturatedSRGBforValue();
    expectFullColour(ring, targetSat->upperColor());
    expectFullColour(ring, targetBri->middleColor());
    expectFullColour(ring, curve->middleColor());
    EXPECT_EQ(curve->lowerColor().toRgb(), QColor(0, 0, 0));
    EXPECT_EQ(targetBri->upperColor().toRgb(), QColor(255, 255, 255));

    RangeValues range = vc->settings().sourceHueValues;
    const double shift = h - range.middle;
    // All five handles move by the same amount, so widths and order survive. Going from a middle
    // of 0.1 to 0.45 adds 0.35 to each; moving the middle alone could push it past its neighbours.
    for (double* v : {&range.lowerFalloff, &range.lower, &range.middle, &range.upper, &range.upperFalloff}) *v += shift;
    vc->setSourceHueValues(dictionaryFromRange(range));
    expectFullColour(hue->saturatedSRGBforValue(), sat->upperColor());
    expectFullColour(hue->saturatedSRGBforValue(), bri->middleColor());
    EXPECT_EQ(sat->lowerColor().toRgb(), QColor::fromRgbF(0.69f, 0.69f, 0.69f));
  }
  // Different hues give different bars (the rings are not all grey).
  vc->setTargetHue(0.1);
  // Held by value, so it keeps the first colour after the bar is painted anew.
  const QColor first = targetSat->upperColor();
  vc->setTargetHue(0.6);
  EXPECT_NE(first.toRgb(), targetSat->upperColor().toRgb());
}

// The bars follow their ring's colour after every change that recolours it or moves its hue: the
// image's gamut arriving, the colour model, a preset, undo, and the gamut-change notification.
TEST_F(PanelTest, BarsFollowTheRingAfterImageModelPresetAndUndo) {
  UndoManager undo;
  vc->setUndoManager(&undo);
  auto* hue = child<LWCircularSlider>("hueSlider");
  auto* targetHue = child<LWCircularSlider>("targetHueSlider");
  auto* sat = child<LWCircularSlider>("satSlider");
  auto* bri = child<LWCircularSlider>("briSlider");
  auto* targetSat = child<LWCircularSlider>("targetSatSlider");
  auto* curve = child<LWTenSegmentSlider>("targetTenBriSlider");
  ASSERT_TRUE(hue && targetHue && sat && bri && targetSat && curve);
  // The expected colours are worked out afresh from the rings at each call, so this holds for any
  // model. It would also pass if neither ring nor bar had changed, which is why separate checks of
  // a real change stand beside it.
  auto expectBarsFollow = [&](const char* when) {
    SCOPED_TRACE(when);
    const SaturationAndBrightnessColors source = sliderColorsForHue(hueOfColor(hue->saturatedSRGBforValue()));
    const SaturationAndBrightnessColors target = sliderColorsForHue(hueOfColor(targetHue->saturatedSRGBforValue()));
    EXPECT_EQ(sat->upperColor().toRgb(), source.satUpper.toRgb());
    EXPECT_EQ(bri->middleColor().toRgb(), source.briMiddle.toRgb());
    EXPECT_EQ(targetSat->upperColor().toRgb(), target.satUpper.toRgb());
    EXPECT_EQ(curve->middleColor().toRgb(), target.briMiddle.toRgb());
  };
  // Set before the image, so that loading recolours the ring with no change of target hue to
  // trigger it.
  vc->setTargetHue(0.1);
  load();  // the rings get the image's gamut
  expectBarsFollow("image");
  const QColor lchColour = targetSat->upperColor().toRgb();
  vc->setColorSpaceModel(3);  // an HSB ring paints 36 degrees in another colour than LCh(uv)
  EXPECT_NE(targetSat->upperColor().toRgb(), lchColour);
  expectBarsFollow("model");
  ASSERT_TRUE(vc->chooseSelectionSet(QString::fromUtf8("120° Green")));
  expectBarsFollow("preset");
  EXPECT_NEAR(hueOfColor(sat->upperColor()), 1.0 / 3, 0.01);
  QCoreApplication::processEvents();
  undo.undo();
  expectBarsFollow("undo");
  // More than 0.05, or 18 degrees, away from green shows that the undo really moved the selection.
  EXPECT_GT(std::fabs(hueOfColor(sat->upperColor()) - 1.0 / 3), 0.05);
  // Black is never the full colour of a hue, so only a repaint caused by the notification can make
  // the two bars match again.
  sat->setUpperColor(Qt::black);
  targetSat->setUpperColor(Qt::black);
  LWNotificationCenter::defaultCenter().post(QStringLiteral("sliderColorGamutDidChange"), nullptr);
  expectBarsFollow("notification");
  // The undo manager is a local that ends with this test, before the tear-down runs, so the
  // controller must let go of it first.
  vc->setUndoManager(nullptr);
}

// Run with --gtest_also_run_disabled_tests: PNGs under /tmp/13/ at ratios 1 and 2, light and dark.
TEST_F(PanelTest, DISABLED_RenderForReview) {
  load();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  // Saving an image does not create its folder.
  QDir().mkpath("/tmp/13");
  for (bool dark : {false, true}) {
    const QPalette p = reviewPalette(QApplication::style()->standardPalette(), dark);
    QApplication::setPalette(p);
    panel->setPalette(p);
    panel->adjustSize();
    // Takes the larger of the size hint and 260 by 700 in each direction, so the panel is never
    // squeezed below what its layout asks for.
    panel->resize(panel->sizeHint().expandedTo(QSize(260, 700)));
    for (int tab : {0, 1}) {
      child<QTabWidget>("targetBrightnessTabView")->setCurrentIndex(tab);
      QCoreApplication::processEvents();  // lay out the page just shown
      for (int ratio : {1, 2}) {
        // The image has ratio times as many pixels each way, and setting the ratio before
        // rendering keeps the drawing in the panel's own units. A 260 by 700 panel at ratio 2
        // fills 520 by 1400 pixels.
        QImage image(panel->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so it is filled before the panel is drawn over it.
        image.fill(p.color(QPalette::Window));
        panel->render(&image);
        // Eight files in all, with names such as panel-light-1x.png and panel-dark-2x-curve.png;
        // the suffix marks the second tab.
        image.save(QString("/tmp/13/panel-%1-%2x%3.png").arg(dark ? "dark" : "light").arg(ratio).arg(tab ? "-curve" : ""));
      }
    }
  }
}

}  // namespace
