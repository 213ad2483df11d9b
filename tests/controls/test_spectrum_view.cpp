// The spectrogram: which band a click picks, the notifications it posts, modified clicks and
// undo groups, the graph's colours at the primaries' hue angles, the log axis and the cache.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

#include "LWColorMath.h"
#include "LWLChSpectrumGraph.h"
#include "LWLChSpectrumLogic.h"
#include "LWLChSpectrumView.h"
#include "SpectrumFixtures.h"
#include "UndoManager.h"

using namespace spectrum_fixtures;

namespace {

// The event goes straight to the widget through sendEvent, so the view has handled it when this
// returns. A move names no button but still reports the left one as held, as in a real drag; a
// test that moves without a press therefore relies on the view remembering its own presses.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
  QCoreApplication::sendEvent(w, &e);
}

// Both halves are needed: the press acts and opens an undo group, and the release closes it.
void click(QWidget* w, QPointF pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  sendMouse(w, QEvent::MouseButtonPress, pos, mods);
  sendMouse(w, QEvent::MouseButtonRelease, pos, mods);
}

// Each band's hue is its own degree, so a pick's hue names its band.
Spectrum numberedSpectrum() {
  Spectrum s;
  // The count is 10 + i, so no band is empty, and lightness and chroma cycle with periods 7 and 5
  // so that neighbours differ. Band 12 gets count 22, lightness 45 and chroma 22.
  for (size_t i = 0; i < 361; ++i) s.band(i, 10 + i, 40.0f + float(i % 7), 20.0f + float(i % 5), float(LWDegreesToRadians(double(i))));
  return s;
}

// The bands store hue as float radians, so the way back to degrees lands a hair off the whole
// number. Rounding recovers the index where truncating could give the band below.
int bandOfHue(double hue) { return int(std::lround(LWRadiansToDegrees(hue))); }


// The bands are borrowed, not copied: the input points into the vector of `s`, which must stay
// alive and unresized until the graph is rendered.
LWSpectrumGraphInput graphInput(const Spectrum& s, int64_t model, double width, double height, qreal dpr = 1.0) {
  LWSpectrumGraphInput in;
  in.bands = s.bands.data();
  in.count = s.bands.size();
  in.gamut = srgbGamut(model).get();
  in.colorSpaceModel = model;
  in.size = QSizeF(width, height);
  in.devicePixelRatio = dpr;
  return in;
}

}  // namespace

// The pick scales x by 361 / width, drops the fraction and clamps to 0..359. At width 722, x 25
// gives 12.5 and so band 12, while x 721 gives 360.5 and is held at 359. The last of the 361 bands
// is the neutral one, which no position may pick.
TEST(SpectrumPick, BandUnderThePointer) {
  struct Case {
    double width, x;
    uint64_t band;
  } cases[] = {
      {361, 0.0, 0},   {361, 0.99, 0},   {361, 1.0, 1},    {361, 12.5, 12},  {361, 358.99, 358},
      {361, 359.5, 359}, {361, 360.5, 359}, {361, 5000, 359}, {361, -3, 0},
      {722, 1.9, 0},   {722, 2.0, 1},    {722, 25.0, 12},  {722, 719.0, 359}, {722, 721.0, 359}, {722, -6, 0},
  };
  for (const Case& c : cases) {
    const auto band = LWSpectrumBandAtX(c.x, c.width, 361);
    // The result is an optional; asserting here stops the test before an empty one is dereferenced
    // below.
    ASSERT_TRUE(band) << c.width << " " << c.x;
    EXPECT_EQ(*band, c.band) << "width " << c.width << " x " << c.x;
  }
  EXPECT_FALSE(LWSpectrumBandAtX(10, 0, 361));
  EXPECT_FALSE(LWSpectrumBandAtX(10, 361, 0));
  EXPECT_FALSE(LWSpectrumBandAtX(NAN, 361, 361));
  // The width is divided into 361 slots whatever the count. Position 300 falls in slot 300 and is
  // then clamped to the last band, 99; dividing by the count instead would give 83.
  EXPECT_EQ(*LWSpectrumBandAtX(300, 361, 100), 99u);  // a short spectrum is never read past its end
}

