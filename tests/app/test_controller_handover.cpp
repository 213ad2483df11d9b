// The builders' hand-over as a state machine: builders run by hand in chosen orders, stale
// results freed, exactly one first shift, the gamut kept or rebuilt, failures reported.
#include "ControllerFixture.h"

#include "ColorSpace.h"
#include "TestProfiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>

namespace {

TEST_F(ControllerTest, WhicheverBuilderFinishesSecondTriggersExactlyOneFirstShift) {
  for (bool gamutFirst : {true, false}) {
    SCOPED_TRACE(gamutFirst ? "gamut first" : "table first");
    SetUp();
    QSignalSpy processed(vc.get(), &TintamarVC::imageProcessed);
    QSignalSpy loaded(vc.get(), &TintamarVC::imageLoaded);
    vc->setImageReps({image()});
    EXPECT_EQ(loaded.size(), 1);
    ASSERT_EQ(fake.pending.size(), 2u);  // the table's builder, then the gamut's
    fake.runJob(gamutFirst ? 1 : 0);
    deliver();
    // One structure alone shifts nothing, however the settings change meanwhile.
    vc->setTargetHue(0.7);
    vc->setTargetSat(0.5);
    EXPECT_FALSE(vc->isOkToProcessImage());
    fake.runJob(0);
    deliver();
    EXPECT_TRUE(vc->isReady());
    vc->waitForCurrentResult();
    EXPECT_EQ(fake.shiftCount(), 1u);
    EXPECT_EQ(processed.size(), 1);
    ASSERT_TRUE(vc->destinationRep());
    EXPECT_EQ(vc->imageColors().size(), 361u);
    EXPECT_EQ(fake.shifts.back().targetHue, 0.7);
    TearDown();
    fake.shifts.clear();
  }
}

TEST_F(ControllerTest, TwoQuickGammaChangesInstallOnlyTheLastTable) {
  load();
  ASSERT_EQ(fake.tablesAlive, 1);
  vc->setDisplayGamma(1.8);
  vc->setDisplayGamma(2.4);
  EXPECT_EQ(fake.tablesAlive, 0);      // the installed table went with the first change
  ASSERT_EQ(fake.pending.size(), 1u);  // one table builder at a time
  fake.runJob(0);                      // built for 1.8: stale on arrival, freed there
  deliver();
  EXPECT_EQ(fake.tablesAlive, 0);
  EXPECT_FALSE(vc->isReady());
  ASSERT_EQ(fake.pending.size(), 1u);  // the latest request starts once the stale one is gone
  fake.runJob(0);
  deliver();
  EXPECT_EQ(fake.tablesAlive, 1);
  EXPECT_TRUE(vc->isReady());
  vc->waitForCurrentResult();
  EXPECT_DOUBLE_EQ(fake.shifts.back().imageGamma, 1.0 / double(2.4f));
  EXPECT_DOUBLE_EQ(fake.shifts.back().colorTableImageGamma, 1.0 / double(2.4f));
}

TEST_F(ControllerTest, GamutIsKeptOrRebuiltAsTheColourSpaceAndModelSay) {
  load();
  EXPECT_EQ(fake.gamutsBuilt, 1);
  const auto first = vc->colorGamut();

  // A new image in an equal colour space: only the table is rebuilt.
  load(image(6, 6));
  EXPECT_EQ(fake.gamutsBuilt, 1);
  EXPECT_EQ(vc->colorGamut(), first);
  EXPECT_EQ(fake.tablesBuilt, 2);

  // Model 0 to 3 keeps the gamut; 3 to 1 rebuilds it; the same model again does nothing.
  vc->setColorSpaceModel(3);
  fake.runAll();
  deliver();
  EXPECT_EQ(fake.gamutsBuilt, 1);
  EXPECT_TRUE(vc->isReady());
  vc->setColorSpaceModel(1);
  fake.runAll();
  deliver();
  EXPECT_EQ(fake.gamutsBuilt, 2);
  EXPECT_EQ(vc->colorGamut()->colorSpaceModel(), 1);
  const int tables = fake.tablesBuilt;
  vc->setColorSpaceModel(1);
  EXPECT_TRUE(fake.pending.empty());
  EXPECT_EQ(fake.tablesBuilt, tables);

  // Another colour space rebuilds both.
  auto other = image(6, 6);
  other->setColorSpace(ColorSpace::fromICC(test_profiles::adobeRGB1998Bytes()));
  load(other);
  EXPECT_EQ(fake.gamutsBuilt, 3);
}

TEST_F(ControllerTest, SameSourceWithNewMasksShiftsAgainAtOnce) {
  auto img = image();
  load(img);
  const size_t shifts = fake.shiftCount();
  QSignalSpy processed(vc.get(), &TintamarVC::imageProcessed);
  auto mask = BitmapImageRep::create(test_bitmaps::layout(8, 4, 8, 1, false), ColorSpace::genericGray());
  vc->setImageReps({img, mask});
  EXPECT_TRUE(fake.pending.empty());  // nothing rebuilt
  vc->waitForCurrentResult();
  EXPECT_EQ(fake.shiftCount(), shifts + 1);
  EXPECT_EQ(processed.size(), 1);
  EXPECT_EQ(fake.shifts.back().exMaskPixelsWide, 8u);
}

TEST_F(ControllerTest, TheBrushPaintsACopyOfTheMaskOnlyWhileAShiftReadsIt) {
  // Shifts read the exclusion mask in place: no copy of it for each shift.
  auto img = image();
  load(img);
  auto mask = vc->ensureExclusionMask();
  ASSERT_TRUE(mask);
  vc->exclusionMaskPainted();
  vc->waitForCurrentResult();
  EXPECT_EQ(fake.shifts.back().exMaskData, mask->bitmapData());
  EXPECT_EQ(vc->ensureExclusionMask(), mask);  // no shift holds it: painted where it is

  fake.gated = true;
  vc->setTargetHue(0.3);
  fake.waitUntilAShiftWaits();  // a shift reading the mask runs
  QSignalSpy replaced(vc.get(), &TintamarVC::exMaskRepChanged);
  auto painted = vc->ensureExclusionMask();
  ASSERT_TRUE(painted);
  EXPECT_NE(painted, mask);
  EXPECT_EQ(replaced.size(), 1);
  EXPECT_EQ(vc->exMaskRep(), painted);
  EXPECT_EQ(std::memcmp(painted->bitmapData(), mask->bitmapData(), size_t(mask->totalBytes())), 0);
  std::memset(painted->bitmapData(), 0, size_t(painted->totalBytes()));  // the brush paints the copy
  EXPECT_EQ(mask->bitmapData()[0], 255);  // what the running shift reads stays as it was
  fake.openGate();
  vc->exclusionMaskPainted();
  vc->waitForCurrentResult();
  deliver();
  EXPECT_EQ(fake.shifts.back().exMaskData, painted->bitmapData());
  fake.gated = false;
  vc->waitForCurrentResult();
  EXPECT_EQ(vc->ensureExclusionMask(), painted);  // the shifts are done: no copy again
  EXPECT_EQ(replaced.size(), 1);
}

TEST_F(ControllerTest, MasksThatDoNotFitTheSourceAreDropped) {
  auto img = image(8, 4);
  QSignalSpy rejected(vc.get(), &TintamarVC::maskRejected);
  auto small = BitmapImageRep::create(test_bitmaps::layout(4, 4, 8, 1, false), ColorSpace::genericGray());
  auto rgb = BitmapImageRep::create(test_bitmaps::layout(8, 4, 8, 3, false), nullptr);
  vc->setImageReps({img, small, rgb});
  EXPECT_FALSE(vc->exMaskRep());
  EXPECT_FALSE(vc->inMaskRep());
  EXPECT_EQ(rejected.size(), 2);
}

TEST_F(ControllerTest, AFailingTableBuilderIsReported) {
  fake.failTable = true;
  QSignalSpy failed(vc.get(), &TintamarVC::processingFailed);
  vc->setImageReps({image()});
  fake.runAll();
  deliver();
  EXPECT_EQ(failed.size(), 1);
  EXPECT_FALSE(vc->isReady());
  vc->setTargetHue(0.1);  // the gamut is there, the table is not: no shift
  EXPECT_EQ(fake.shiftCount(), 0u);
}

TEST_F(ControllerTest, BuildersStartOnlyWithASource) {
  vc->setDisplayGamma(1.8);
  vc->setColorSpaceModel(1);
  EXPECT_TRUE(fake.pending.empty());
  vc->setImageReps({});
  EXPECT_TRUE(fake.pending.empty());
}

TEST_F(ControllerTest, ResultsOfAnOldImageAreNeverShown) {
  fake.gated = true;
  vc->setImageReps({image()});
  fake.runAll();
  deliver();
  fake.waitUntilAShiftWaits();
  QSignalSpy processed(vc.get(), &TintamarVC::imageProcessed);
  vc->setImageReps({image(5, 5)});  // while the first image's shift runs
  fake.openGate();
  vc->waitForCurrentResult();
  deliver();
  EXPECT_EQ(processed.size(), 0);
  EXPECT_FALSE(vc->destinationRep());
}

TEST_F(ControllerTest, FiftyChangesDuringASlowShiftRunAtMostTwoShiftsAndShowTheLast) {
  load();
  fake.gated = true;
  fake.gateOpen = false;
  const size_t before = fake.shiftCount();
  QSignalSpy processed(vc.get(), &TintamarVC::imageProcessed);
  vc->setTargetHue(0.0);
  fake.waitUntilAShiftWaits();  // the first change's shift is running
  for (int i = 1; i <= 50; ++i) vc->setTargetHue(i / 100.0);
  fake.openGate();
  auto shown = vc->waitForCurrentResult();
  deliver();
  EXPECT_LE(fake.shiftCount() - before, 2u);
  EXPECT_EQ(fake.shifts.back().targetHue, 0.5);
  ASSERT_EQ(processed.size(), 1);  // the running shift's result was stale: only the last is handed over
  EXPECT_EQ(processed.at(0).at(0).value<std::shared_ptr<BitmapImageRep>>(), shown);
}

}  // namespace

