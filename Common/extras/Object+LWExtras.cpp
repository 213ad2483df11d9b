// Observation helpers: each watch is a small child object of the observer, so it ends with the
// observer and can be found again for removal.
#include "Object+LWExtras.h"

#include "KeyPath.h"
#include "LWFoundationExtras.h"

namespace {

// Carries no Q_OBJECT macro, so unregisterObservedUserDefaults() has to find it with dynamic_cast,
// not qobject_cast.
class DefaultsWatch : public QObject {
 public:
  DefaultsWatch(QObject* observer, UserDefaults& defaults, const QString& key, std::function<void(const QString&)> callback)
      : QObject(observer), defaults_(&defaults), key_(key) {
    // Using this as the context ends the connection when the watch is deleted. The key is compared
    // on each signal because the connection covers the whole store.
    connect(&defaults, &UserDefaults::changed, this, [this, callback = std::move(callback)](const QString& changed) {
      if (changed == key_) callback(changed);
    });
  }
  bool watches(const UserDefaults& defaults, const QString& key) const { return defaults_ == &defaults && key_ == key; }

 private:
  // Kept just to compare addresses in watches(); it is not dereferenced.
  const UserDefaults* defaults_;
  QString key_;
};

}  // namespace

bool isNotEmpty(const QVariant& object) { return !LWIsEmpty(object); }

void addObserver(QObject* receiver, QObject* observer, const QStringList& keyPaths, LWKeyPathCallback callback) {
  if (!receiver || !observer || !callback) return;
  QPointer<QObject> observed(receiver);
  for (const QString& keyPath : keyPaths) {
    auto* watch = new KeyPathObserver(receiver, keyPath, observer);
    // callback is copied into each connection, since several key paths share it. The QPointer
    // turns null once the receiver is destroyed, so callback does not get a dangling object.
    QObject::connect(watch, &KeyPathObserver::changed, observer, [observed, keyPath, callback] {
      if (observed) callback(observed, keyPath);
    });
  }
}

void removeObserver(QObject* receiver, QObject* observer, const QStringList& keyPaths) {
  if (!observer) return;
  for (const QString& keyPath : keyPaths) {
    for (QObject* child : observer->children()) {
      auto* watch = qobject_cast<KeyPathObserver*>(child);
      if (watch && watch->observedObject() == receiver && watch->keyPath() == keyPath) {
        // Deleting a child changes the very list being iterated, so the loop must end here.
        // Stopping also leaves a second, identical watch in place for another call.
        delete watch;
        break;
      }
    }
  }
}

void registerObservedObjectsAndKeyPaths(QObject* observer, const LWObservationList& list, LWKeyPathCallback callback) {
  for (const LWObservedKeyPaths& entry : list)
    if (entry.object && !entry.keyPaths.isEmpty()) addObserver(entry.object, observer, entry.keyPaths, callback);
}

void unregisterObservedObjectsAndKeyPaths(QObject* observer, const LWObservationList& list) {
  for (const LWObservedKeyPaths& entry : list)
    if (entry.object && !entry.keyPaths.isEmpty()) removeObserver(entry.object, observer, entry.keyPaths);
}

// dynamic_cast crosses from QObject to the unrelated interface, which works when the observer's
// class inherits both. A null observer yields a null provider and nothing happens.
void registerObservedObjectsAndKeyPaths(QObject* observer, LWKeyPathCallback callback) {
  if (const auto* provider = dynamic_cast<const LWObservationListProvider*>(observer))
    registerObservedObjectsAndKeyPaths(observer, provider->objectsAndKeyPathsToObserve(), std::move(callback));
}

// The provider is asked for its list again, so it must still return the entries used at
// registration for their watches to be found.
void unregisterObservedObjectsAndKeyPaths(QObject* observer) {
  if (const auto* provider = dynamic_cast<const LWObservationListProvider*>(observer))
    unregisterObservedObjectsAndKeyPaths(observer, provider->objectsAndKeyPathsToObserve());
}

void registerObservedUserDefaults(QObject* observer, const QStringList& keys, std::function<void(const QString&)> callback,
                                  UserDefaults& defaults) {
  if (!observer || !callback) return;
  // The observer owns the watch as its parent. Registering a key twice makes two watches, so
  // callback runs twice per change.
  for (const QString& key : keys) new DefaultsWatch(observer, defaults, key, callback);
}

void unregisterObservedUserDefaults(QObject* observer, const QStringList& keys, UserDefaults& defaults) {
  if (!observer) return;
  for (const QString& key : keys) {
    for (QObject* child : observer->children()) {
      auto* watch = dynamic_cast<DefaultsWatch*>(child);
      // Both the store and the key must match, so pass the same defaults as at registration. One
      // watch per listed key is removed.
      if (watch && watch->watches(defaults, key)) {
        delete watch;
        break;
      }
    }
  }
}
