// The window's pure parts: the layout table, key tracking and the shortcuts, the pixel read-out,
// the picking rules, shifted names and the export table.
#include "BitmapImageRep+PixelAccess.h"
#include "DocumentTypes.h"
#include "EditorLayout.h"
#include "ExportTypes.h"
#include "HuePicking.h"
#include "LWColorGamut.h"
#include "LWNotificationCenter.h"
#include "ModifierKeyTracker.h"
#include "PixelReadout.h"
#include "ShiftedFileName.h"
#include "TestBitmaps.h"
#include "WindowCascade.h"
#include "WindowShortcuts.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

// Stacked, the 700 of height holds two bars of 22 and two equal panes: (700 - 44) / 2 = 328, with
// the source above the result. Side by side, the 1000 of width loses a gap of 8 and is halved,
// (1000 - 8) / 2 = 496, so the right pane starts at 504. There the source is on the right, and
// both panes give 22 to their bars: 700 - 22 = 678.
TEST(EditorLayout, TheTableOfBothLayouts) {
  const EditorPaneFrames s = editorPaneFrames(QSizeF(1000, 700), false);
  EXPECT_EQ(s.sourceScroll, QRect(0, 0, 1000, 328));
  EXPECT_EQ(s.sourceBar, QRect(0, 328, 1000, 22));
  EXPECT_EQ(s.resultScroll, QRect(0, 350, 1000, 328));
  EXPECT_EQ(s.resultBar, QRect(0, 678, 1000, 22));
  const EditorPaneFrames h = editorPaneFrames(QSizeF(1000, 700), true);
  EXPECT_EQ(h.sourceScroll, QRect(504, 0, 496, 678));
  EXPECT_EQ(h.sourceBar, QRect(504, 678, 496, 22));
  EXPECT_EQ(h.resultScroll, QRect(0, 0, 496, 678));
  EXPECT_EQ(h.resultBar, QRect(0, 678, 496, 22));
  // Odd and fractional sizes floor; a pane too small for the bars gives empty panes, not negative ones.
  EXPECT_EQ(editorPaneFrames(QSizeF(999.7, 701), false).sourceScroll, QRect(0, 0, 999, 328));
  // A height of 10 is less than the two bars' 44, and in the next line a width of 5 is less than
  // the gap of 8. Both differences would be negative before clamping.
  EXPECT_EQ(editorPaneFrames(QSizeF(5, 10), false).sourceScroll.height(), 0);
  EXPECT_EQ(editorPaneFrames(QSizeF(5, 10), true).sourceScroll.width(), 0);
}

// Snapping goes down, by one pixel at most in these cases: 603 is 24 + 579, the odd 579 becomes
// 578, and the result is 602. An even height leaves an even rest after the bars' 44, so the
// stacked panes can share it without a spare pixel.
TEST(EditorLayout, WindowHeightSnapsTo24PlusAnEvenNumber) {
  const int cases[][2] = {{801, 800}, {800, 800}, {25, 24}, {24, 24}, {603, 602}};
  for (const auto& c : cases) EXPECT_EQ(snappedWindowHeight(c[0]), c[1]) << c[0];
}

// The window manager's hints keep the height under the menu bar on the snapped heights, whatever
// the menu bar's height.
TEST(EditorLayout, HeightHintsLandOnSnappedHeights) {
  // No menu bar, and two odd heights: an odd height shifts the parity of the whole window, so
  // hints that ignored it would put the part below on odd numbers.
  for (int chrome : {0, 19, 25}) {
    SCOPED_TRACE(chrome);
    const WindowHeightHints hints = windowHeightHints(chrome);
    for (int k = 0; k < 6; ++k) {
      // The hints count the whole window, menu bar included, while snapping applies to what is
      // left below it; hence the subtraction. Snapping must then change nothing.
      const int below = hints.baseHeight + k * hints.heightIncrement - chrome;
      EXPECT_EQ(snappedWindowHeight(below), below) << k;
    }
    // The reverse direction. With a menu bar of 19 and h = 600, the 581 below snaps to 580 and the
    // whole window is 599, which must lie a whole number of increments from the base height.
    for (int h = 600; h < 606; ++h) {  // every snapped height is one the hints allow
      const int snapped = chrome + snappedWindowHeight(h - chrome);
      EXPECT_EQ((snapped - hints.baseHeight) % hints.heightIncrement, 0) << h;
    }
  }
}