TEST(SpectrumPick, ClicksPostTheBandMeansWithTheDocumentWindow) {
  QWidget documentWindow;
  // The window is declared first so that the view is destroyed before it. In the other order the
  // parent's destructor would try to delete a child that lives on the stack.
  LWLChSpectrumView view(&documentWindow);
  view.setGeometry(0, 0, 361, 100);
  const Spectrum s = numberedSpectrum();
  view.setSpectrum(s.record());
  view.setColorGamut(srgbGamut(0));
  PickRecorder recorder;

  // Four clicks must give exactly four picks, so the release adds none. The positions cover the
  // neutral band's column (360.5) and a point left of the view (-3), both of which clamp to a hue
  // band.
  for (double x : {359.5, 360.5, -3.0, 12.5}) click(&view, QPointF(x, 50));
  ASSERT_EQ(recorder.picks.size(), 4u);
  const int expected[] = {359, 359, 0, 12};
  for (size_t i = 0; i < 4; ++i) {
    const Pick& p = recorder.picks[i];
    EXPECT_EQ(p.name, "N_UserClickedOnLChColor");
    EXPECT_EQ(p.sender, &view);
    EXPECT_EQ(p.window, &documentWindow);
    EXPECT_EQ(bandOfHue(p.color.hue()), expected[i]);
    const LChSpectrumBand& b = s.bands[size_t(expected[i])];
    EXPECT_FLOAT_EQ(float(p.color.lightness()), b.lightnessMean);
    EXPECT_FLOAT_EQ(float(p.color.chroma()), b.chromaMean);
    EXPECT_EQ(p.color.alpha(), 1.0);
    EXPECT_FALSE(p.color.gamut());
  }

  recorder.picks.clear();
  click(&view, QPointF(100.5, 50), Qt::ShiftModifier);
  ASSERT_EQ(recorder.picks.size(), 1u);
  EXPECT_EQ(recorder.picks[0].name, "N_UserShiftClickedOnLChColor");
  EXPECT_EQ(bandOfHue(recorder.picks[0].color.hue()), 100);
}

TEST(SpectrumPick, APopUpWindowPostsItsParentWindow) {
  QWidget documentWindow;
  // Qt::Tool makes the pop-up a window of its own even though it has a parent, so window() on the
  // view stops at the pop-up. The notification has to go one step further, to the parent's window.
  QWidget popUp(&documentWindow, Qt::Tool);
  LWLChSpectrumView view(&popUp);
  view.setGeometry(0, 0, 361, 100);
  view.setSpectrum(numberedSpectrum().record());
  view.setColorGamut(srgbGamut(0));
  PickRecorder recorder;
  click(&view, QPointF(5, 50));
  ASSERT_EQ(recorder.picks.size(), 1u);
  EXPECT_EQ(recorder.picks[0].window, &documentWindow);
}

TEST(SpectrumPick, AnEmptyBandGivesItsOwnHueNotRed) {
  LWLChSpectrumView view;
  view.resize(361, 100);
  // Only band 10 is filled. Band 200 has no pixels, so its mean hue says nothing, and a zero there
  // would read as an angle near red. The pick must take the hue from the band's index.
  view.setSpectrum(Spectrum().band(10, 5, 50, 30, float(LWDegreesToRadians(10))).record());
  PickRecorder recorder;
  click(&view, QPointF(200.5, 50));
  ASSERT_EQ(recorder.picks.size(), 1u);
  // The tolerance demands a hue computed in double: 200 degrees is about 3.49 radians, where a
  // float is already off by around 1e-7.
  EXPECT_NEAR(recorder.picks[0].color.hue(), LWDegreesToRadians(200), 1e-12);
}

// Two ways of having no bands are covered: a view that was never given a spectrum, and one given a
// record with a null pointer and count 0.
TEST(SpectrumPick, WithoutBandsNothingIsPosted) {
  LWLChSpectrumView view;
  view.resize(361, 100);
  PickRecorder recorder;
  click(&view, QPointF(20, 50));
  view.setSpectrum(LChSpectrum{});
  click(&view, QPointF(20, 50));
  EXPECT_TRUE(recorder.picks.empty());
}

