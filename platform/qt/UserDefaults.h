// The user's settings over QSettings, with registered defaults kept in memory and a changed(key)
// signal that every window can observe.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class QSettings;

// Contract:
// - A key's value is the stored one when present, else the registered default, else none.
//   Registered defaults are never written to disk.
// - Typed getters convert what is there and give 0, false or empty when it does not convert;
//   doubleForKey() and floatForKey() never give a non-finite number (they fall back to the
//   registered default, then 0).
// - A map or list is stored as one value, so a dictionary default keeps its keys together.
// - changed(key) is emitted whenever the value a getter would give for key changes: by a setter,
//   by removeObject() or by registerDefaults() of a key with nothing stored. Main thread only.
class UserDefaults : public QObject {
  Q_OBJECT
 public:
  // Over the application's own settings (organisation and application names of the application).
  UserDefaults(QObject* parent = nullptr);
  // Over an INI file at path (tests, other tools).
  explicit UserDefaults(const QString& iniPath, QObject* parent = nullptr);
  ~UserDefaults() override;

  // The application's shared defaults, created on first use on the main thread.
  static UserDefaults& standardUserDefaults();

  void registerDefaults(const QVariantMap& defaults);
  QVariantMap registeredDefaults() const { return registered_; }

  QVariant objectForKey(const QString& key) const;
  bool boolForKey(const QString& key) const;
  qint64 integerForKey(const QString& key) const;
  double doubleForKey(const QString& key) const;
  float floatForKey(const QString& key) const;
  QString stringForKey(const QString& key) const;
  QVariantList arrayForKey(const QString& key) const;
  QStringList stringArrayForKey(const QString& key) const;
  QVariantMap dictionaryForKey(const QString& key) const;
  QByteArray dataForKey(const QString& key) const;

  // An invalid value removes the key.
  void setObject(const QVariant& value, const QString& key);
  void setBool(bool value, const QString& key) { setObject(value, key); }
  void setInteger(qint64 value, const QString& key) { setObject(value, key); }
  // Non-finite numbers are refused (nothing changes).
  void setDouble(double value, const QString& key);
  void removeObject(const QString& key);

  void synchronize();

 signals:
  void changed(const QString& key);

 private:
  std::unique_ptr<QSettings> settings_;
  QVariantMap registered_;
};
