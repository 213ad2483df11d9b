// The shift worker: latest wins, a result made while a newer shift waits is dropped before that
// one starts, and so is one the GUI thread has not taken when a newer shift is asked (so at most
// the shown result and one in the making exist), and only fresh results reach the GUI thread.
#include "ShiftRunner.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

std::shared_ptr<BitmapImageRep> bitmap() {
  BitmapImageRep::Layout l;
  l.pixelsWide = l.pixelsHigh = 4;
  l.samplesPerPixel = 3;
  l.hasAlpha = false;
  return BitmapImageRep::create(l, nullptr);
}

// A shift that waits for the test's word before it ends.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> hold(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(hold, [this] { return open_; });
  }
  void waitUntilEntered() {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return entered_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool entered_ = false;
};

}  // namespace

TEST(ShiftRunner, ResultOfAShiftOvertakenWhileRunningGoesBeforeTheNextStarts) {
  QObject context;
  std::vector<uint64_t> delivered;
  ShiftRunner runner(&context, [&](const ShiftRunner::Result& r) { delivered.push_back(r.generation); });

  Gate gate;
  std::weak_ptr<BitmapImageRep> first;
  bool firstGoneWhenLastStarted = false;
  runner.submit(1, [&] {
    auto image = bitmap();
    first = image;
    gate.pass();
    return image;
  });
  gate.waitUntilEntered();
  runner.submit(2, [] { return bitmap(); });  // replaced before it starts
  runner.submit(3, [&] {
    firstGoneWhenLastStarted = first.expired();
    return bitmap();
  });
  gate.open();
  const std::optional<ShiftRunner::Result> last = runner.waitUntilIdle();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->generation, 3u);
  EXPECT_TRUE(last->image);  // still on its way to the GUI thread
  EXPECT_TRUE(firstGoneWhenLastStarted);
  EXPECT_EQ(runner.startedCount(), 2u);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, std::vector<uint64_t>{3});
}

TEST(ShiftRunner, ResultNotYetTakenByTheGuiThreadGoesWhenANewerShiftIsAsked) {
  // A busy GUI thread has not taken the finished result when the next change comes: that result
  // could only be dropped on arrival, so it must not wait beside the shown one and the new one.
  QObject context;
  std::vector<uint64_t> delivered;
  ShiftRunner runner(&context, [&](const ShiftRunner::Result& r) { delivered.push_back(r.generation); });
  std::weak_ptr<BitmapImageRep> first;
  runner.submit(1, [&] {
    auto image = bitmap();
    first = image;
    return image;
  });
  runner.waitUntilIdle();  // finished, and its hand-over queued, but no event processed
  ASSERT_FALSE(first.expired());
  bool firstGoneWhenSecondStarted = false;
  runner.submit(2, [&] {
    firstGoneWhenSecondStarted = first.expired();
    return bitmap();
  });
  const auto last = runner.waitUntilIdle();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->generation, 2u);
  EXPECT_TRUE(firstGoneWhenSecondStarted);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.empty(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, std::vector<uint64_t>{2});  // both queued hand-overs ran; one result came
}

TEST(ShiftRunner, FinishedResultIsNotKeptAliveByTheRunner) {
  QObject context;
  std::shared_ptr<BitmapImageRep> shown;
  ShiftRunner runner(&context, [&](const ShiftRunner::Result& r) { shown = r.image; });
  std::weak_ptr<BitmapImageRep> made;
  runner.submit(1, [&] {
    auto image = bitmap();
    made = image;
    return image;
  });
  runner.waitUntilIdle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown != nullptr; }, 5000));
  shown.reset();  // the window let go of it (a new image, say)
  EXPECT_TRUE(made.expired());
  // Asked afterwards, the runner still names the generation, without the image.
  const auto latest = runner.waitUntilIdle();
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->generation, 1u);
  EXPECT_FALSE(latest->image);
}