namespace {

// Save, then reopen as the document does: everything cleared, the block applied, the pages handed over.
TEST_F(ControllerTest, SavingAndReopeningRestoresSettingsAndMasks) {
  load(image(8, 4));
  vc->toolButtonPressed(5);
  vc->exMaskRep()->bitmapData()[3] = 17;
  vc->setTargetHue(0.125);
  vc->setColorSpaceModel(3);
  fake.runAll();
  deliver();
  vc->setMaskToShow(1);
  QTemporaryDir folder;
  const std::string path = folder.filePath("doc.tiff").toStdString();
  std::string error;
  const NativeDocumentPages pages = vc->nativeDocumentPages();
  ASSERT_TRUE(pages.result);
  ASSERT_TRUE(writeNativeDocument(path, pages, &error)) << error;

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const NativeReadResult read =
      imageRepsWithTIFFData(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  ASSERT_TRUE(read.ok() && read.isNative);
  TintamarVC reopened(nullptr, fake.builders(), defaults.get());
  reopened.setImageReps({});
  ASSERT_TRUE(reopened.setHueShiftParametersFromHexEncodedString(read.artistTag));
  reopened.setImageReps(read.imageReps);
  fake.runAll();
  deliver();
  EXPECT_TRUE(reopened.isReady());
  EXPECT_EQ(reopened.targetHue(), 0.125);
  EXPECT_EQ(reopened.colorSpaceModel(), 3);
  EXPECT_EQ(reopened.maskToShow(), 1);
  ASSERT_TRUE(reopened.exMaskRep());
  EXPECT_EQ(reopened.exMaskRep()->bitmapData()[3], 17);
  EXPECT_EQ(reopened.exMaskRep()->bitmapData()[4], 255);
}

}  // namespace
