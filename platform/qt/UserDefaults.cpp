// Settings storage over QSettings and the registered defaults in memory.
// Values read back from an INI file may come as text; the typed getters convert them.
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QSettings>
#include <cmath>
#include <limits>

// Looks values up in two layers: what QSettings has stored, then the defaults in registered_.
// objectForKey() makes that choice and the typed getters convert its result, with a fallback when
// it does not convert. Setting and removing compare objectForKey() before and after, and emit
// changed() only when the effective value differs. The defaults stay in memory, so they have to be
// registered again in each run.
UserDefaults::UserDefaults(QObject* parent) : QObject(parent), settings_(std::make_unique<QSettings>()) {}

UserDefaults::UserDefaults(const QString& iniPath, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standardUserDefaults() {
  static UserDefaults* instance = [] {
    auto* defaults = new UserDefaults;  // lives as long as the process
    // The instance is not destroyed, so QSettings never gets to write on destruction; pending
    // changes are written when the application quits.
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, defaults, &UserDefaults::synchronize);
    return defaults;
  }();
  return *instance;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  QStringList affected;
  for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
    if (!settings_->contains(it.key()) && registered_.value(it.key()) != it.value()) affected << it.key();
    registered_.insert(it.key(), it.value());
  }
  // Emitted after the loop, so a listener that reads other keys already sees all the new defaults.
  for (const QString& key : std::as_const(affected)) emit changed(key);
}

QVariant UserDefaults::objectForKey(const QString& key) const {
  if (settings_->contains(key)) return settings_->value(key);
  return registered_.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  // QVariant would turn text such as "no" into true. Here " YES " and "2" are true, while "no"
  // parses as 0 and is false.
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("yes") || s.toLongLong() != 0;
  }
  return v.toBool();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  bool ok = false;
  const qint64 i = v.toLongLong(&ok);
  if (ok) return i;
  // Text such as "2.7" fails as an integer, is read as a double and is cut to 2.
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return 0;
  // Casting a double outside qint64's range is undefined, so values are clamped from just inside
  // the limits, about 9.22e18; "1e19" gives the maximum.
  if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

double UserDefaults::doubleForKey(const QString& key) const {
  // A stored value that is not a finite number, such as "abc", falls back to the registered
  // default, and 0 is returned only when that fails too.
  for (const QVariant& v : {objectForKey(key), registered_.value(key)}) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
  }
  return 0.0;
}

float UserDefaults::floatForKey(const QString& key) const {
  const double d = doubleForKey(key);
  // Clamped because converting a double beyond float's range is undefined: 1e39 becomes the
  // largest float, -1e39 its negative.
  if (std::fabs(d) > std::numeric_limits<float>::max()) return d > 0 ? std::numeric_limits<float>::max()
                                                                      : -std::numeric_limits<float>::max();
  return static_cast<float>(d);
}

QString UserDefaults::stringForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.canConvert<QString>() ? v.toString() : QString();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.canConvert<QVariantList>() ? v.toList() : QVariantList();
}

QStringList UserDefaults::stringArrayForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.canConvert<QStringList>() ? v.toStringList() : QStringList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
  const QVariant v = objectForKey(key);
  return v.canConvert<QVariantMap>() ? v.toMap() : QVariantMap();
}

QByteArray UserDefaults::dataForKey(const QString& key) const { return objectForKey(key).toByteArray(); }

void UserDefaults::setObject(const QVariant& value, const QString& key) {
  if (!value.isValid()) {
    removeObject(key);
    return;
  }
  const QVariant before = objectForKey(key);
  // A value equal to the default is stored all the same, so it stays when another default is
  // registered later, though no signal is emitted now.
  settings_->setValue(key, value);
  if (objectForKey(key) != before) emit changed(key);
}

void UserDefaults::setDouble(double value, const QString& key) {
  // NaN and infinities are ignored, and the value stored before stays.
  if (std::isfinite(value)) setObject(value, key);
}

void UserDefaults::removeObject(const QString& key) {
  if (!settings_->contains(key)) return;
  const QVariant before = objectForKey(key);
  settings_->remove(key);
  // Removing a stored value that equals the default changes nothing a reader sees, so there is no
  // signal.
  if (objectForKey(key) != before) emit changed(key);
}

// QSettings also picks up changes made by other processes here; changed() is not emitted for them.
void UserDefaults::synchronize() { settings_->sync(); }