TEST(SpectrumPick, DragsPickOnEveryMoveWhileOnlyShiftIsHeld) {
  LWLChSpectrumView view;
  view.resize(361, 100);
  view.setSpectrum(numberedSpectrum().record());
  PickRecorder recorder;
  sendMouse(&view, QEvent::MouseButtonPress, QPointF(10.5, 50), Qt::ShiftModifier);
  for (double x : {20.5, 30.5, 40.5}) sendMouse(&view, QEvent::MouseMove, QPointF(x, 50), Qt::ShiftModifier);
  sendMouse(&view, QEvent::MouseButtonRelease, QPointF(40.5, 50), Qt::ShiftModifier);
  // One pick from the press and one from each of three moves; the release at 40.5 repeats the last
  // position and must not post a fifth.
  ASSERT_EQ(recorder.picks.size(), 4u);
  for (const Pick& p : recorder.picks) EXPECT_EQ(p.name, "N_UserShiftClickedOnLChColor");
  EXPECT_EQ(bandOfHue(recorder.picks[3].color.hue()), 40);

  recorder.picks.clear();
  // With Control held the press steps to the next graph instead of picking, and the moves that
  // follow must neither pick nor step again.
  sendMouse(&view, QEvent::MouseButtonPress, QPointF(10.5, 50), Qt::ControlModifier);
  for (double x : {20.5, 30.5}) sendMouse(&view, QEvent::MouseMove, QPointF(x, 50), Qt::ControlModifier);
  sendMouse(&view, QEvent::MouseButtonRelease, QPointF(30.5, 50), Qt::ControlModifier);
  EXPECT_TRUE(recorder.picks.empty());

  // Moving without a press picks nothing.
  sendMouse(&view, QEvent::MouseMove, QPointF(50.5, 50));
  // The event sent here claims the left button is held, so looking at its buttons is not enough:
  // the view has to know that the earlier press has ended.
  EXPECT_TRUE(recorder.picks.empty());
}

TEST(SpectrumPress, ModifiedClicksChangeTheGraph) {
  using A = LWSpectrumPressAction;
  struct Case {
    Qt::KeyboardModifiers mods;
    uint64_t graph;
    A action;
  } cases[] = {
      {Qt::NoModifier, 0, A::Pick},
      {Qt::ShiftModifier, 2, A::Pick},
      {Qt::ShiftModifier | Qt::KeypadModifier, 2, A::Pick},
      {Qt::AltModifier, 0, A::ToggleLogAxis},
      {Qt::AltModifier, 1, A::Nothing},
      {Qt::ControlModifier, 3, A::NextGraph},
      {Qt::ControlModifier | Qt::ShiftModifier, 0, A::PreviousGraph},
      {Qt::MetaModifier, 0, A::Nothing},
      {Qt::ControlModifier | Qt::AltModifier, 0, A::Nothing},
      {Qt::AltModifier | Qt::ShiftModifier, 0, A::Nothing},
  };
  // Shift picks on any graph, the keypad flag is ignored, and Alt acts only on graph 0, the one
  // with a log axis. Combinations outside the table's rules do nothing rather than fall back to
  // one of their modifiers.
  for (const Case& c : cases) EXPECT_EQ(LWSpectrumPressActionFor(c.mods, c.graph), c.action) << c.mods << " " << c.graph;

  // Stepping wraps at both ends of the four graphs, 3 to 0 and 0 to 3, and leaves the log setting
  // alone.
  EXPECT_EQ(LWSpectrumStateAfter(A::NextGraph, {3, false}), (LWSpectrumGraphState{0, false}));
  EXPECT_EQ(LWSpectrumStateAfter(A::PreviousGraph, {0, true}), (LWSpectrumGraphState{3, true}));
  EXPECT_EQ(LWSpectrumStateAfter(A::ToggleLogAxis, {0, true}), (LWSpectrumGraphState{0, false}));

  LWLChSpectrumView view;
  view.resize(361, 100);
  view.setSpectrum(numberedSpectrum().record());
  PickRecorder recorder;
  // The clicks build on each other: Alt turns the log axis on, Control with Shift wraps from graph
  // 0 to 3, Alt is ignored there, and Control wraps back to 0. None of them may post a pick.
  click(&view, QPointF(5, 50), Qt::AltModifier);
  EXPECT_TRUE(view.drawLog());
  click(&view, QPointF(5, 50), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.graphType(), 3u);
  click(&view, QPointF(5, 50), Qt::AltModifier);  // not the spectrogram: nothing
  EXPECT_TRUE(view.drawLog());
  EXPECT_EQ(view.graphType(), 3u);
  click(&view, QPointF(5, 50), Qt::ControlModifier);
  EXPECT_EQ(view.graphType(), 0u);
  EXPECT_TRUE(recorder.picks.empty());
}

