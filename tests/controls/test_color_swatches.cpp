// The colour swatches: their colours in every model against the sRGB primaries, the checkerboard
// of transparent colours, clicks on the single view and on the grid, and quiet repeated settings.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

#include "LWColorMath.h"
#include "LWColorSwatchListModel.h"
#include "LWColorSwatchListView.h"
#include "LWColorSwatchPainting.h"
#include "LWColorSwatchView.h"
#include "SpectrumFixtures.h"

using namespace spectrum_fixtures;

namespace {

// Colours built from degrees and a gamut go through three layers: the conversion to a screen
// colour, the single swatch view, and the grid with its list model. The results are read back as a
// QColor, as rendered pixels or as picks caught by a recorder. A number passed beside the colour
// selects the colour model, and transparency or a lack of chroma decides whether a swatch can be
// picked. The recorder has to exist before the clicks. The tests that count repaints, or that need
// the grid laid out, first wait until the window is exposed.
LWLChColor colorOf(double L, double C, double hueDegrees, double alpha, std::shared_ptr<const LWColorGamut> gamut) {
  LWLChColor c(L, C, LWDegreesToRadians(hueDegrees), alpha);
  c.setGamut(std::move(gamut));
  return c;
}

// The tolerance of 1 absorbs the rounding of the two-decimal reference values. ASSERT_TRUE returns
// from this helper and not from the calling test, so later checks still run. Validity comes first
// because an invalid QColor reads as black.
void expectRGB(const QColor& c, int r, int g, int b, const char* what) {
  ASSERT_TRUE(c.isValid()) << what;
  EXPECT_NEAR(c.red(), r, 1) << what;
  EXPECT_NEAR(c.green(), g, 1) << what;
  EXPECT_NEAR(c.blue(), b, 1) << what;
}

// A new QImage holds undefined pixels, so it is cleared first. The empty RenderFlags leave out the
// window background that QWidget::render draws by default. Pixels the swatch does not touch
// therefore keep alpha 0, which the inset checks rely on.
QImage render(QWidget& w) {
  QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false lets the paint event go on to the widget, so counting does not change what is
  // drawn.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST(SwatchColors, TheSRGBPrimariesInEveryModel) {
  // Published CIE values of sRGB red (D65): L* 53.24; LCh(uv) C 179.04, h 12.17; LCh(ab) C 104.55, h 40.0.
  expectRGB(LWSwatchDisplayColor(colorOf(53.24, 179.04, 12.17, 1, srgbGamut(0)), 0), 255, 0, 0, "LCh(uv) red");
  expectRGB(LWSwatchDisplayColor(colorOf(53.24, 104.55, 40.0, 1, srgbGamut(1)), 1), 255, 0, 0, "LCh(ab) red");
  // Green and blue: LCh(uv) (87.73, 135.78, 127.72) and (32.30, 130.69, 265.87).
  expectRGB(LWSwatchDisplayColor(colorOf(87.73, 135.78, 127.72, 1, srgbGamut(0)), 0), 0, 255, 0, "LCh(uv) green");
  expectRGB(LWSwatchDisplayColor(colorOf(32.30, 130.69, 265.87, 1, srgbGamut(0)), 0), 0, 0, 255, "LCh(uv) blue");
  // Without a gamut the colour is taken as sRGB.
  expectRGB(LWSwatchDisplayColor(colorOf(53.24, 179.04, 12.17, 1, nullptr), 0), 255, 0, 0, "no gamut");

  // The device models hold (lightness-like, chroma-like, hue): pure red in each, hue 0 and a full turn.
  for (double hue : {0.0, 360.0}) {
    // Pure red sits at a different lightness in each model: 1 in HSB, 0.5 in HSL and 0.212671 in
    // HCL. A hue of 360 has to wrap round to the same red as 0.
    expectRGB(LWSwatchDisplayColor(colorOf(1.0, 1.0, hue, 1, srgbGamut(0)), 3), 255, 0, 0, "HSB red");
    expectRGB(LWSwatchDisplayColor(colorOf(0.5, 1.0, hue, 1, srgbGamut(0)), 4), 255, 0, 0, "HSL red");
    expectRGB(LWSwatchDisplayColor(colorOf(0.212671, 1.0, hue, 1, srgbGamut(0)), 2), 255, 0, 0, "HCL red");
  }
  expectRGB(LWSwatchDisplayColor(colorOf(1.0, 1.0, 120, 1, srgbGamut(0)), 3), 0, 255, 0, "HSB green");
  // A mid grey in HSB is sRGB-encoded on the way to the screen: linear 0.5 is 188.
  expectRGB(LWSwatchDisplayColor(colorOf(0.5, 0.0, 0, 1, srgbGamut(0)), 3), 188, 188, 188, "HSB grey");
  // The margin leaves room for alpha stored in 8 bits: 0.25 of 255 rounds to 64, and 64 / 255 is
  // 0.251.
  EXPECT_NEAR(LWSwatchDisplayColor(colorOf(1.0, 1.0, 0, 0.25, srgbGamut(0)), 3).alphaF(), 0.25, 0.01);
}

TEST(SwatchColors, TransparentAndNeutralSwatchesHaveNoPick) {
  const auto g = srgbGamut(0);
  EXPECT_FALSE(LWSwatchDisplayColor(colorOf(50, 40, 10, 0, g), 0).isValid());
  // NaN compares false with every number, so a plain test for alpha <= 0 would let it through as a
  // visible colour.
  EXPECT_FALSE(LWSwatchDisplayColor(colorOf(50, 40, 10, NAN, g), 0).isValid());
  EXPECT_TRUE(LWSwatchDisplayColor(colorOf(50, 40, 10, 0.01, g), 0).isValid());
  EXPECT_FALSE(LWSwatchIsPickable(colorOf(50, 40, 10, 0, g)));
  EXPECT_FALSE(LWSwatchIsPickable(LWLChColor()));  // an empty band: all zeros
  EXPECT_FALSE(LWSwatchIsPickable(colorOf(60, 0.005, 0, 1, g)));  // the neutral band
  // Chroma 0.005 counts as neutral and 0.5 does not, so the limit for a pick lies between the two.
  EXPECT_TRUE(LWSwatchIsPickable(colorOf(60, 0.5, 0, 1, g)));
}

TEST(SwatchPainting, CheckerboardOnlyForTransparentColours) {
  LWColorSwatchView view;
  view.resize(24, 24);
  view.setLchColor(colorOf(50, 40, 10, 0, srgbGamut(0)));
  const QImage checker = render(view);
  // The outline at the 2.5 inset, grey; two neighbouring squares, one white and one grey.
  const QColor outline = checker.pixelColor(2, 12);
  EXPECT_GT(outline.alpha(), 100);
  EXPECT_NEAR(outline.red(), 128, 40);
  // The two samples lie 4 pixels apart in one row, far enough to fall in squares of different
  // shades.
  const QColor a = checker.pixelColor(6, 9), b = checker.pixelColor(10, 9);
  EXPECT_EQ(a.alpha(), 255);
  EXPECT_EQ(b.alpha(), 255);
  EXPECT_NE(a.red(), b.red());
  for (const QColor& c : {a, b}) EXPECT_TRUE(c == QColor(255, 255, 255) || c == QColor(128, 128, 128)) << c.name().toStdString();
  EXPECT_EQ(checker.pixelColor(0, 12).alpha(), 0);

  // A small alpha above zero is still a colour and gets no checkerboard. 0.01 of 255 is about 3,
  // below the limit of 8, while the grey outline would exceed 100.
  view.setLchColor(colorOf(53.24, 179.04, 12.17, 0.01, srgbGamut(0)));
  const QImage faint = render(view);
  for (int x = 0; x < 24; ++x) EXPECT_LT(faint.pixelColor(x, 12).alpha(), 8) << x;  // no outline

  view.setLchColor(colorOf(53.24, 179.04, 12.17, 1, srgbGamut(0)));
  const QImage red = render(view);
  expectRGB(red.pixelColor(12, 12), 255, 0, 0, "swatch centre");
  EXPECT_EQ(red.pixelColor(1, 12).alpha(), 0);  // inset by 2
}

TEST(SwatchView, SettingTheSameColourTwiceDoesNotRedraw) {
  LWColorSwatchView view;
  view.resize(24, 24);
  view.setLchColor(colorOf(50, 40, 10, 1, srgbGamut(0)));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The paints caused by showing the window must be over before the counter goes in, or they would
  // be counted as redraws.
  QCoreApplication::processEvents();
  PaintCounter counter;
  view.installEventFilter(&counter);
  view.setLchColor(colorOf(50, 40, 10, 1, srgbGamut(0)));
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 0);
  // Repaints arrive through the event loop, so the events are processed before the count is read.
  // One unit of chroma is enough to count as a change.
  view.setLchColor(colorOf(50, 41, 10, 1, srgbGamut(0)));
  QCoreApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
  counter.paints = 0;
  view.setLchColor(colorOf(50, 41, 10, 1, srgbGamut(1)));  // another gamut: another colour
  QCoreApplication::processEvents();
  EXPECT_GE(counter.paints, 1);
}