namespace {
// Feeds key events straight into a tracker and collects the user info of what it posts, so no real
// keyboard or focus is needed. The window must be declared before the tracker, because members are
// built in order and the tracker is given its address. GoogleTest builds a new fixture for each
// test, so the posted list starts empty.
struct KeyFixture : ::testing::Test {
  QWidget window;
  ModifierKeyTracker tracker{&window};
  std::vector<QVariantMap> posted;
  QObject observer;
  void SetUp() override {
    LWNotificationCenter::defaultCenter().addObserver(&observer, ModifierKeyTracker::kNotificationName, &window,
                                                      [this](const LWNotification& n) { posted.push_back(n.userInfo); });
  }
  // Defaults describe a first press with no modifiers while the focused widget has no use for the
  // space bar. The result tells whether the tracker consumed the event: true for the handled space
  // bar, false for what should travel on.
  bool key(QEvent::Type t, int k, const QString& text, bool repeat = false, Qt::KeyboardModifiers m = {},
           bool focusTakesSpace = false) {
    return tracker.handleKeyEvent(t, k, text, repeat, m, focusTakesSpace);
  }
};
}  // namespace

// Twelve events go in and two notifications come out. The marked repeats are still consumed, so
// that they don't reach other widgets, but they post nothing; an observer sees one key down and
// one key up however long the bar is held.
TEST_F(KeyFixture, SpaceWithAutoRepeatPostsExactlyTwoNotifications) {
  EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Space, " "));
  for (int i = 0; i < 5; ++i) {  // X11 repeats come as release + press pairs, both marked
    EXPECT_TRUE(key(QEvent::KeyRelease, Qt::Key_Space, " ", true));
    EXPECT_TRUE(key(QEvent::KeyPress, Qt::Key_Space, " ", true));
  }
  EXPECT_TRUE(key(QEvent::KeyRelease, Qt::Key_Space, " "));
  // Fatal on a mismatch, because the lines below index both entries.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_TRUE(posted[0]["spacebar"].toBool());
  EXPECT_FALSE(posted[1]["spacebar"].toBool());
  EXPECT_EQ(posted[0]["event"].toMap()["type"], "keyDown");
  EXPECT_EQ(posted[1]["event"].toMap()["type"], "keyUp");
  // The modifier flags travel with a space bar notification too, present even when no modifier is
  // held, so an observer can read them without checking for the key first.
  for (const char* k : {"shiftKey", "controlKey", "optionKey", "commandKey", "functionKey"})
    EXPECT_TRUE(posted[0].contains(k)) << k;
}

// When the focused widget needs the space bar for typing or for pressing itself, press and release
// both go on unconsumed and unposted. The second half checks the rule that decides this: a line
// edit and a push button take the space, a plain widget and a null focus don't.
TEST_F(KeyFixture, SpaceInATextFieldOrOnAButtonIsLeftAlone) {
  EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_Space, " ", false, {}, true));
  EXPECT_FALSE(key(QEvent::KeyRelease, Qt::Key_Space, " ", false, {}, true));
  EXPECT_TRUE(posted.empty());
  QLineEdit field;
  QPushButton button;
  EXPECT_TRUE(ModifierKeyTracker::widgetTakesSpace(&field));
  EXPECT_TRUE(ModifierKeyTracker::widgetTakesSpace(&button));
  EXPECT_FALSE(ModifierKeyTracker::widgetTakesSpace(&window));
  EXPECT_FALSE(ModifierKeyTracker::widgetTakesSpace(nullptr));
}