TEST(SpectrumPress, EachPressIsOneUndoGroup) {
  // Declared before the view so that it outlives it; the view is given only a pointer.
  UndoManager undo;
  LWLChSpectrumView view;
  view.resize(361, 100);
  view.setSpectrum(numberedSpectrum().record());
  view.setUndoManager(&undo);
  // The Meta press has no action of its own, yet it must open and close a group just as a pick
  // does, so that the levels stay balanced.
  for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::MetaModifier)}) {
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(5, 50), mods);
    EXPECT_EQ(undo.groupingLevel(), 1);
    sendMouse(&view, QEvent::MouseMove, QPointF(9, 50), mods);
    sendMouse(&view, QEvent::MouseButtonRelease, QPointF(9, 50), mods);
    EXPECT_EQ(undo.groupingLevel(), 0);
  }
  // Hidden in the middle of a press: the group closes all the same.
  view.show();
  sendMouse(&view, QEvent::MouseButtonPress, QPointF(5, 50));
  // Hiding closes the group because the release may never arrive. When it does arrive, as below,
  // it must not close a second time, or the level would no longer match the groups opened.
  view.hide();
  EXPECT_EQ(undo.groupingLevel(), 0);
  sendMouse(&view, QEvent::MouseButtonRelease, QPointF(5, 50));
  EXPECT_EQ(undo.groupingLevel(), 0);

  // Found through the window's "undoManager" property when none is given.
  QWidget window;
  // The property is stored as a plain QObject pointer, so the view has to cast it back to the undo
  // manager's type. A variant holding another pointer type would not match what is set here.
  window.setProperty("undoManager", QVariant::fromValue<QObject*>(&undo));
  LWLChSpectrumView inside(&window);
  inside.resize(361, 100);
  sendMouse(&inside, QEvent::MouseButtonPress, QPointF(5, 50));
  EXPECT_EQ(undo.groupingLevel(), 1);
  sendMouse(&inside, QEvent::MouseButtonRelease, QPointF(5, 50));
  EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST(SpectrumView, KeepsItsOwnCopyOfTheBands) {
  Spectrum s = numberedSpectrum();
  LWLChSpectrumView view;
  view.setSpectrum(s.record());
  ASSERT_EQ(view.spectrum().count, 361u);
  EXPECT_NE(view.spectrum().bands, s.bands.data());
  s.bands[7].pixelCount = 999999;
  // Clearing and shrinking the source lets its storage go, so a view that had kept the pointer
  // would read dead memory below. The expected 17 is band 7's original count, 10 + 7.
  s.bands.clear();
  s.bands.shrink_to_fit();
  EXPECT_EQ(view.spectrum().bands[7].pixelCount, 17u);
  view.setSpectrum(LChSpectrum{});
  EXPECT_EQ(view.spectrum().count, 0u);
  EXPECT_EQ(view.spectrum().bands, nullptr);
}

TEST(SpectrumLabel, NamesTheAxisInUseFirst) {
  EXPECT_EQ(LWSpectrumGraphLabel(0, false), "Spectrogram (linear, option-click for log(10))");
  EXPECT_EQ(LWSpectrumGraphLabel(0, true), "Spectrogram (log(10), option-click for linear)");
  EXPECT_EQ(LWSpectrumGraphLabel(1, false), "Lightness");
  // Only graph 0 has a log axis, so the flag leaves the other labels unchanged.
  EXPECT_EQ(LWSpectrumGraphLabel(2, true), "Chroma");
  EXPECT_EQ(LWSpectrumGraphLabel(3, false), "Saturation");
}

