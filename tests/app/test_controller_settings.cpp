// The settings as undoable properties, the engine record they make, the presets and the tools.
// Each test gets its own controller and undo manager, so none leans on another's steps.
#include "ControllerFixture.h"

#include "LWNotificationCenter.h"
#include "SelectionPresets.h"
#include "TintamarRecord.h"

#include <QSignalSpy>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// Tests a controller's settings as undoable properties, as the record handed to the engine, and as
// something presets and tool buttons change. The fixture brings vc, its undo manager, the defaults
// and a fake engine that records its shifts. A test changes vc, then ends the event turn before it
// reads the undo stack, or waits for the current result before it reads fake.shifts. The Record
// and Presets tests need no controller and call the conversion functions directly.
class SettingsTest : public UndoControllerTest {
 protected:
  // Ends the event turn, which closes the undo group of the registrations made in it.
  void endTurn() { QCoreApplication::processEvents(); }
};

// The rows share one controller, and the closing redo leaves the new value standing, so each row
// runs on top of those before it. Setting by name through Qt also proves that the property is
// declared, since setProperty returns false for an undeclared one.
TEST_F(SettingsTest, EverySetterRegistersItsNamedStepAndUndoRestoresTheValue) {
  struct Case {
    const char* property;
    QVariant value;
    const char* undoName;
  };
  const Case cases[] = {
      {"displayGamma", 1.8, "Image Gamma"},
      {"targetHue", 0.25, "Target Hue"},
      {"targetSat", 0.5, "Target Saturation"},
      {"targetBri", -0.5, "Target Brightness"},
      {"targetBriTenVals", dictionaryFromCurve({0, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.85, 0.9, 1}), "Target Brightness"},
      {"sourceHueValues", dictionaryFromRange({0.3, 0.25, 0.2, 0.15, 0.1}), "Selection Hue"},
      {"sourceSatValues", dictionaryFromRange({0.9, 0.8, 0.5, 0.2, 0.1}), "Selection Saturation"},
      {"sourceBriValues", dictionaryFromRange({0.9, 0.8, 0.5, 0.2, 0.1}), "Selection Brightness"},
      {"preserveHue", true, "Hue preserving blends"},
      {"blendToFalloffHues", true, "Blend to falloff hues"},
      {"colorSpaceModel", QVariant::fromValue<qint64>(3), "Color Mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    const QVariant before = vc->property(c.property);
    ASSERT_TRUE(vc->setProperty(c.property, c.value));
    // One undo group per row: the undo below must take back this change alone.
    endTurn();
    EXPECT_EQ(undo->undoActionName().toStdString(), c.undoName);
    EXPECT_NE(vc->property(c.property), before);
    undo->undo();
    // A double seldom survives a trip through float: 2.2 comes back as about 2.2000000477, so
    // comparing it with the untouched value would fail.
    if (std::string(c.property) == "displayGamma")  // back through the setter: at single precision
      EXPECT_EQ(vc->displayGamma(), double(float(before.toDouble())));
    else
      EXPECT_EQ(vc->property(c.property), before);
    undo->redo();
  }
  // The display mode is a view: no step.
  const int steps = undo->stack()->count();
  vc->setMaskToShow(2);
  endTurn();
  EXPECT_EQ(undo->stack()->count(), steps);
}

// Numbers beyond a limit are clamped to it: 1.5 becomes 1, -3 becomes -1 and a gamma of 10 becomes
// 3. NaN, mode 7 and model 9 have no nearest limit and end at the default value.
TEST_F(SettingsTest, ValuesAreKeptInsideWhatTheEngineCanUse) {
  vc->setTargetSat(1.5);
  EXPECT_EQ(vc->targetSat(), 1.0);
  vc->setTargetBri(-3);
  EXPECT_EQ(vc->targetBri(), -1.0);
  vc->setTargetHue(std::nan(""));
  EXPECT_EQ(vc->targetHue(), 0.5);
  vc->setDisplayGamma(10.0);
  EXPECT_EQ(vc->displayGamma(), 3.0);
  vc->setMaskToShow(7);
  EXPECT_EQ(vc->maskToShow(), 0);
  vc->setColorSpaceModel(9);
  EXPECT_EQ(vc->colorSpaceModel(), 0);
  // One infinite bound spoils the whole range: the four finite values are not taken over either.
  vc->setSourceHueValues(dictionaryFromRange({INFINITY, 0.1, 0, -0.1, -0.2}));
  EXPECT_EQ(vc->settings().sourceHueValues, TintamarSettings{}.sourceHueValues);
  // The same model again: no step, nothing rebuilt.
  endTurn();
  // Counted after the turn has ended, so the changes above cannot add a step later and blur the
  // comparison.
  const int steps = undo->stack()->count();
  vc->setColorSpaceModel(0);
  endTurn();
  EXPECT_EQ(undo->stack()->count(), steps);
}

TEST(Record, DefaultsAndTheHighlightModesSubstitutes) {
  const LChSpectrum none;
  HueShiftParameters p = hueShiftParametersFromSettings(TintamarSettings{}, none, nullptr, {}, true);
  // The record holds the reciprocal of the gamma, about 0.4545.
  EXPECT_EQ(p.imageGamma, 1.0 / 2.2);
  EXPECT_EQ(p.targetHue, 0.5);
  EXPECT_EQ(p.targetSatModifier, 0.0);
  EXPECT_EQ(p.brightnessCurve[3], 0.3);
  // The default range lies around hue 0, and its lower bound stays negative here instead of
  // wrapping to 350/360.
  EXPECT_EQ(p.hueLower, -10.0 / 360.0);
  EXPECT_EQ(p.hueUpperFalloff, 20.0 / 360.0);
  EXPECT_EQ(p.satUpper, 1.0);
  EXPECT_EQ(p.colorSpaceModel, 0u);
  EXPECT_EQ(p.maskToShow, 0);
  EXPECT_EQ(p.lightnessFactor, 1.0);

  struct Case {
    double lower, upper, target;
  };
  // The substitute target is the hue opposite the middle of the range. From 350 to 10 degrees the
  // range wraps, its middle is 0 and the target 0.5; a plain mean would give 180 degrees and so
  // the wrong side. From 0.1 to 0.3 the middle is 0.2 and the target 0.7.
  for (const Case c : {Case{350.0 / 360.0, 10.0 / 360.0, 0.5}, Case{0.1, 0.3, 0.7}}) {
    TintamarSettings s;
    s.maskToShow = 1;
    s.sourceHueValues.lower = c.lower;
    s.sourceHueValues.upper = c.upper;
    p = hueShiftParametersFromSettings(s, none, nullptr, {}, true);
    EXPECT_NEAR(p.targetHue, c.target, 1e-12);
    EXPECT_EQ(p.targetSatModifier, 1.0);
    EXPECT_EQ(p.targetBriModifier, 1.0);
    // Curve entries 0 to 3 repeat the substituted target hue and entries 4 to 10 are 1, so the
    // second case starts with 0.7 four times.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(p.brightnessCurve[i], i < 4 ? p.targetHue : 1.0);
  }
}

// Each band's lightness is its own index, so an average reveals which bands were visited. Band 360
// is the same hue as band 0 but holds 360: counting it too would turn 3600/21 into 3960/22.
TEST(Record, BandAveragesVisitTheCoreBandsWhateverTheWrap) {
  std::vector<LChSpectrumBand> bands(361, LChSpectrumBand{});
  for (int i = 0; i < 361; ++i) {
    bands[size_t(i)].pixelCount = 1;
    bands[size_t(i)].lightnessMean = float(i);
  }
  LChSpectrum spectrum;
  spectrum.count = 361;
  // The spectrum points into the vector, so the vector must not be resized while it is in use, and
  // emptying a band further down shows up in later averages.
  spectrum.bands = bands.data();
  auto mean = [&](double lowerDegrees, double upperDegrees) {
    RangeValues r;
    r.lower = lowerDegrees / 360.0;
    r.upper = upperDegrees / 360.0;
    return averageSpectrumBandMemberValues(spectrum, r, &LChSpectrumBand::lightnessMean);
  };
  // Bands 350..359 and 0..10: (sum 350..359 + sum 0..10) / 21.
  const double expected = (3545.0 + 55.0) / 21.0;
  EXPECT_DOUBLE_EQ(mean(-10, 10), expected);
  EXPECT_DOUBLE_EQ(mean(350, 10), expected);
  EXPECT_DOUBLE_EQ(mean(20, 20), 20.0);
  // Values from a file far outside a turn end at once.
  EXPECT_TRUE(std::isfinite(mean(-1e300, 1e300)));
  // A NaN bound gives 0, not a NaN that would spread into the record.
  EXPECT_EQ(mean(NAN, 10), 0.0);
  bands[5].pixelCount = 0;
  // Bands 4 and 6 average to 5. Had the empty band entered as a zero, the result would be 10/3.
  EXPECT_DOUBLE_EQ(mean(4, 6), 5.0);
}

TEST(Presets, BuiltInTable) {
  const QVariantMap sets = builtInSelectionSets();
  const QStringList names = sortedSelectionSetNames(sets);
  ASSERT_EQ(names.size(), 18);
  EXPECT_EQ(names.first(), QString::fromUtf8("000° Red"));
  EXPECT_EQ(names.last(), QString::fromUtf8("340° Raspberry"));
  // The sets are 20 degrees apart, so index 11 is 220 and the eighteenth and last is 340.
  EXPECT_EQ(names.at(11), QString::fromUtf8("220° Light Blue"));
  QVariantMap withBeach = sets;
  withBeach.insert("Beach", QVariantMap{});
  EXPECT_EQ(sortedSelectionSetNames(withBeach).last(), QStringLiteral("Beach"));

  const SelectionSet red = selectionSetFromDictionary(sets.value(QString::fromUtf8("000° Red")).toMap());
  // Presets keep their bounds within one turn: below red come 350 and 340 degrees, where the
  // default settings use negative values.
  EXPECT_EQ(red.hue, (RangeValues{20.0 / 360, 10.0 / 360, 0.0, 350.0 / 360, 340.0 / 360}));
  EXPECT_EQ(red.saturation, (RangeValues{1, 1, 0.5, 0, 0}));
  EXPECT_EQ(red.lightness, red.saturation);
  const SelectionSet raspberry = selectionSetFromDictionary(sets.value(QString::fromUtf8("340° Raspberry")).toMap());
  // 340 + 20 is exactly a full turn and stays 1.0; wrapped to 0 it would fall below the middle.
  EXPECT_EQ(raspberry.hue.upperFalloff, 1.0);
}

TEST_F(SettingsTest, ChoosingAPresetIsOneUndoStep) {
  load();
  const TintamarSettings before = vc->settings();
  // Closes whatever group loading may have opened, so the preset gets one of its own.
  endTurn();
  ASSERT_TRUE(vc->chooseSelectionSet(QString::fromUtf8("120° Green")));
  endTurn();
  EXPECT_EQ(undo->undoActionName(), QStringLiteral("Saved Selection Settings"));
  EXPECT_EQ(vc->settings().sourceHueValues.middle, 120.0 / 360.0);
  EXPECT_EQ(vc->settings().sourceSatValues.middle, 0.5);
  vc->waitForCurrentResult();
  // The engine receives the preset's lower bound, 10 degrees below its middle of 120.
  EXPECT_EQ(fake.shifts.back().hueLower, 110.0 / 360.0);
  undo->undo();
  // Comparing all the settings shows that one undo brings back every range the preset replaced.
  EXPECT_EQ(vc->settings(), before);
  EXPECT_FALSE(vc->chooseSelectionSet("No such set"));
}

TEST_F(SettingsTest, SavingDeletingAndRestoringSetsReachesEveryWindow) {
  // Built on the same defaults as vc, which is how the two windows come to share their sets, while
  // each keeps its own settings.
  TintamarVC second(nullptr, fake.builders(), defaults.get());
  QSignalSpy changed(&second, &TintamarVC::selectionSetsChanged);
  vc->setSourceHueValues(dictionaryFromRange({0.6, 0.55, 0.5, 0.45, 0.4}));
  EXPECT_FALSE(vc->saveSelectionSet(""));
  EXPECT_FALSE(vc->saveSelectionSet(QString::fromUtf8("000° Red")));
  EXPECT_TRUE(vc->saveSelectionSet("Beach"));
  EXPECT_EQ(second.selectionSetNames().last(), QStringLiteral("Beach"));
  // Three attempts, one signal: the empty name and the name of a built-in set were refused without
  // a notice.
  EXPECT_EQ(changed.size(), 1);
  vc->deleteSelectionSet(QString::fromUtf8("000° Red"));
  EXPECT_FALSE(second.selectionSetNames().contains(QString::fromUtf8("000° Red")));
  vc->restoreBuiltInSelectionSets();
  // The 18 built-in sets plus Beach: restoring brings back the deleted one and keeps the user's.
  EXPECT_EQ(second.selectionSetNames().size(), 19);
  EXPECT_TRUE(second.chooseSelectionSet("Beach"));
  EXPECT_EQ(second.settings().sourceHueValues.middle, 0.5);
}

TEST_F(SettingsTest, ToolButtonsBehaveAsRadioButtonsThatCanAllBeOff) {
  load();
  std::vector<int> posted;
  QObject observer;
  LWNotificationCenter::defaultCenter().addObserver(&observer, "N_ToolButtonPressed", vc.get(),
                                                    [&](const LWNotification& n) {
                                                      posted.push_back(n.userInfo.value("tag").toInt());
                                                    });
  struct Step {
    int press;
    qint64 tool;
  };
  // Pressing another tool replaces the chosen one; pressing the chosen one again, as with 2 and 2,
  // turns it off and gives -1.
  for (const Step s : {Step{1, 1}, Step{2, 2}, Step{2, -1}, Step{4, 4}, Step{3, 3}}) {
    vc->toolButtonPressed(s.press);
    EXPECT_EQ(vc->currentSelectionTool(), s.tool) << "after pressing " << s.press;
  }
  // The notification carries the button pressed, not the tool that results: the second press of 2
  // still posts 2.
  EXPECT_EQ(posted, (std::vector<int>{1, 2, 2, 4, 3}));
  // Setting changes other than picks deselect the tools; the hue range and target hue do not.
  vc->setSourceHueValues(dictionaryFromRange({0.2, 0.1, 0, -0.1, -0.2}));
  EXPECT_EQ(vc->currentSelectionTool(), 3);
  vc->setTargetSat(0.1);
  EXPECT_EQ(vc->currentSelectionTool(), -1);
}

TEST_F(SettingsTest, TheBrushMakesAWhiteMaskOfTheSourceSizeOnFirstUse) {
  for (qint64 mode : {qint64(0), qint64(2)}) {
    SCOPED_TRACE(mode);
    // The mask is made only on first use, so each mode needs a fresh controller. The test
    // framework also runs SetUp before this body and TearDown after it, so both must bear being
    // repeated.
    SetUp();
    load(image(8, 4));
    vc->setMaskToShow(mode);
    vc->waitForCurrentResult();
    const size_t shifts = fake.shiftCount();
    // Created after the wait, so the redraw for the earlier shift is not counted.
    QSignalSpy redraws(vc.get(), &TintamarVC::imageNeedsDisplay);
    vc->toolButtonPressed(5);
    ASSERT_TRUE(vc->exMaskRep());
    EXPECT_EQ(vc->exMaskRep()->pixelsWide(), 8);
    EXPECT_EQ(vc->exMaskRep()->pixelsHigh(), 4);
    EXPECT_EQ(vc->exMaskRep()->samplesPerPixel(), 1);
    // Byte 31 is the last of 8 x 4 one-byte pixels, so the white reaches the end of the mask.
    EXPECT_EQ(vc->exMaskRep()->bitmapData()[31], 255);
    vc->waitForCurrentResult();
    // Mode 0 shifts once (the new mask) and redraws; mode 2 shifts for the mask and again for the display.
    EXPECT_GE(fake.shiftCount(), shifts + 1);
    EXPECT_EQ(redraws.size(), mode == 0 ? 1 : 0);
    EXPECT_FALSE(fake.shifts.back().applyMaskToDisplay);  // the brush is chosen
    TearDown();
  }
}

TEST_F(SettingsTest, PaintingWhileAShiftRunsNeverReachesThatShift) {
  load(image(8, 4));
  vc->toolButtonPressed(5);
  vc->waitForCurrentResult();
  // The gate is closed before the shift is started, which holds that shift in the engine while the
  // test paints.
  fake.gated = true;
  fake.gateOpen = false;
  vc->exclusionMaskPainted();
  fake.waitUntilAShiftWaits();
  const uint8_t* handed = fake.shifts.back().exMaskData;
  // The brush paints what its canvas gives it, while the shift runs.
  LWCanvas* canvas = vc->exMaskCanvas();
  ASSERT_TRUE(canvas);
  // While a shift holds the mask, the canvas must be over another bitmap, or a stroke would change
  // the pixels being read.
  EXPECT_NE(handed, canvas->bitmapImageRep()->bitmapData());
  canvas->bitmapImageRep()->bitmapData()[0] = 0;
  EXPECT_EQ(handed[0], 255);
  // The gate has to open before the wait, which would otherwise be for a shift that cannot finish.
  fake.openGate();
  vc->waitForCurrentResult();
}

TEST_F(SettingsTest, ShiftedImageIsDisplayModeZeroWhateverIsShown) {
  load();
  vc->setTargetHue(0.6);
  vc->setMaskToShow(2);
  vc->waitForCurrentResult();
  // The view is in mode 2, so this takes a further shift with mode 0, and the shown image is left
  // alone.
  auto shifted = vc->shiftedImageRep();
  ASSERT_TRUE(shifted);
  EXPECT_EQ(fake.shifts.back().maskToShow, 0);
  EXPECT_EQ(fake.shifts.back().targetHue, 0.6);
  EXPECT_NE(shifted, vc->destinationRep());
}

// What a save takes on the GUI thread: the job shifts only where it runs (the save's worker), from
// the settings and the mask as they were when it was made; in display mode 0 it is the shown result.
TEST_F(SettingsTest, ShiftedImageJobShiftsWhereItRunsFromWhatItWasGiven) {
  load(image(8, 4));
  vc->toolButtonPressed(5);
  ASSERT_TRUE(vc->exMaskCanvas());
  vc->exclusionMaskPainted();
  vc->waitForCurrentResult();
  auto shown = vc->shiftedImageJob();
  ASSERT_TRUE(shown);
  // In mode 0 the job hands back the very image on show, not an equal copy.
  EXPECT_EQ(shown(), vc->destinationRep());

  vc->setTargetHue(0.6);
  vc->setMaskToShow(2);
  vc->waitForCurrentResult();
  // Taken once the shown shift is done, so that making the job can be seen to start none.
  const size_t before = fake.shifts.size();
  auto job = vc->shiftedImageJob();
  ASSERT_TRUE(job);
  EXPECT_EQ(fake.shifts.size(), before);
  // This starts a shift of the controller's own, which may be recorded before or after the job's.
  vc->setTargetHue(0.1);
  vc->exMaskCanvas()->bitmapImageRep()->bitmapData()[0] = 0;  // the brush, after the job was made

  std::shared_ptr<BitmapImageRep> made;
  std::thread([&] { made = job(); }).join();
  ASSERT_TRUE(made);
  EXPECT_NE(made, vc->destinationRep());
  vc->waitForCurrentResult();
  // Shifts are recorded from other threads, so the list is searched under its lock.
  std::lock_guard<std::mutex> hold(fake.shiftMutex);
  // The job's shift is found by its content, as its position is not fixed. The shown shifts from
  // here on are in mode 2, so only the job can match 0.6 with mode 0.
  const auto it = std::find_if(fake.shifts.begin() + ptrdiff_t(before), fake.shifts.end(),
                               [](const HueShiftParameters& p) { return p.targetHue == 0.6 && p.maskToShow == 0; });
  ASSERT_NE(it, fake.shifts.end());
  ASSERT_TRUE(it->exMaskData);
  // Still white: the job kept the mask as it was before the brush blackened this pixel.
  EXPECT_EQ(it->exMaskData[0], 255);
}

}  // namespace