// Qt's Control is reported as the command key and Qt's Meta as the control key, so the names cross
// over. Modifier events are posted but not consumed: the false result lets other handlers see them
// as well.
TEST_F(KeyFixture, ModifiersMapAndPassOn) {
  struct Case {
    int key;
    const char* flag;
  } cases[] = {{Qt::Key_Shift, "shiftKey"}, {Qt::Key_Control, "commandKey"}, {Qt::Key_Alt, "optionKey"},
               {Qt::Key_Meta, "controlKey"}};
  for (const Case& c : cases) {
    posted.clear();
    // The modifier argument is left empty, as X11 would report it, yet the flag must come out
    // true. The tracker therefore has to work out the new state from the key itself and not from
    // the modifiers passed in.
    EXPECT_FALSE(key(QEvent::KeyPress, c.key, ""));  // X11: the modifiers before the press
    EXPECT_FALSE(key(QEvent::KeyRelease, c.key, "", false, Qt::KeyboardModifiers()));
    ASSERT_EQ(posted.size(), 2u) << c.flag;
    EXPECT_TRUE(posted[0][c.flag].toBool()) << c.flag;
    EXPECT_FALSE(posted[1][c.flag].toBool()) << c.flag;
    EXPECT_FALSE(posted[0]["functionKey"].toBool());
  }
  posted.clear();
  // An ordinary letter is neither consumed nor posted, so typing causes no modifier notifications.
  EXPECT_FALSE(key(QEvent::KeyPress, Qt::Key_A, "a"));
  EXPECT_TRUE(posted.empty());
}

TEST(WindowShortcuts, Table) {
  struct Case {
    int key;
    const char* text;
    Qt::KeyboardModifiers mods;
    bool repeat;
    WindowShortcut expected;
  } cases[] = {
      {Qt::Key_I, "i", {}, false, WindowShortcut::SetSelectionHueTool},
      {Qt::Key_Q, "q", {}, false, WindowShortcut::ExclusionMaskTool},
      {Qt::Key_I, "I", {}, false, WindowShortcut::None},                // Caps Lock
      {Qt::Key_I, "I", Qt::ShiftModifier, false, WindowShortcut::None},
      {Qt::Key_I, "\t", Qt::ControlModifier, false, WindowShortcut::None},
      {Qt::Key_I, "i", {}, true, WindowShortcut::None},
      {Qt::Key_B, "\x02", Qt::ControlModifier | Qt::AltModifier, false, WindowShortcut::SwitchTargetBrightnessTab},
      {Qt::Key_B, "\x02", Qt::ControlModifier, false, WindowShortcut::None},
      {Qt::Key_B, "b", {}, false, WindowShortcut::None},
      {Qt::Key_B, "\x02", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false, WindowShortcut::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windowShortcutForKey(c.key, c.text, c.mods, c.repeat), c.expected) << c.text << " " << int(c.mods);
}

namespace {
// Sends one pixel through the same reading function a real picture would use, so the colour models
// in the result are computed by the engine and not by the test. The 1 / 2.2 is the image gamma
// passed along with it.
EverythingColor srgbPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  auto rep = test_bitmaps::filledBitmap(1, 1, 4, [&](int64_t, int64_t, uint8_t* p) {
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  });
  return colorsForPixelAtX(*rep, 0, 0, 1.0 / 2.2);
}
// Qt's split keeps empty parts, so a blank cell still takes up a row and the row indexes match the
// header's lines.
QStringList rows(const QString& column) { return column.split('\n'); }
}  // namespace