TEST(SpectrumAxis, LogAxisStaysFiniteWithOnePixelBands) {
  Spectrum ones;
  for (size_t i = 0; i < 361; ++i) ones.band(i, 1);
  // log10(1) is 0, so the largest value is 0 and a plain height / max would be infinite;
  // multiplied by a bar value of 0 that gives NaN. The scale must come out finite. The 92 is the
  // 100 high view less the strip's 8.
  const double maxLog = LWSpectrumMaxValue(ones.bands.data(), 361, true);
  EXPECT_EQ(maxLog, 0.0);
  const double scale = LWSpectrumYScale(92, maxLog);
  EXPECT_TRUE(std::isfinite(scale));
  EXPECT_EQ(LWSpectrumBarValue(ones.bands[0], true) * scale, 0.0);
  EXPECT_EQ(LWSpectrumYScale(92, LWSpectrumMaxValue(Spectrum().bands.data(), 361, false)), 0.0);

  // Drawn: nothing above the strip on the log axis, full-height bars on the linear one.
  LWSpectrumGraphInput in = graphInput(ones, 0, 361, 100);
  in.drawLog = true;
  // A one-pixel font keeps the label out of the rows sampled below.
  in.font.setPixelSize(1);
  const QImage logImage = LWRenderSpectrumGraph(in);
  for (int y = 20; y < 92; ++y) EXPECT_EQ(logImage.pixelColor(100, y).alpha(), 0) << y;
  in.drawLog = false;
  const QImage linear = LWRenderSpectrumGraph(in);
  for (int y : {20, 50, 91}) EXPECT_EQ(linear.pixelColor(100, y).alpha(), 255) << y;
}

TEST(SpectrumAxis, TallestBandReachesThePlotTop) {
  Spectrum s;
  s.band(30, 1000).band(60, 10).band(90, 1);
  LWSpectrumGraphInput in = graphInput(s, 0, 361, 108);  // plot area 100 high
  in.drawLog = true;
  in.font.setPixelSize(1);
  const QImage image = LWRenderSpectrumGraph(in);
  // Counts opaque rows upwards from the one just above the strip, which fills rows 100 to 107. A
  // partly covered top row has a lower alpha and is not counted, so 33.3 reads as 33.
  auto barHeight = [&](int x) {
    int rows = 0;
    for (int y = 99; y >= 0 && image.pixelColor(x, y).alpha() == 255; --y) ++rows;
    return rows;
  };
  EXPECT_EQ(barHeight(30), 100);
  EXPECT_EQ(barHeight(60), 33);  // log10 10 / log10 1000 of 100
  EXPECT_EQ(barHeight(90), 0);
  // Column 200 has no pixels at all, yet the strip still runs beneath it.
  for (int x : {30, 60, 90, 200}) EXPECT_EQ(image.pixelColor(x, 104).alpha(), 255) << "strip at " << x;
}

TEST(SpectrumColors, StripAtThePublishedHueAnglesOfTheSRGBPrimaries) {
  // CIE 1976 hue angles of sRGB red, green and blue (D65).
  struct Case {
    int64_t model;
    double hue;
    int channel;
  } cases[] = {
      {0, 12.17, 0}, {0, 127.72, 1}, {0, 265.87, 2}, {1, 39.99, 0}, {1, 136.02, 1}, {1, 306.29, 2},
  };
  for (const Case& c : cases) {
    const auto gamut = srgbGamut(c.model);
    const LWDisplayColors display(gamut.get());
    // The strip has one colour per whole degree, so 12.17 is looked up as 12 and 127.72 as 128.
    const QColor color = LWSpectrumStripColor(uint64_t(std::lround(c.hue)), c.model, *gamut, display);
    // The half-degree table's cusp sits a little off the vertex: the hue is the primary's, slightly
    // lightened.
    const int rgb[3] = {color.red(), color.green(), color.blue()};
    EXPECT_GE(rgb[c.channel], 250) << c.model << " " << c.hue;
    // Wraps the difference into -180..180 so that reds on either side of 0 compare alike: a hue of
    // 357 against 0 gives 897, then 177, then -3.
    const double hueOff = std::fmod(color.hsvHueF() * 360.0 - c.channel * 120.0 + 540.0, 360.0) - 180.0;
    EXPECT_NEAR(hueOff, 0.0, 6.0) << c.model << " " << c.hue;
    // Needed beside the hue check: Qt reports hue -1 for a grey, which the wrap above turns into 0
    // for the red case, so a white would pass without this.
    EXPECT_GE(color.hsvSaturationF(), 0.78) << c.model << " " << c.hue;
  }
  // The device models: the fully saturated hue ramp.
  for (int64_t model : {2, 3, 4}) {
    const LWDisplayColors display;
    EXPECT_EQ(LWSpectrumStripColor(0, model, *srgbGamut(0), display), QColor(255, 0, 0));
    EXPECT_EQ(LWSpectrumStripColor(120, model, *srgbGamut(0), display), QColor(0, 255, 0));
    EXPECT_EQ(LWSpectrumStripColor(240, model, *srgbGamut(0), display), QColor(0, 0, 255));
  }
}

