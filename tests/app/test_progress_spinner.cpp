// The progress spinner over an empty image pane: a tick paints only with the next frame, ticks
// before it share one paint, and the pane beneath is drawn from its cache.
#include "LWImageEditorView.h"
#include "ProgressSpinner.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST(ProgressSpinner, TicksPaintWithTheNextFrameOverTheCachedPane) {
  QWidget window;
  window.resize(600, 400);
  auto* pane = new LWImageEditorView(&window);
  pane->setGeometry(window.rect());
  pane->setMessage("Drop the original image here");
  auto* spinner = new ProgressSpinner(&window);
  spinner->setGeometry(284, 184, 32, 32);
  window.show();
  QApplication::processEvents();
  ASSERT_GE(pane->emptyStateRenderCount(), 1);
  const int rendered = pane->emptyStateRenderCount();

  PaintCounter counter;
  spinner->installEventFilter(&counter);
  // Shown without its timer, so only the test's ticks happen.
  spinner->show();
  spinner->raise();
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
  counter.paints = 0;

  spinner->advance();
  spinner->advance();
  EXPECT_EQ(counter.paints, 0);  // nothing is painted inside the tick
  // The window's next frame comes from its update timer.
  EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 2000));
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);  // both ticks in one frame
  EXPECT_NEAR(spinner->value(), 2.0 / 12.0, 1e-12);
  EXPECT_EQ(pane->emptyStateRenderCount(), rendered);  // the pane beneath only blitted its cache
}
