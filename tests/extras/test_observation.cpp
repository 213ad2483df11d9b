// Key-path and user-defaults observation helpers, main-thread posting through the extras,
// invocation builders and introspection.
#include "Invocation+LWExtras.h"
#include "LWDiagnostics.h"
#include "NotificationCenter+LWExtras.h"
#include "Object+LWExtras.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Exercises observer registration and removal, delivery of notifications on the main thread,
// invocations by method name, and introspection. Settings is the observed object or the invocation
// target in nearly every test: its setters store the value first and then emit the notify signal,
// so a handler that reads the property sees the new value. Handlers append to a local list or
// counter captured by reference, and the tests compare it before and after unregistering. Anything
// a handler captures must therefore outlive the registration.
class Settings : public QObject {
  Q_OBJECT
  Q_PROPERTY(double gamma READ gamma WRITE setGamma NOTIFY gammaChanged)
  Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
 public:
  double gamma() const { return gamma_; }
  // No equality test guards the signal, so setting the same value again still counts as a change
  // for observers.
  void setGamma(double g) {
    gamma_ = g;
    emit gammaChanged();
  }
  int mode() const { return mode_; }
  void setMode(int m) {
    mode_ = m;
    emit modeChanged();
  }
  // Invokable so that the meta-object can find it by name; one call emits both signals, gamma's
  // first.
  Q_INVOKABLE void apply(double g, int m) {
    setGamma(g);
    setMode(m);
  }
  Q_INVOKABLE void reset() { apply(0, 0); }

 signals:
  void gammaChanged();
  void modeChanged();

 private:
  double gamma_ = 1.0;
  int mode_ = 0;
};

TEST(Observation, KeyPathsRegisteredAndRemoved) {
  Settings settings;
  QObject observer;
  QStringList seen;
  auto record = [&](QObject*, const QString& keyPath) { seen << keyPath; };
  // Only the first entry can produce notifications: the second has no object and the third names
  // no key path. Both must be skipped without harm on registration and again on removal.
  const LWObservationList list{{&settings, {"gamma", "mode"}}, {nullptr, {"gamma"}}, {&settings, {}}};
  registerObservedObjectsAndKeyPaths(&observer, list, record);
  settings.setGamma(2.2);
  settings.setMode(3);
  EXPECT_EQ(seen, (QStringList{"gamma", "mode"}));
  unregisterObservedObjectsAndKeyPaths(&observer, list);
  settings.setGamma(1.8);
  EXPECT_EQ(seen.size(), 2);
}

// An observer that names what it watches.
class WatchingGamma : public QObject, public LWObservationListProvider {
 public:
  explicit WatchingGamma(Settings* s) : settings_(s) {}
  LWObservationList objectsAndKeyPathsToObserve() const override { return {{settings_, {"gamma"}}}; }

 private:
  Settings* settings_;
};

TEST(Observation, TheObserversOwnListIsUsedWhenItProvidesOne) {
  Settings settings;
  WatchingGamma observer(&settings);
  QObject plain;
  QStringList seen;
  auto record = [&](QObject*, const QString& keyPath) { seen << keyPath; };
  registerObservedObjectsAndKeyPaths(&observer, record);
  registerObservedObjectsAndKeyPaths(&plain, record);  // provides no list: watches nothing
  settings.setGamma(2.2);
  // The observer's list names gamma alone, so this change must leave no trace in the list.
  settings.setMode(3);
  EXPECT_EQ(seen, QStringList{"gamma"});
  unregisterObservedObjectsAndKeyPaths(&observer);
  settings.setGamma(1.8);
  EXPECT_EQ(seen, QStringList{"gamma"});
}

TEST(Observation, UserDefaultsByKey) {
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath("d.ini"));
  QObject observer;
  QStringList seen;
  registerObservedUserDefaults(&observer, {"zoom"}, [&](const QString& key) { seen << key; }, defaults);
  defaults.setDouble(2.0, "zoom");
  // Same value, other key: the filter goes by key, so only the write to zoom is recorded.
  defaults.setDouble(2.0, "other");
  unregisterObservedUserDefaults(&observer, {"zoom"}, defaults);
  defaults.setDouble(3.0, "zoom");
  EXPECT_EQ(seen, QStringList{"zoom"});
}

TEST(Observation, MainThreadPostingReachesTheGivenCentre) {
  LWNotificationCenter center;
  QObject observer;
  // A plain int is enough because both deliveries are expected on this thread, even when the post
  // comes from the worker.
  int calls = 0;
  center.addObserver(&observer, "N_SliderMouseMoved", nullptr, [&](const LWNotification& n) {
    EXPECT_EQ(n.userInfo.value("value").toDouble(), 0.75);
    ++calls;
  });
  postNotificationOnMainThreadWithName(center, "N_SliderMouseMoved", nullptr, {{"value", 0.75}});
  EXPECT_EQ(calls, 1);  // on the main thread: at once
  std::thread worker(
      [&] { postNotificationOnMainThreadWithName(center, "N_SliderMouseMoved", nullptr, {{"value", 0.75}}, true); });
  // The worker's post is delivered through this thread's event loop, so events must be pumped
  // before the join. Polling ends after 20000 ms if the second call does not arrive.
  QElapsedTimer timer;
  timer.start();
  while (calls < 2 && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(calls, 2);
}

TEST(Observation, Invocations) {
  Settings settings;
  // Three arguments for two parameters: the invalid QVariant takes no slot, so 2.2 goes to the
  // double and 4 to the int.
  const LWInvocation apply = invocationWithTarget(&settings, "apply", {2.2, QVariant(), 4});
  ASSERT_TRUE(apply);
  EXPECT_TRUE(apply());
  EXPECT_EQ(settings.gamma(), 2.2);
  EXPECT_EQ(settings.mode(), 4);
  EXPECT_FALSE(invocationWithTarget(&settings, "apply", {2.2}));  // one argument for two parameters
  EXPECT_FALSE(invocationWithTarget(&settings, "noSuchMethod"));
  const LWUnboundInvocation reset = invocationWithClass(Settings::staticMetaObject, "reset");
  ASSERT_TRUE(reset);
  QObject stranger;
  // The unbound form gets its target at call time and must refuse an object that is not a
  // Settings.
  EXPECT_FALSE(reset(&stranger, {}));
  EXPECT_TRUE(reset(&settings, {}));
  EXPECT_EQ(settings.gamma(), 0.0);
  // The target is destroyed when the lambda returns, so the invocation outlives it and has to
  // report failure instead of calling into a dead object.
  const LWInvocation expires = [] {
    Settings temporary;
    return invocationWithTarget(&temporary, "reset");
  }();
  EXPECT_FALSE(expires());
}

TEST(Observation, Introspection) {
  Settings settings;
  const QVariantMap info = classIntrospection(&settings);
  EXPECT_EQ(info.value("properties").toStringList(), (QStringList{"gamma", "mode"}));
  EXPECT_TRUE(info.value("methods").toStringList().contains("apply"));
  EXPECT_FALSE(info.value("methods").toStringList().contains("deleteLater"));  // a base class's
  // The second text is matched at the end of the name: gamma starts with "gam", mode ends with
  // "de", and either match is enough.
  EXPECT_EQ(propertiesWithPrefix(&settings, "gam", "de"), (QSet<QString>{"gamma", "mode"}));
  // Two empty texts select nothing, not everything.
  EXPECT_EQ(propertiesWithPrefix(&settings, "", ""), QSet<QString>{});
  LWNotificationCenter declaresNone;
  EXPECT_FALSE(propertiesWithPrefix(&declaresNone, "object", ""));
}

}  // namespace

#include "test_observation.moc"