// sRGB red, against published CIE values (D65): Lab 53.24 80.09 67.20, LCh(ab) 104.55 at 39.99°,
// Luv 53.24 175.01 37.76, LCh(uv) 179.04 at 12.17°; hue 0° in HSB.
TEST(PixelReadout, SRGBRedInEveryModel) {
  // Rows 0 to 3 are position, opacity, gamma-encoded and linear RGB; from row 4 on they depend on
  // the colour model, which is why the later checks use mid(4).
  const EverythingColor red = srgbPixel(255, 0, 0);
  const auto gamut = LWColorGamut::makeDefault();

  const PixelReadout luv = pixelReadout(3, 7, red, kColorModelLChuv, gamut.get());
  EXPECT_EQ(luv.header, "x,y\nOp\nr'g'b'\nrgb\nLuv\nLChuv\nSat");
  // The opacity row shows the raw sample in column 1 and the percentage in column 2. Column 3 has
  // nothing for the first two rows, but keeps them as blanks so the rest stays aligned.
  EXPECT_EQ(rows(luv.column1).mid(0, 4), QStringList({"3", "255", "255", "1.000"}));
  EXPECT_EQ(rows(luv.column2).mid(0, 4), QStringList({"7", "100.0%", "0", "0.000"}));
  EXPECT_EQ(rows(luv.column3).mid(0, 4), QStringList({"", "", "0", "0.000"}));
  // The engine takes sRGB's primaries from its ICC profile (s15Fixed16 numbers), so the last
  // digit may differ from the published values.
  auto near = [](const QString& text, double published, double tolerance) {
    QString t = text;
    t.remove(QChar(0xB0));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::fabs(v - published) <= tolerance;
  };
  EXPECT_TRUE(near(rows(luv.column1)[4], 53.24, 0.02)) << rows(luv.column1)[4].toStdString();
  EXPECT_TRUE(near(rows(luv.column2)[4], 175.01, 0.02)) << rows(luv.column2)[4].toStdString();
  EXPECT_TRUE(near(rows(luv.column3)[4], 37.76, 0.02)) << rows(luv.column3)[4].toStdString();
  EXPECT_TRUE(near(rows(luv.column2)[5], 179.04, 0.02)) << rows(luv.column2)[5].toStdString();
  // Hue is printed with one decimal, so 12.17 can appear as 12.2, an error of 0.03. That is why
  // the tolerance is wider here than for the values above.
  EXPECT_TRUE(near(rows(luv.column3)[5], 12.17, 0.1)) << rows(luv.column3)[5].toStdString();
  EXPECT_TRUE(rows(luv.column3)[5].endsWith(QChar(0xB0)));
  EXPECT_TRUE(rows(luv.column3)[5].contains(QRegularExpression("^[0-9]+\\.[0-9]\u00b0$")));
  EXPECT_EQ(rows(luv.column1)[6], "100.0%");  // red is on the gamut's edge
  // Column 2 and 3 have one row fewer than the header in model 0.
  EXPECT_EQ(rows(luv.header).size(), rows(luv.column1).size());
  // The saturation row fills column 1 alone, so the second column ends a line early.
  EXPECT_EQ(rows(luv.column2).size(), rows(luv.header).size() - 1);

  const PixelReadout lab = pixelReadout(0, 0, red, kColorModelLChab, nullptr);
  EXPECT_EQ(rows(lab.header).mid(4), QStringList({"Lab", "LChab", "Sat"}));
  EXPECT_TRUE(near(rows(lab.column2)[4], 80.09, 0.02)) << rows(lab.column2)[4].toStdString();
  EXPECT_TRUE(near(rows(lab.column3)[4], 67.20, 0.02)) << rows(lab.column3)[4].toStdString();
  EXPECT_TRUE(near(rows(lab.column2)[5], 104.55, 0.02)) << rows(lab.column2)[5].toStdString();
  EXPECT_TRUE(near(rows(lab.column3)[5], 39.99, 0.15)) << rows(lab.column3)[5].toStdString();

  const PixelReadout hsb = pixelReadout(0, 0, red, kColorModelHSB, nullptr);
  EXPECT_EQ(rows(hsb.header).mid(4), QStringList({"hsb", "h's'b'"}));
  // The hue that the hover test below finds stored as a whole turn is shown here as 0.0°, not
  // 360.0°. The two HSB rows stand for linear and gamma-encoded values, which agree for pure red.
  EXPECT_EQ(rows(hsb.column1).mid(4), QStringList({"0.0°", "0.0°"}));
  EXPECT_EQ(rows(hsb.column2).mid(4), QStringList({"1.000", "1.000"}));
  EXPECT_FALSE(hsb.header.contains("Sat"));

  EXPECT_EQ(rows(pixelReadout(0, 0, red, kColorModelHSL, nullptr).header).mid(4), QStringList({"hsl", "h's'l'"}));
  const PixelReadout hcl = pixelReadout(0, 0, red, kColorModelHCL, nullptr);
  EXPECT_EQ(rows(hcl.header).mid(4), QStringList({"hcl", "Sat"}));
  // This model prints saturation as a fraction with three decimals, unlike the percentage of the
  // LCh models.
  EXPECT_EQ(rows(hcl.column1)[5], "1.000");
}

