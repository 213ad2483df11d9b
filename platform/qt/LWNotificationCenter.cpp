// Notification delivery on the main thread and the hand-over of posts made on other threads.
// Delivery works on a snapshot of tokens, so observers may add or remove observers meanwhile.
#include "LWNotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <unordered_set>

// Holds registrations in entries_, in the order they were added, and one destroyed() connection
// per observer object in watches_. A post on the main thread goes straight to deliver(); a post
// from another thread is queued to the centre first and delivered from its event loop. The
// removeObserver() overloads erase entries and then let unwatchUnobserved() drop connections that
// no entry needs. Neither container is locked, so adding and removing belong to the thread that
// delivers.
LWNotificationCenter::LWNotificationCenter(QObject* parent) : QObject(parent) {}

LWNotificationCenter::~LWNotificationCenter() = default;

LWNotificationCenter& LWNotificationCenter::defaultCenter() {
  static LWNotificationCenter* center = [] {
    auto* c = new LWNotificationCenter;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      // Queued calls run on the thread the centre lives on, so it has to live on the application's
      // thread even if the first use came from elsewhere.
      c->moveToThread(app->thread());
      // Gone with the application, so no delivery outlives it.
      QObject::connect(app, &QObject::destroyed, c, [c] {
        c->entries_.clear();
        c->unwatchUnobserved();
      });
    }
    return c;
  }();
  return *center;
}

uint64_t LWNotificationCenter::addObserver(QObject* observer, const QString& name, QObject* sender,
                                           Callback callback) {
  // Tokens count up from 1, which leaves 0 free to mean refusal.
  if (!observer || !callback) return 0;
  const uint64_t token = nextToken_++;
  entries_.push_back({token, observer, observer, name, sender, sender == nullptr, std::move(callback)});
  Watch& watch = watches_[observer];
  // This also holds for a watch left behind by a dead object at the same address; the new observer
  // then takes it over.
  if (!watch.object) {
    // When destroyed() arrives (queued, if the observer lives on another thread) the entries'
    // QPointers read null, and a new object may already have the same address: go by both.
    watch.object = observer;
    watch.connection = connect(observer, &QObject::destroyed, this, [this, observer] {
      // If a dead observer and a live one share the address, the dead one's entries have a null
      // QPointer and go, while the live one's entries and its watch stay.
      std::erase_if(entries_, [observer](const Entry& e) { return e.key == observer && !e.observer; });
      if (auto it = watches_.find(observer); it != watches_.end() && !it->second.object) watches_.erase(it);
    });
  }
  return token;
}

void LWNotificationCenter::removeObserver(uint64_t token) {
  std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
  unwatchUnobserved();
}

void LWNotificationCenter::removeObserver(QObject* observer) {
  // Entries whose observer is already gone can no longer match by pointer, so they are swept out
  // here as well.
  std::erase_if(entries_, [observer](const Entry& e) { return e.observer == observer || !e.observer; });
  unwatchUnobserved();
}

void LWNotificationCenter::removeObserver(QObject* observer, const QString& name, QObject* sender) {
  std::erase_if(entries_, [&](const Entry& e) {
    // With a sender given, registrations for any sender stay, because their stored sender is null.
    return (e.observer == observer || !e.observer) && (name.isEmpty() || e.name == name) &&
           (!sender || e.sender == sender);
  });
  unwatchUnobserved();
}

void LWNotificationCenter::unwatchUnobserved() {
  std::unordered_set<const QObject*> observed;
  for (const Entry& e : entries_) observed.insert(e.key);
  std::erase_if(watches_, [&](const auto& watch) {
    if (observed.contains(watch.first)) return false;
    disconnect(watch.second.connection);
    return true;
  });
}

void LWNotificationCenter::post(const LWNotification& notification) {
  if (!isMainThread()) {
    postOnMainThread(notification, false);
    return;
  }
  deliver(notification);
}

void LWNotificationCenter::post(const QString& name, QObject* sender, const QVariantMap& userInfo) {
  post(LWNotification{name, sender, userInfo});
}

void LWNotificationCenter::postOnMainThread(const LWNotification& notification, bool waitUntilDone) {
  // Delivering directly is needed here, since a blocking queued call to the caller's own thread
  // would deadlock.
  if (isMainThread()) {
    deliver(notification);
    return;
  }
  // The notification is captured by value because the caller's object may be gone when the queued
  // call runs.
  QMetaObject::invokeMethod(
      this, [this, notification] { deliver(notification); },
      waitUntilDone ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

bool LWNotificationCenter::isMainThread() const {
  const QCoreApplication* app = QCoreApplication::instance();
  return QThread::currentThread() == (app ? app->thread() : thread());
}

void LWNotificationCenter::deliver(const LWNotification& notification) {
  std::vector<uint64_t> matching;
  for (const Entry& e : entries_) {
    if (!e.observer) continue;
    if (!e.name.isEmpty() && e.name != notification.name) continue;
    // A sender that has died also reads null. The anySender flag keeps such a registration from
    // matching every sender, and the null test keeps it from matching a post made without one.
    if (!e.anySender && (!e.sender || e.sender != notification.object)) continue;
    matching.push_back(e.token);
  }
  for (uint64_t token : matching) {
    // Each token is looked up again because the previous callback may have erased entries or made
    // the vector reallocate.
    auto it = std::find_if(entries_.begin(), entries_.end(), [token](const Entry& e) { return e.token == token; });
    if (it == entries_.end() || !it->observer) continue;
    Callback callback = it->callback;  // the entry may go away while it runs
    callback(notification);
  }
}
