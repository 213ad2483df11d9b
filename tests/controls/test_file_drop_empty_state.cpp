// The drop pane's empty state: drawn from a cache at the device pixel ratio, so a repaint with
// nothing changed blits what was rendered and looks exactly like a fresh drawing.
#include "LWFileDropView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct Look {
  const char* name;
  QColor background;  // what the pane's viewport shows behind it
  QColor primary;     // the window colour the app gives the border, arrow and message
};
const Look kLooks[] = {{"light", QColor(0xef, 0xef, 0xef), QColor(0xef, 0xef, 0xef)},
                       {"dark", QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35)}};

QImage renderView(LWFileDropView& view, qreal ratio, const QColor& background) {
  QImage image((QSizeF(view.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(background);
  view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  return image;
}

}  // namespace

void setUp(LWFileDropView& view, const Look& look, bool drag) {
  view.resize(420, 300);
  view.setPrimaryColor(look.primary);
  view.setMessage("Drop the original image here");
  view.setDragInProgress(drag);
}

TEST(FileDropEmptyState, RepaintWithNothingChangedBlitsTheSamePixels) {
  for (const Look& look : kLooks)
    for (qreal ratio : {1.0, 2.0})
      for (bool drag : {false, true}) {
        SCOPED_TRACE(testing::Message() << look.name << " ratio " << ratio << (drag ? " drag" : ""));
        LWFileDropView view;
        setUp(view, look, drag);
        const QImage first = renderView(view, ratio, look.background);
        EXPECT_EQ(view.emptyStateRenderCount(), 1);
        const QImage second = renderView(view, ratio, look.background);
        EXPECT_EQ(view.emptyStateRenderCount(), 1);  // the shadows were not rendered again
        EXPECT_TRUE(first == second);
        // A repaint of part of the pane (under the spinner) is drawn from the cache too.
        QImage part = first.copy();
        QPainter(&part).fillRect(QRect(180, 120, 32, 32), look.background);
        view.render(&part, QPoint(180, 120), QRegion(180, 120, 32, 32), QWidget::RenderFlags());
        EXPECT_EQ(view.emptyStateRenderCount(), 1);
        EXPECT_TRUE(part == first);
      }
}

TEST(FileDropEmptyState, EachChangeRendersAgainAndLooksLikeAFreshPane) {
  struct Change {
    const char* name;
    std::function<void(LWFileDropView&)> apply;
  };
  const Change changes[] = {
      {"drop highlight", [](LWFileDropView& v) { v.setDragInProgress(true); }},
      {"message", [](LWFileDropView& v) { v.setMessage("Another message, long enough to wrap onto two lines"); }},
      {"colour", [](LWFileDropView& v) { v.setPrimaryColor(QColor(0x20, 0x40, 0x80, 0xc0)); }},
      {"size", [](LWFileDropView& v) { v.resize(300, 420); }},
      {"arrow flipped", [](LWFileDropView& v) { v.setFlipArrow(true); }},
      {"no border", [](LWFileDropView& v) { v.setShowBorder(false); }},
      {"no message shadow", [](LWFileDropView& v) { v.setDrawMessageShadow(false); }},
  };
  for (const Change& change : changes)
    for (qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(testing::Message() << change.name << " ratio " << ratio);
      LWFileDropView view;
      setUp(view, kLooks[0], false);
      renderView(view, ratio, kLooks[0].background);
      change.apply(view);
      const QImage changed = renderView(view, ratio, kLooks[0].background);
      EXPECT_EQ(view.emptyStateRenderCount(), 2);
      LWFileDropView fresh;
      setUp(fresh, kLooks[0], false);
      change.apply(fresh);
      EXPECT_TRUE(changed == renderView(fresh, ratio, kLooks[0].background));
    }
  // Another pixel ratio is another cache.
  LWFileDropView view;
  setUp(view, kLooks[1], true);
  renderView(view, 1, kLooks[1].background);
  const QImage atTwo = renderView(view, 2, kLooks[1].background);
  EXPECT_EQ(view.emptyStateRenderCount(), 2);
  LWFileDropView fresh;
  setUp(fresh, kLooks[1], true);
  EXPECT_TRUE(atTwo == renderView(fresh, 2, kLooks[1].background));
}