TEST(PixelReadout, GreyWithoutAGamutIsNotNaNAndSixteenBitSamples) {
  const EverythingColor grey = srgbPixel(128, 128, 128);
  const PixelReadout r = pixelReadout(0, 0, grey, kColorModelLChuv, nullptr);
  EXPECT_FALSE(r.column1.contains("nan"));
  EXPECT_EQ(rows(r.column1).last(), "0.0%");
  EverythingColor neutral{};
  neutral.lchab[0] = 50;  // no chroma at all: 0, where C / M would be 0 / 0
  EXPECT_EQ(sliderComponents(neutral, kColorModelLChab, nullptr).saturation, 0.0);
  EXPECT_EQ(sliderComponents(neutral, kColorModelLChab, LWColorGamut::makeDefault().get()).saturation, 0.0);
  // A null gamut doesn't by itself force 0: a strongly coloured pixel still reads as fully
  // saturated.
  EXPECT_EQ(sliderComponents(srgbPixel(255, 0, 0), kColorModelLChab, nullptr).saturation, 1.0);

  auto deep = test_bitmaps::bitmap(1, 1, 16, 4, true, BitmapImageRep::AlphaNonpremultiplied);
  // Sample 1 is green, so this is opaque magenta at full 16-bit depth. The read-out must show the
  // samples as stored, 65535, and not scale them to 255.
  for (int s = 0; s < 4; ++s) test_bitmaps::setSample(*deep, 0, 0, s, s == 1 ? 0 : 65535);
  const PixelReadout d = pixelReadout(0, 0, colorsForPixelAtX(*deep, 0, 0, 1 / 2.2), kColorModelHSB, nullptr);
  EXPECT_EQ(rows(d.column1)[1], "65535");
  EXPECT_EQ(rows(d.column1)[2], "65535");
  // With no pixel under the pointer, the header stops after the four rows that don't depend on a
  // colour model.
  EXPECT_EQ(restingPixelReadout().header, "x,y\nOp\nr'g'b'\nrgb");
}

// The first colour supplies the hue and saturation marks, the second the target hue. For grey
// these are absent optionals rather than zeros, since 0 would point at a real hue. Brightness is
// still given: L runs to 100 and is divided down to 0..1, and the curve position raises that to 1
// / 2.2.
TEST(PixelReadout, HoverIndicatorsHideHueForGrey) {
  const auto gamut = LWColorGamut::makeDefault();
  const EverythingColor grey = srgbPixel(100, 100, 100), red = srgbPixel(255, 0, 0);
  HoverIndicators g = hoverIndicators(grey, grey, kColorModelLChuv, gamut.get(), 2.2);
  EXPECT_FALSE(g.hue);
  EXPECT_FALSE(g.saturation);
  EXPECT_FALSE(g.targetHue);
  EXPECT_NEAR(g.brightness, grey.lchuv[0] / 100, 1e-12);
  EXPECT_NEAR(g.targetCurve, std::pow(grey.lchuv[0] / 100, 1 / 2.2), 1e-12);
  HoverIndicators r = hoverIndicators(red, grey, kColorModelHSB, nullptr, 2.2);
  // Fatal, because the next line dereferences the hue.
  ASSERT_TRUE(r.hue && r.saturation);
  EXPECT_DOUBLE_EQ(*r.hue, 1.0);  // red's HSB hue is a whole turn
  EXPECT_FALSE(r.targetHue);
}