namespace {

TEST_F(SettingsTest, CanvasesAreMadeOnFirstUseAndGoWithTheirMask) {
  EXPECT_EQ(vc->exMaskCanvas(), nullptr);  // no source
  auto img = image(8, 4);
  load(img);
  LWImageEditorHost* host = vc.get();
  LWCanvas* canvas = host->exMaskCanvas();
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->bitmapImageRep(), vc->exMaskRep());
  // Asking again returns the same canvas, so callers need not keep it themselves.
  EXPECT_EQ(host->exMaskCanvas(), canvas);
  EXPECT_EQ(vc->exMaskRep()->width(), img->width());
  ASSERT_TRUE(host->maskBrush());

  // A painted stroke reaches the next shift.
  host->maskBrush()->setGrey(0.0);
  canvas->stampAt(host->maskBrush()->brushBitmap(), QPointF(4, 2));
  vc->exclusionMaskPainted();
  vc->waitForCurrentResult();
  EXPECT_EQ(fake.shifts.back().exMaskPixelsWide, 8u);

  // Another mask handed in drops the canvas; the next canvas is over the new mask.
  auto other = BitmapImageRep::create(test_bitmaps::layout(8, 4, 8, 1, false), ColorSpace::genericGray());
  other->setSize(8, 4);
  vc->setImageReps({img, other});
  vc->waitForCurrentResult();  // the shift with the new mask done, so it is painted in place
  // The earlier pointer must not be used once another mask is in; ask for the canvas again.
  LWCanvas* second = vc->exMaskCanvas();
  ASSERT_TRUE(second);
  // With no shift holding the mask, the canvas works on the bitmap handed in and not on a copy.
  EXPECT_EQ(second->bitmapImageRep(), other);

  // One gesture, one undo group.
  host->beginUndoGrouping();
  vc->setTargetHue(0.1);
  vc->setTargetHue(0.2);
  host->endUndoGrouping();
  undo->undo();
  // One undo passes over 0.1 and returns to the value from before the gesture.
  EXPECT_EQ(vc->targetHue(), 0.5);
}

}  // namespace