TEST(SwatchView, AClickPostsOnlyThePlainPickWithItsWindow) {
  QWidget documentWindow;
  LWColorSwatchView view(&documentWindow);
  view.setGeometry(0, 0, 24, 24);
  const LWLChColor color = colorOf(50, 40, 33, 1, srgbGamut(0));
  // The view is a child widget, so the window reported with a pick must be its parent and not the
  // view itself.
  view.setLchColor(color);
  PickRecorder recorder;
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 12));
  ASSERT_EQ(recorder.picks.size(), 2u);
  for (const Pick& p : recorder.picks) {
    EXPECT_EQ(p.name, "N_UserClickedOnLChColor");
    EXPECT_EQ(p.sender, &view);
    EXPECT_EQ(p.window, &documentWindow);
    EXPECT_TRUE(LWSameLChColor(p.color, color));
  }
  recorder.picks.clear();
  // Two colours that cannot be picked, one transparent and one almost without chroma, must leave
  // the cleared recorder empty.
  view.setLchColor(colorOf(50, 40, 33, 0, srgbGamut(0)));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  view.setLchColor(colorOf(50, 0.001, 0, 1, srgbGamut(0)));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
  EXPECT_TRUE(recorder.picks.empty());
}

TEST(SwatchGrid, ModelKeepsEachColoursFill) {
  LWColorSwatchListModel model;
  model.setColors({colorOf(1, 1, 0, 1, srgbGamut(0)), colorOf(1, 1, 120, 0, srgbGamut(0))}, 3);
  ASSERT_EQ(model.rowCount(), 2);
  expectRGB(model.index(0).data(LWColorSwatchListModel::FillRole).value<QColor>(), 255, 0, 0, "row 0");
  // Here the colour inside the row's data is invalid. Row 2 below lies past the end, so there the
  // QVariant itself is empty.
  EXPECT_FALSE(model.index(1).data(LWColorSwatchListModel::FillRole).value<QColor>().isValid());
  EXPECT_TRUE(model.index(0).data(LWColorSwatchListModel::PickableRole).toBool());
  EXPECT_FALSE(model.index(1).data(LWColorSwatchListModel::PickableRole).toBool());
  EXPECT_FALSE(model.index(2).data(LWColorSwatchListModel::FillRole).isValid());
  model.setColors({}, 0);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST(SwatchGrid, ClicksOnSwatchesPostTheirColour) {
  QWidget documentWindow;
  documentWindow.resize(480, 320);
  LWColorSwatchListView grid(&documentWindow);
  grid.setGeometry(0, 0, 480, 320);
  std::vector<LWLChColor> colors;
  // The hue equals the row number in degrees, so a recorded pick tells which row was hit. Rows
  // ending in 5 are transparent, and row 360 has no chroma.
  for (int i = 0; i < 361; ++i) colors.push_back(colorOf(50, i == 360 ? 0 : 30, i, i % 10 == 5 ? 0 : 1, srgbGamut(0)));
  grid.setColors(colors, 0);
  documentWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&documentWindow));
  PickRecorder recorder;
  auto clickRow = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QModelIndex index = grid.model()->index(row, 0);
    // visualRect depends on the scroll position, so the row is scrolled into view before its
    // centre is taken. The click goes to the viewport because its coordinates are the ones
    // visualRect uses.
    grid.scrollTo(index);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, grid.visualRect(index).center());
  };
  clickRow(7);
  clickRow(40, Qt::ShiftModifier);
  clickRow(15);   // transparent
  clickRow(360);  // neutral
  ASSERT_EQ(recorder.picks.size(), 2u);
  EXPECT_EQ(recorder.picks[0].name, "N_UserClickedOnLChColor");
  EXPECT_EQ(recorder.picks[1].name, "N_UserClickedOnLChColor");
  EXPECT_NEAR(recorder.picks[0].color.hue(), LWDegreesToRadians(7), 1e-12);
  EXPECT_NEAR(recorder.picks[1].color.hue(), LWDegreesToRadians(40), 1e-12);
  EXPECT_EQ(recorder.picks[0].window, &documentWindow);
  EXPECT_EQ(recorder.picks[0].sender, &grid);
  // The grid reports clicks as picks and must not keep a selection as an ordinary list view would.
  EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST(SwatchGrid, PaintsEachSwatchAndFollowsNewColours) {
  LWColorSwatchListView grid;
  grid.resize(240, 120);
  grid.setColors({colorOf(1, 1, 0, 1, srgbGamut(0)), colorOf(1, 1, 0, 0, srgbGamut(0))}, 3);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  auto centreOf = [&](int row) {
    const QImage image = grid.viewport()->grab().toImage();
    const QPoint c = grid.visualRect(grid.model()->index(row, 0)).center();
    // visualRect is in logical points and pixelColor in device pixels, so the position is scaled
    // by the image's ratio.
    return image.pixelColor(c * image.devicePixelRatio());
  };
  expectRGB(centreOf(0), 255, 0, 0, "red swatch");
  const QRect second = grid.visualRect(grid.model()->index(1, 0));
  const QImage image = grid.viewport()->grab().toImage();
  const QColor outline = image.pixelColor(QPoint(second.left() + 2, second.center().y()) * image.devicePixelRatio());
  EXPECT_NEAR(outline.red(), 128, 40);  // the checkerboard's grey outline
  grid.setColors({colorOf(1, 1, 120, 1, srgbGamut(0))}, 3);
  QCoreApplication::processEvents();  // the list lays its items out on the next turn
  expectRGB(centreOf(0), 0, 255, 0, "the same row, a new colour");
}