TEST(SpectrumColors, BarsNearTheCuspsAreNeverNaN) {
  // Mean hue off the column's hue, chroma at the column's limit: a hair outside the cube.
  const auto gamut = srgbGamut(0);
  const LWDisplayColors display(gamut.get());
  for (uint64_t i = 0; i < 360; i += 7) {
    LChSpectrumBand b{};
    b.pixelCount = 1;
    const ColorRecord cusp = gamut->maxChromaForHue(LWDegreesToRadians(double(i)));
    b.lightnessMean = float(cusp.c[0]);
    // Far beyond what the gamut holds at this hue, so the bar colour has to be limited before it
    // is shown.
    b.chromaMean = 400;
    b.hueMean = float(LWDegreesToRadians(double(i) + 0.49));
    const ColorRecord rgb = LWLinearRGBFromAnythingColor(
        colorForLightness(b.lightnessMean, b.chromaMean, b.hueMean, 1, kAnythingColorLChuv), display.xyzToRgb());
    // Written as a range test because a NaN fails both comparisons. A channel slightly below 0
    // matters as well, since a fractional power of a negative number, as in gamma encoding, is
    // NaN.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(rgb.c[k] >= 0.0 && rgb.c[k] <= 1.0) << i << " " << k;
    const QColor c = LWSpectrumBarColor(b, i, 0, *gamut, display);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.alpha(), 255);
  }
}

TEST(SpectrumGraph, NothingWithoutAGamutOrBands) {
  Spectrum s = numberedSpectrum();
  LWSpectrumGraphInput in = graphInput(s, 0, 361, 100);
  in.gamut = nullptr;
  const QImage noGamut = LWRenderSpectrumGraph(in);
  // The image still has its full size; only its pixels are left transparent.
  ASSERT_EQ(noGamut.size(), QSize(361, 100));
  for (int y = 0; y < 100; y += 9)
    for (int x = 0; x < 361; x += 11) ASSERT_EQ(noGamut.pixelColor(x, y).alpha(), 0);

  LWLChSpectrumView view;
  view.resize(361, 100);
  view.setColorGamut(srgbGamut(0));
  QImage grab(361, 100, QImage::Format_ARGB32_Premultiplied);
  grab.fill(Qt::transparent);
  // Empty render flags leave out the window background, so what lands in the transparent image is
  // only what the view itself paints.
  view.render(&grab, QPoint(), QRegion(), QWidget::RenderFlags());
  for (int y = 0; y < 100; y += 9)
    for (int x = 0; x < 361; x += 11) ASSERT_EQ(grab.pixelColor(x, y).alpha(), 0);
}

