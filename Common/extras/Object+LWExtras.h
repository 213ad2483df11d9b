// Object extras: the emptiness test's negation, key-path observation helpers and the
// user-defaults observation; the binding write-back propagateValue() comes with the binding layer.
#pragma once

#include "Bindings.h"  // propagateValue(control, value, binding)
#include "UserDefaults.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The negation of LWIsEmpty for every value (nil included).
bool isNotEmpty(const QVariant& object);

using LWKeyPathCallback = std::function<void(QObject* observed, const QString& keyPath)>;

// Makes observer watch each key path of receiver, in order; callback runs after each change.
// The watches belong to observer and end with it. Each removeObserver() call removes one watch per key path.
void addObserver(QObject* receiver, QObject* observer, const QStringList& keyPaths, LWKeyPathCallback callback);
void removeObserver(QObject* receiver, QObject* observer, const QStringList& keyPaths);

// The observation list: each entry is an observed object and the key paths to watch on it.
struct LWObservedKeyPaths {
  QPointer<QObject> object;
  QStringList keyPaths;
};
using LWObservationList = std::vector<LWObservedKeyPaths>;

// Entries without an object or without key paths are skipped.
void registerObservedObjectsAndKeyPaths(QObject* observer, const LWObservationList& list, LWKeyPathCallback callback);
void unregisterObservedObjectsAndKeyPaths(QObject* observer, const LWObservationList& list);

// An observer that names what it watches: the forms without a list read it from here.
class LWObservationListProvider {
 public:
  virtual ~LWObservationListProvider() = default;
  virtual LWObservationList objectsAndKeyPathsToObserve() const { return {}; }
};
// The observer's own list when it is an LWObservationListProvider; nothing otherwise.
void registerObservedObjectsAndKeyPaths(QObject* observer, LWKeyPathCallback callback);
void unregisterObservedObjectsAndKeyPaths(QObject* observer);

// callback(key) runs when one of the keys changes in defaults; the watch belongs to observer.
void registerObservedUserDefaults(QObject* observer, const QStringList& keys, std::function<void(const QString&)> callback,
                                  UserDefaults& defaults = UserDefaults::standardUserDefaults());
void unregisterObservedUserDefaults(QObject* observer, const QStringList& keys,
                                    UserDefaults& defaults = UserDefaults::standardUserDefaults());
