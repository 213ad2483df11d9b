// The notification centre: name and sender filters, observer lifetime, and posts made on
// worker threads, with and without waiting, reaching the centre they were posted to.
#include "LWNotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the event loop until done() holds (or a generous limit passes, which fails the test).
template <class F>
bool spinUntil(F done) {
  // done() is asked before the clock, so a condition that already holds succeeds without touching
  // the event loop.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 20000) return false;
    // Deliveries queued for this thread run inside this call; without it a worker waiting for its
    // post would stay blocked until the limit.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST(NotificationCenter, NameAndSenderFilters) {
  LWNotificationCenter center;
  QObject observer, a, b;
  // An empty name matches any name and a null sender any sender. For {"", &b} the posts N_One and
  // N_Three from b match, giving 2; for {"N_Two", &a} none does.
  struct Case {
    const char* name;
    QObject* sender;
    int expected;  // deliveries of the three posts below
  } const cases[] = {{"", nullptr, 3}, {"N_One", nullptr, 2}, {"N_One", &a, 1}, {"", &b, 2}, {"N_Two", &a, 0}};
  for (const Case& c : cases) {
    int count = 0;
    const uint64_t token = center.addObserver(&observer, QString::fromLatin1(c.name), c.sender,
                                              [&count](const LWNotification&) { ++count; });
    center.post("N_One", &a);
    center.post("N_One", &b);
    center.post("N_Three", &b);
    EXPECT_EQ(count, c.expected) << c.name;
    // The callback refers to this pass's count, so it must be gone before the next pass posts
    // again.
    center.removeObserver(token);
  }
}

TEST(NotificationCenter, CarriesUserInfoAndForgetsDestroyedObservers) {
  LWNotificationCenter center;
  QObject sender;
  QVariantMap seen;
  int calls = 0;
  {
    // The callback counts into calls, which outlives this block, so a registration that survived
    // its observer would show up as a nonzero count below.
    QObject shortLived;
    center.addObserver(&shortLived, "N_Value", nullptr, [&](const LWNotification&) { ++calls; });
  }
  QObject observer;
  center.addObserver(&observer, "N_Value", nullptr, [&](const LWNotification& n) {
    seen = n.userInfo;
    EXPECT_EQ(n.object, &sender);
  });
  center.post("N_Value", &sender, {{"value", 0.5}});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(seen.value("value").toDouble(), 0.5);
}

// An observer that can say how many connections wait for its destruction.
class CountingObserver : public QObject {
 public:
  // receivers() is a protected member of QObject, which is why a subclass is needed to read it.
  int destructionWatchers() const { return receivers(SIGNAL(destroyed(QObject*))); }
};

TEST(NotificationCenter, OneDestructionWatchPerObserverWhileItObserves) {
  LWNotificationCenter center;
  CountingObserver observer;
  QObject sender;
  const auto nothing = [](const LWNotification&) {};
  // Adding and removing again and again leaves nothing behind, whichever way it is removed.
  for (int i = 0; i < 50; ++i) {
    // The three removals in this loop take the three forms in turn: by token, by observer with
    // name and sender, and by observer alone.
    center.removeObserver(center.addObserver(&observer, "N_A", nullptr, nothing));
    center.addObserver(&observer, "N_B", &sender, nothing);
    center.removeObserver(&observer, "N_B", &sender);
    center.addObserver(&observer, "N_C", nullptr, nothing);
    center.removeObserver(&observer);
  }
  // One connection left behind per registration would read 150 here, from 50 rounds of three.
  EXPECT_EQ(observer.destructionWatchers(), 0);

  // Several observations share one watch, kept until the last of them goes.
  const uint64_t first = center.addObserver(&observer, "N_A", nullptr, nothing);
  int calls = 0;
  center.addObserver(&observer, "N_B", nullptr, [&calls](const LWNotification&) { ++calls; });
  EXPECT_EQ(observer.destructionWatchers(), 1);
  center.removeObserver(first);
  EXPECT_EQ(observer.destructionWatchers(), 1);
  // The post shows that removing the first token took only that registration and left N_B in
  // place.
  center.post("N_B", nullptr);
  EXPECT_EQ(calls, 1);
  center.removeObserver(&observer, "N_B", nullptr);
  EXPECT_EQ(observer.destructionWatchers(), 0);

  // Watched again after that, an observer still goes away by itself when destroyed.
  {
    CountingObserver shortLived;
    center.addObserver(&shortLived, "N_B", nullptr, [&calls](const LWNotification&) { ++calls; });
    EXPECT_EQ(shortLived.destructionWatchers(), 1);
  }
  // Had the destroyed observer's registration stayed, this post would raise calls to 2.
  center.post("N_B", nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalled) {
  LWNotificationCenter center;
  QObject first, second;
  int secondCalls = 0;
  // The expected 0 relies on first being called before second. Since second is removed while the
  // post is under way, a list taken at the start and called without a further check would give 1.
  center.addObserver(&first, "N", nullptr, [&](const LWNotification&) { center.removeObserver(&second); });
  center.addObserver(&second, "N", nullptr, [&](const LWNotification&) { ++secondCalls; });
  center.post("N", nullptr);
  EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, WorkerPostsReachThisCentreOnTheMainThread) {
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "waiting" : "not waiting");
    LWNotificationCenter center;  // not the default centre
    QObject observer;
    // Atomic because the callback adds to it on the main thread while the worker reads it.
    std::atomic<int> delivered{0};
    // Stays -1 until the worker's post has returned, so 0 can mean "returned before delivery".
    std::atomic<int> deliveredWhenPostReturned{-1};
    QThread* deliveryThread = nullptr;
    center.addObserver(&observer, "N_Worker", nullptr, [&](const LWNotification& n) {
      deliveryThread = QThread::currentThread();
      EXPECT_EQ(n.userInfo.value("from").toString(), QStringLiteral("worker"));
      ++delivered;
    });
    int defaultDeliveries = 0;
    // The same observer and name on the default centre would catch a post that went there instead.
    LWNotificationCenter::defaultCenter().addObserver(&observer, "N_Worker", nullptr,
                                                      [&](const LWNotification&) { ++defaultDeliveries; });
    std::thread worker([&] {
      EXPECT_FALSE(center.isMainThread());
      center.postOnMainThread({"N_Worker", nullptr, {{"from", "worker"}}}, wait);
      deliveredWhenPostReturned = delivered.load();
    });
    // The loop has to run before join(): with wait set, the worker returns only after this thread
    // has delivered, so joining first would deadlock.
    EXPECT_TRUE(spinUntil([&] { return delivered == 1 && deliveredWhenPostReturned >= 0; }));
    worker.join();
    // Without waiting, the worker may read 0 or 1 depending on timing, so only the waiting case is
    // checked.
    if (wait) {
      EXPECT_EQ(deliveredWhenPostReturned, 1);
    }
    EXPECT_EQ(deliveryThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(defaultDeliveries, 0);
    // The default centre outlives this pass, while its callback refers to a local counter.
    LWNotificationCenter::defaultCenter().removeObserver(&observer);
  }
}

TEST(NotificationCenter, QueuedPostToDestroyedCentreIsDropped) {
  int calls = 0;
  QObject observer;
  {
    LWNotificationCenter center;
    center.addObserver(&observer, "", nullptr, [&](const LWNotification&) { ++calls; });
    // join() returns before this thread has run its event loop, so the delivery is still pending
    // when the centre is destroyed. The observer lives on, so only the centre's end can account
    // for the drop.
    std::thread([&] { center.post("N_Late", nullptr); }).join();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

}  // namespace