// The selected range runs from 350° through 0 to 10°, so distances must be measured around the
// circle. Widening reacts to hues outside it: 15° is 5° past the upper edge but 25° from the
// lower, so the upper moves. Narrowing reacts to hues inside: 355° is 5° from the lower edge and
// 15° from the upper, so the lower moves. A hue on an edge, or on the wrong side for the mode,
// moves nothing.
TEST(HuePicking, NearerEdgeRule) {
  const double lo = 350 / 360.0, up = 10 / 360.0;
  struct Case {
    double hueDegrees;
    bool widen;
    std::optional<HueEdge> edge;
    double expectedDegrees;
  } cases[] = {
      {15, true, HueEdge::Upper, 15},    {340, true, HueEdge::Lower, 340}, {0, true, std::nullopt, 0},
      {350, true, std::nullopt, 0},
      {5, false, HueEdge::Upper, 5},     {355, false, HueEdge::Lower, 355}, {10, false, std::nullopt, 0},
      {350, false, std::nullopt, 0},     {90, false, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto m = nearerEdgeMove(lo, up, 1.0, c.hueDegrees / 360.0, c.widen);
    ASSERT_EQ(m.has_value(), c.edge.has_value()) << c.hueDegrees << (c.widen ? " widen" : " narrow");
    if (!m) continue;
    EXPECT_EQ(m->edge, *c.edge) << c.hueDegrees;
    // The moved edge is wrapped into one turn before comparing, so a result that differs by a
    // whole turn still counts as the same hue.
    EXPECT_NEAR(LWWrapIntoRange(m->value, 0, 1) * 360.0, c.expectedDegrees, 1e-9) << c.hueDegrees;
  }
  // Equally far from both edges (exactly, in binary): the upper edge moves.
  const auto tie = nearerEdgeMove(0.25, 0.5, 1.0, 0.875, true);
  ASSERT_TRUE(tie);
  EXPECT_EQ(tie->edge, HueEdge::Upper);
  EXPECT_DOUBLE_EQ(tie->value, 0.875);
  EXPECT_FALSE(nearerEdgeMove(0.1, 0.2, 1.0, std::nan(""), true));
}

// The first flag means up, the second the large step: 1° normally, 10° with it. Results stay
// within one turn, so 359.9° + 1° is 0.9° and 5° - 10° is 355°.
TEST(HuePicking, ArrowKeysWrapAroundTheTurn) {
  EXPECT_NEAR(steppedHueFieldValue(359.9 / 360, true, false) * 360, 0.9, 1e-4);
  EXPECT_NEAR(steppedHueFieldValue(5 / 360.0, false, true) * 360, 355, 1e-4);
  EXPECT_NEAR(steppedHueFieldValue(0.5, true, true) * 360, 190, 1e-4);
  EXPECT_NEAR(steppedHueFieldValue(0.0, false, false) * 360, 359, 1e-4);
}

TEST(HuePicking, ClicksForAnotherWindowAreIgnored) {
  QObject mine, other;
  EXPECT_TRUE(isNotificationForWindow({{"window", QVariant::fromValue<QObject*>(&mine)}}, &mine));
  EXPECT_FALSE(isNotificationForWindow({{"window", QVariant::fromValue<QObject*>(&other)}}, &mine));
  EXPECT_FALSE(isNotificationForWindow({}, &mine));
  // A null window matches nothing, not even a null expectation, so a notification without a real
  // window can't be taken for one's own.
  EXPECT_FALSE(isNotificationForWindow({{"window", QVariant::fromValue<QObject*>(nullptr)}}, nullptr));
}

// The pointer position is on the gamma-encoded scale, so it is raised to 2.2: 0.5 becomes about
// 0.218. The LCh models count brightness to 100, which makes it about 21.8.
TEST(HuePicking, BrightnessBandUnderThePointer) {
  auto h = brightnessHighlight(0, 0.5, kColorModelHSB, 2.2);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->maskToShow, 4);
  EXPECT_NEAR(h->brightnessToHighlight, std::pow(0.5, 2.2), 1e-12);
  h = brightnessHighlight(4, 0.5, kColorModelLChuv, 2.2);
  EXPECT_NEAR(h->brightnessToHighlight, 100 * std::pow(0.5, 2.2), 1e-12);
  // Without a pointer position the answer is a record that clears the highlight, mask 0. That
  // differs from the empty optional of modes 1 to 3, which have no highlight to give.
  h = brightnessHighlight(4, std::nullopt, kColorModelLChuv, 2.2);
  EXPECT_EQ(h->maskToShow, 0);
  EXPECT_EQ(h->brightnessToHighlight, 0);
  for (int mode : {1, 2, 3}) EXPECT_FALSE(brightnessHighlight(mode, 0.5, kColorModelHSB, 2.2)) << mode;
}

