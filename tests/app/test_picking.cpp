// The hue a target colour gives in each colour model, the target-colour setter with its undo step,
// and the hover read-out's row names following the model, against published CIE hue angles.
#include "ControllerFixture.h"

#include "BitmapImageRep+PixelAccess.h"
#include "HuePicking.h"
#include "LWCircularSlider.h"
#include "LWTenSegmentSlider.h"
#include "LWColorMath.h"
#include "TintamarPanel.h"
#include "TintamarPicking.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QLabel>
#include <cmath>

namespace {

double turnsToDegrees(double turns) { return turns * 360.0; }

// sRGB primaries and secondaries (D65): CIE 1976 LCh(uv) and LCh(ab) hue angles as published
// (Lindbloom's calculator and others), and the hexagonal hue of HSB, HSL and HCL.
TEST(HueOfAColour, SRGBPrimariesAndSecondariesInEveryModel) {
  struct Case {
    const char* name;
    QColor color;
    double uv, ab, hexagonal;
  };
  const Case cases[] = {
      {"red", QColor(255, 0, 0), 12.17, 40.00, 360.0},  // a chromatic red is a whole turn, not 0
      {"yellow", QColor(255, 255, 0), 85.87, 102.85, 60.0},
      {"green", QColor(0, 255, 0), 127.72, 136.02, 120.0},
      {"cyan", QColor(0, 255, 255), 192.17, 196.38, 180.0},
      {"blue", QColor(0, 0, 255), 265.87, 306.28, 240.0},
      {"magenta", QColor(255, 0, 255), 307.72, 328.23, 300.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(turnsToDegrees(normalizedHueForColorModelFromColor(c.color, kColorModelLChuv)), c.uv, 0.05);
    // LCh(ab) hues come from the fast arc tangent, good to about a hundredth of a radian.
    EXPECT_NEAR(turnsToDegrees(normalizedHueForColorModelFromColor(c.color, kColorModelLChab)), c.ab, 0.6);
    for (int64_t model : {kColorModelHCL, kColorModelHSB, kColorModelHSL})
      EXPECT_NEAR(turnsToDegrees(normalizedHueForColorModelFromColor(c.color, model)), c.hexagonal, 1e-6) << model;
    // An unknown model is read as the default, LCh(uv).
    EXPECT_NEAR(turnsToDegrees(normalizedHueForColorModelFromColor(c.color, 9)), c.uv, 0.05);
  }
}

TEST(HueOfAColour, OtherFormsBecomeRGBAndNoGammaIsRemoved) {
  // Cyan given as HSV or CMYK is cyan.
  for (const QColor& cyan : {QColor::fromHsvF(0.5f, 1.0f, 1.0f), QColor::fromCmykF(1.0f, 0.0f, 0.0f, 0.0f),
                             QColor::fromHslF(0.5f, 1.0f, 0.5f)})
    EXPECT_NEAR(turnsToDegrees(normalizedHueForColorModelFromColor(cyan, kColorModelLChuv)), 192.17, 0.05);
  // Orange (255, 128, 0): its components are taken as linear light, like a pixel read with gamma 1,
  // not decoded as a pixel of an sRGB image is with gamma 2.2.
  const QColor orange(255, 128, 0);
  auto rep = test_bitmaps::filledBitmap(1, 1, 4, [](int64_t, int64_t, uint8_t* p) {
    p[0] = 255, p[1] = 128, p[2] = 0, p[3] = 255;
  });
  const EverythingColor asStored = colorsForPixelAtX(*rep, 0, 0, 1.0);
  const EverythingColor decoded = colorsForPixelAtX(*rep, 0, 0, 1.0 / 2.2);
  const double hue = normalizedHueForColorModelFromColor(orange, kColorModelLChuv);
  EXPECT_NEAR(hue, LWRadiansToTurns(asStored.lchuv[2]), 1e-4);
  EXPECT_GT(std::fabs(hue - LWRadiansToTurns(decoded.lchuv[2])), 0.02);
  EXPECT_NEAR(turnsToDegrees(normalizedHueForColorModelFromColor(orange, kColorModelHSB)), 30.0 * 128 / 127.5, 0.01);
}

using TargetColourTest = UndoControllerTest;

TEST_F(TargetColourTest, TheColoursHueInTheModelBecomesTheTargetHueInOneUndoStep) {
  load();
  EXPECT_EQ(vc->targetColor().toRgb(), QColor(255, 0, 0));  // red by default
  const double hueBefore = vc->targetHue();
  vc->setTargetColor(QColor(0, 0, 255));
  QCoreApplication::processEvents();  // ends the event turn's undo group
  EXPECT_NEAR(turnsToDegrees(vc->targetHue()), 265.87, 0.05);
  EXPECT_EQ(vc->targetColor(), QColor(0, 0, 255));
  EXPECT_EQ(undo->undoActionName(), "Target Color");
  vc->waitForCurrentResult();
  EXPECT_NEAR(turnsToDegrees(fake.shifts.back().targetHue), 265.87, 0.05);  // and the image shifts to it

  undo->undo();
  EXPECT_DOUBLE_EQ(vc->targetHue(), hueBefore);
  EXPECT_EQ(vc->targetColor().toRgb(), QColor(255, 0, 0));
  EXPECT_FALSE(undo->canUndo());  // one step, not one for the hue and one for the colour
  undo->redo();
  EXPECT_NEAR(turnsToDegrees(vc->targetHue()), 265.87, 0.05);
  EXPECT_EQ(vc->targetColor(), QColor(0, 0, 255));

  vc->setColorSpaceModel(kColorModelHSB);
  vc->setTargetColor(QColor(0, 255, 255));
  EXPECT_NEAR(turnsToDegrees(vc->targetHue()), 180.0, 1e-6);
  vc->setTargetColor(QColor());  // not a colour: nothing changes
  EXPECT_EQ(vc->targetColor(), QColor(0, 255, 255));
}

// While hovering, the read-out names the rows of the current model; at rest only the first four.
TEST_F(ControllerTest, TheReadOutHeaderFollowsTheModel) {
  load();
  auto* label = vc->view()->findChild<QLabel*>("pixelPropertiesHeaderLabel");
  ASSERT_NE(label, nullptr);
  const QString rest = "x,y\nOp\nr'g'b'\nrgb";
  EXPECT_EQ(vc->pixelPropertiesHeader(), rest);
  struct Case {
    int64_t model;
    const char* rows;
  };
  const Case cases[] = {{kColorModelLChuv, "\nLuv\nLChuv\nSat"}, {kColorModelLChab, "\nLab\nLChab\nSat"},
                        {kColorModelHCL, "\nhcl\nSat"},          {kColorModelHSB, "\nhsb\nh's'b'"},
                        {kColorModelHSL, "\nhsl\nh's'l'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    vc->setColorSpaceModel(c.model);
    showReadoutForPick(*vc, vc->sourceRep().get(), QPointF(1.5, 2.5));
    EXPECT_EQ(vc->pixelPropertiesHeader(), rest + c.rows);
    EXPECT_EQ(label->text(), vc->pixelPropertiesHeader());
    showReadoutForPick(*vc, nullptr, QPointF());
    EXPECT_EQ(vc->pixelPropertiesHeader(), rest);
    EXPECT_EQ(label->text(), rest);
    EXPECT_EQ(vc->pixelPropertiesColumn1(), QString());
  }
  delete vc->view();
}

// The target eyedropper takes the pixel's hue in the current model, wrapped into one turn as the
// target ring holds it (the device models give a pure red the hue 1.0).
TEST_F(ControllerTest, TheTargetEyedropperTakesThePixelsHueInTheModel) {
  auto rgb = test_bitmaps::filledBitmap(3, 1, 4, [](int64_t x, int64_t, uint8_t* p) {
    const uint8_t c[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    p[0] = c[x][0], p[1] = c[x][1], p[2] = c[x][2], p[3] = 255;
  });
  load(rgb);
  struct Case {
    int64_t model;
    double x, degrees, tolerance;
  };
  const Case cases[] = {{kColorModelLChuv, 0.5, 12.17, 0.1}, {kColorModelLChuv, 2.9, 265.87, 0.1},
                        {kColorModelLChab, 1.2, 136.02, 0.6}, {kColorModelHSB, 0.0, 0.0, 1e-9},
                        {kColorModelHSL, 2.5, 240.0, 1e-9},   {kColorModelHCL, 1.5, 120.0, 1e-9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    vc->setColorSpaceModel(c.model);
    setTargetHueFromPick(*vc, *vc->sourceRep(), QPointF(c.x, 0.5));
    EXPECT_NEAR(vc->targetHue() * 360, c.degrees, c.tolerance);
  }
}

// A picked colour moved to the target hue in the LCh models keeps a colour: the engine is given the
// image's gamut (without one every selected colour would lose its chroma and come out grey).
TEST_F(ControllerTest, APickedColourMovedToTheTargetKeepsItsChroma) {
  load();
  const QPointF green(1.5, 2.5);
  for (int64_t model : {kColorModelLChuv, kColorModelLChab}) {
    SCOPED_TRACE(model);
    vc->setColorSpaceModel(model);
    fake.runAll();
    deliver();
    setSelectionHueFromPick(*vc, *vc->sourceRep(), green);
    vc->setTargetHue(200.0 / 360);
    const auto result = vc->waitForCurrentResult();
    ASSERT_TRUE(result);
    EXPECT_EQ(fake.shifts.back().colorGamut, vc->colorGamut().get());
    const EverythingColor d = colorsForPixelAtX(*result, 1, 2, 1.0 / vc->displayGamma());
    const ColorRecord& lch = model == kColorModelLChab ? d.lchab : d.lchuv;
    EXPECT_GT(lch[1], 20.0);  // a cyan-blue, not a grey
    EXPECT_NEAR(LWWrapDegrees360(LWRadiansToDegrees(lch[2])), 200.0, model == kColorModelLChab ? 2.5 : 1.5);
  }
}

// A pick changes the result under a pointer that does not move: the read-out and the indicators
// follow the new result instead of showing the one before the pick.
TEST_F(ControllerTest, AStillPointerReadsEachNewResult) {
  load();
  QWidget* panel = vc->view();
  auto* targetHue = panel->findChild<LWCircularSlider*>("targetHueSlider");
  auto* hue = panel->findChild<LWCircularSlider*>("hueSlider");
  auto* curve = panel->findChild<LWTenSegmentSlider*>("targetTenBriSlider");
  auto* targetSat = panel->findChild<LWCircularSlider*>("targetSatSlider");
  ASSERT_TRUE(targetHue && hue && curve && targetSat);
  const QPointF green(1.5, 2.5);  // column 1 of the fixture: (30, 200, 40), far from the selected reds
  const double greenHue = pickedHue(*vc, *vc->sourceRep(), green);
  EXPECT_NEAR(greenHue * 360, 130, 10);

  showReadoutForPick(*vc, vc->destinationRep().get(), green);  // over the result pane
  ASSERT_TRUE(targetHue->showsValueIndicator());
  EXPECT_NEAR(targetHue->indicatedValue(), greenHue, 0.005);  // not selected: unchanged
  EXPECT_NEAR(hue->indicatedValue(), greenHue, 1e-9);
  EXPECT_FALSE(targetSat->showsValueIndicator());
  const QString before = vc->pixelPropertiesColumn3();

  setSelectionHueFromPick(*vc, *vc->sourceRep(), green);  // the green is now shifted to the target
  vc->waitForCurrentResult();
  EXPECT_NEAR(targetHue->indicatedValue(), vc->targetHue(), 2.0 / 360);
  EXPECT_NE(vc->pixelPropertiesColumn3(), before);  // the read-out is the result's new pixel
  const QString degrees = vc->pixelPropertiesColumn3().split('\n').value(5);
  EXPECT_NEAR(degrees.chopped(1).toDouble(), vc->targetHue() * 360, 2.0) << degrees.toStdString();
  EXPECT_NEAR(hue->indicatedValue(), greenHue, 1e-9);  // the source pixel is what it was
  EXPECT_TRUE(curve->showsValueIndicator());

  showReadoutForPick(*vc, nullptr, QPointF());  // the pointer left: nothing comes back with a result
  vc->setTargetHue(0.6);
  vc->waitForCurrentResult();
  for (LWCircularSlider* s : panel->findChildren<LWCircularSlider*>()) EXPECT_FALSE(s->showsValueIndicator());
  EXPECT_FALSE(curve->showsValueIndicator());
  EXPECT_EQ(vc->pixelPropertiesHeader(), "x,y\nOp\nr'g'b'\nrgb");
  EXPECT_EQ(vc->pixelPropertiesColumn3(), QString());
  delete panel;
}

// Run with --gtest_also_run_disabled_tests: the panel hovering a pixel, in LCh(uv) and HSB, at
// ratios 1 and 2, light and dark, as PNGs under /tmp/15pick/.
TEST_F(ControllerTest, DISABLED_RenderTheReadOutForReview) {
  load();
  QWidget* panel = vc->view();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QDir().mkpath("/tmp/15pick");
  for (int64_t model : {kColorModelLChuv, kColorModelHSB}) {
    vc->setColorSpaceModel(model);
    fake.runAll();
    deliver();
    vc->waitForCurrentResult();
    showReadoutForPick(*vc, vc->destinationRep().get(), QPointF(0.5, 0.5));
    for (bool dark : {false, true}) {
      const QPalette p = reviewPalette(QApplication::style()->standardPalette(), dark);
      QApplication::setPalette(p);
      panel->setPalette(p);
      panel->resize(panel->sizeHint().expandedTo(QSize(260, 700)));
      QCoreApplication::processEvents();
      for (int ratio : {1, 2}) {
        QImage image(panel->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(p.color(QPalette::Window));
        panel->render(&image);
        image.save(QString("/tmp/15pick/readout-model%1-%2-%3x.png").arg(model).arg(dark ? "dark" : "light").arg(ratio));
      }
    }
  }
  delete panel;
}

}  // namespace
