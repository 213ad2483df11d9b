// The notification centre: named notifications with a sender and a userInfo map, delivered
// synchronously to observers registered for that name and sender.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

struct LWNotification {
  QString name;
  QPointer<QObject> object;  // the sender; null when none was given or it is gone
  QVariantMap userInfo;
};

// Contract:
// - addObserver(): an empty name matches every name, a null sender every sender. The callback runs
//   on the main thread, synchronously inside post(), in registration order. An observer removed
//   while a post is being delivered is not called afterwards, one added is not called for it.
// - Observers go away by themselves when their observer object is destroyed.
// - post() belongs to the main thread; called from another thread it hands the post to the
//   main thread without waiting. postOnMainThread() posts at once on the main thread, and from
//   another thread hands the post over through the event loop, to this very centre, optionally
//   waiting until it has been delivered. Nothing queued is delivered once the centre is destroyed.
class LWNotificationCenter : public QObject {
  Q_OBJECT
 public:
  using Callback = std::function<void(const LWNotification&)>;

  explicit LWNotificationCenter(QObject* parent = nullptr);
  ~LWNotificationCenter() override;

  // The application's shared centre, created on first use (call that first on the main thread).
  static LWNotificationCenter& defaultCenter();

  // Returns a token for removeObserver(token). A null observer is refused (returns 0).
  uint64_t addObserver(QObject* observer, const QString& name, QObject* sender, Callback callback);
  void removeObserver(uint64_t token);
  void removeObserver(QObject* observer);
  // Removes the observer's registrations with this name (empty: any) and sender (null: any).
  void removeObserver(QObject* observer, const QString& name, QObject* sender);

  void post(const LWNotification& notification);
  void post(const QString& name, QObject* sender, const QVariantMap& userInfo = {});
  void postOnMainThread(const LWNotification& notification, bool waitUntilDone = false);

  // True on the application's main thread (the thread of this centre without an application).
  bool isMainThread() const;

 private:
  struct Entry {
    uint64_t token;
    const QObject* key;  // the observer's identity, still known once it is being destroyed
    QPointer<QObject> observer;
    QString name;
    QPointer<QObject> sender;
    bool anySender;
    Callback callback;
  };
  void deliver(const LWNotification& notification);
  // Disconnects from the destruction of observer objects that no entry refers to any more.
  void unwatchUnobserved();

  std::vector<Entry> entries_;
  // One connection to each observer object's destroyed(), however many entries it has.
  struct Watch {
    QPointer<QObject> object;  // null once that object is gone (its address may then be reused)
    QMetaObject::Connection connection;
  };
  std::unordered_map<const QObject*, Watch> watches_;
  uint64_t nextToken_ = 1;
};