// A trailing "-shifted", with or without a number, is replaced by the new suffix and the number
// goes up by one; a missing number counts as 0. The long row of nines exceeds a 64-bit integer, so
// counting has to carry through the digits. A dash without digits or a bare "shifted" is not the
// suffix, and the directory and last extension are dropped.
TEST(ShiftedFileName, Table) {
  const char* cases[][2] = {
      {"/photos/beach.jpg", "beach (hue-shifted)"},
      {"beach-shifted.png", "beach (hue-shifted)-1"},
      {"beach-shifted-7.tif", "beach (hue-shifted)-8"},
      {"beach-shifted-99.tif", "beach (hue-shifted)-100"},
      {"photo (hue-shifted).png", "photo (hue-shifted) (hue-shifted)"},
      {"a-shifted-99999999999999999999999.png", "a (hue-shifted)-100000000000000000000000"},
      {"shifted.png", "shifted (hue-shifted)"},
      {"x-shifted-.png", "x-shifted- (hue-shifted)"},
      {"my.holiday.jpeg", "my.holiday (hue-shifted)"},
  };
  for (const auto& c : cases) EXPECT_EQ(shiftedFileNameForPath(c[0]), c[1]) << c[0];
  EXPECT_EQ(shiftedFileNameForPath("beach.jpg", "tiff"), "beach (hue-shifted).tiff");
}

// The tags 0 to 3 choose the export type, and values on either side give an empty string instead
// of a default. The native type is written with the TIFF extension, while the general image type
// has none.
TEST(ExportTypes, Table) {
  EXPECT_EQ(UTIForTag(0), DocumentTypes::kTIFF);
  EXPECT_EQ(UTIForTag(1), DocumentTypes::kPNG);
  EXPECT_EQ(UTIForTag(2), DocumentTypes::kJPEG);
  EXPECT_EQ(UTIForTag(3), DocumentTypes::kJPEG2000);
  EXPECT_TRUE(UTIForTag(4).isEmpty());
  EXPECT_TRUE(UTIForTag(-1).isEmpty());
  EXPECT_EQ(extensionForUTI(DocumentTypes::kNative), "tiff");
  EXPECT_EQ(extensionForUTI(DocumentTypes::kJPEG2000), "jp2");
  EXPECT_TRUE(extensionForUTI(DocumentTypes::kImage).isEmpty());
  ASSERT_TRUE(encodeOptionsForUTI(DocumentTypes::kJPEG));
  EXPECT_DOUBLE_EQ(encodeOptionsForUTI(DocumentTypes::kJPEG)->jpegQuality, 0.9);
  // A type without an encoder yields no options, so a caller has to test the optional before using
  // it.
  EXPECT_FALSE(encodeOptionsForUTI("public.gif"));
}

// Both axes are treated separately: 1100 + 24 + 800 = 1924 passes the right edge at 1920, so x
// returns to the left while y still steps. "Just fits" ends exactly at 1920 and 1080 and is
// allowed. These rows have numbers worked out for a step of 24, so changing the constant means
// recalculating them. Returning goes to the available area's own corner, such as y = 32 under a
// panel or x = 1920 on the second screen.
TEST(WindowCascade, StepsFromTheFrontWindowAndStaysOnTheScreen) {
  const int s = kWindowCascadeStep;
  const QRect screen(0, 0, 1920, 1080), belowPanel(0, 32, 1920, 1048), second(1920, 0, 1280, 1024);
  const struct {
    const char* name;
    QRect front, available;
    QSize size;
    QPoint expected;
  } cases[] = {
      {"a step down and right", {100, 100, 800, 600}, screen, {800, 600}, {100 + s, 100 + s}},
      {"the right edge: back to the left", {1100, 100, 800, 600}, screen, {800, 600}, {0, 100 + s}},
      {"the bottom edge: back to the top", {100, 460, 800, 600}, screen, {800, 600}, {100 + s, 0}},
      {"the corner: back to the top left", {1100, 460, 800, 600}, screen, {800, 600}, {0, 0}},
      {"just fits", {1096, 456, 800, 600}, screen, {800, 600}, {1120, 480}},
      {"under a top panel", {0, 32, 800, 600}, belowPanel, {800, 600}, {s, 32 + s}},
      {"a front window partly off the area", {-50, -40, 800, 600}, belowPanel, {800, 600}, {0, 32}},
      {"larger than the area", {100, 100, 800, 600}, belowPanel, {2000, 1200}, {0, 32}},
      {"on a second screen", {1930, 10, 800, 600}, second, {800, 600}, {1930 + s, 10 + s}},
      {"past a second screen's right edge", {2500, 10, 800, 600}, second, {800, 600}, {1920, 10 + s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cascadedWindowPosition(c.front, c.size, c.available), c.expected);
  }
}