TEST(SpectrumGraph, DoubleRatioTilesTheStripInWholePixels) {
  Spectrum s = numberedSpectrum();
  // 1000 points at ratio 2 give 2000 pixels for 361 bands, about 5.54 each. Edges left on
  // fractions would blend into seams with alpha below 255.
  for (double width : {361.0, 1000.0, 555.5}) {
    const QImage image = LWRenderSpectrumGraph(graphInput(s, 0, width, 120, 2.0));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.width(), int(std::ceil(width * 2)));
    EXPECT_EQ(image.height(), 240);
    // The strip is 16 device rows; every one of its pixels is covered, and the row above is a bar.
    for (int x = 0; x < image.width(); ++x) {
      ASSERT_EQ(image.pixelColor(x, 224).alpha(), 255) << width << " " << x;
      ASSERT_EQ(image.pixelColor(x, 239).alpha(), 255) << width << " " << x;
      // Even the shortest bar covers this row: 10 of a largest count of 370, on a plot 112 points
      // high, is about 3 points or 6 device rows.
      ASSERT_EQ(image.pixelColor(x, 223).alpha(), 255) << width << " " << x;
    }
  }
}

TEST(SpectrumGraph, FractionalRatiosRoundTheImageUp) {
  // 1001 x 1.25 is 1251.25, which rounds up to 1252; rounding down would cut off the last quarter
  // pixel. A width of 0 stays 0.
  EXPECT_EQ(LWSpectrumGraphPixelSize(QSizeF(1001, 300), 1.25), QSize(1252, 375));
  EXPECT_EQ(LWSpectrumGraphPixelSize(QSizeF(1000, 300), 2), QSize(2000, 600));
  EXPECT_EQ(LWSpectrumGraphPixelSize(QSizeF(0, 300), 2), QSize(0, 600));
  Spectrum s = numberedSpectrum();
  const QImage image = LWRenderSpectrumGraph(graphInput(s, 0, 1001, 300, 1.25));
  EXPECT_EQ(image.size(), QSize(1252, 375));
  EXPECT_EQ(image.pixelColor(1251, 370).alpha(), 255);  // the strip reaches the last pixel
}

TEST(SpectrumGraph, LineGraphsPlotEveryHueBandButNotTheNeutralOne) {
  Spectrum s;
  for (size_t i = 0; i < 361; ++i) s.band(i, 5, 50, 0, 0);  // lightness 50: the middle of the plot
  // Band 360 is lifted to the top of the plot, so a line that wrongly ran on to it would climb
  // from the middle through the rows that must stay empty.
  s.bands[360].lightnessMean = s.bands[360].lightnessMin = s.bands[360].lightnessMax = 100;
  LWSpectrumGraphInput in = graphInput(s, 0, 361, 108);
  in.graphType = kSpectrumGraphLightness;
  in.font.setPixelSize(1);
  const QImage image = LWRenderSpectrumGraph(in);
  // y = floor(8 + 0.5 * 100 + 0.5) + 0.5 = 58.5 from the bottom: row 108 - 59 = 49 from the top.
  for (int x : {1, 100, 358}) EXPECT_GT(image.pixelColor(x, 49).alpha(), 0) << x;
  for (int y = 12; y < 40; ++y)  // below the label
    for (int x = 0; x < 361; ++x) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << " " << y;
}

TEST(SpectrumView, RepaintsFromItsCacheAtTheDevicePixelRatio) {
  LWLChSpectrumView view;
  view.resize(400, 150);
  view.setSpectrum(numberedSpectrum().record());
  view.setColorGamut(srgbGamut(0));
  const QImage& first = view.graphImage();
  EXPECT_EQ(first.size(), QSize(400, 150) * view.devicePixelRatioF());
  // `first` is a reference into the view and may show a later image once the state changes, so the
  // key is copied now. QImage gives a different key to different contents, which makes an equal
  // key proof that nothing was redrawn.
  const qint64 key = first.cacheKey();
  EXPECT_EQ(view.graphImage().cacheKey(), key);  // unchanged state: the same image
  view.setColorSpaceModel(1);
  EXPECT_NE(view.graphImage().cacheKey(), key);
  const qint64 second = view.graphImage().cacheKey();
  view.resize(500, 150);
  EXPECT_EQ(view.graphImage().width(), int(500 * view.devicePixelRatioF()));
  EXPECT_NE(view.graphImage().cacheKey(), second);

  const QImage grabbed = view.grab().toImage();
  // Two pixels in from the left and bottom edges, inside the strip and within the first bands'
  // columns.
  const QColor strip = grabbed.pixelColor(2, grabbed.height() - 2);
  EXPECT_GT(strip.red(), 200);  // the hue strip starts at red
}
