// Dotted key paths over Q_PROPERTY ("self", "self.hueSlider.middleValue"): reading, writing and
// watching them. Every segment but the last must name a property holding a QObject pointer.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// The object that holds a key path's last property, and that property. "self" as the last
// segment names the owner itself (property invalid). ok is false when a segment does not resolve.
struct KeyPathTarget {
  QObject* owner = nullptr;
  QMetaProperty property;
  bool ok = false;
};

KeyPathTarget resolveKeyPath(QObject* object, const QString& keyPath);

// The value at the key path; an invalid QVariant when any segment does not resolve.
QVariant valueForKeyPath(QObject* object, const QString& keyPath);

// Writes through the property's WRITE accessor (never creates a dynamic property).
// False when the path does not resolve, the property is read-only or the value does not convert.
bool setValueForKeyPath(QObject* object, const QString& keyPath, const QVariant& value);

// Emits changed() whenever a NOTIFY signal of any property along the key path fires, and
// re-follows the path then, so replacing an intermediate object is seen too. A connection whose
// object is still on the path is kept, so the observer keeps its place among a signal's slots.
// Properties without a NOTIFY signal cannot be watched. Lives on the thread of its parent; main
// thread in practice.
class KeyPathObserver : public QObject {
  Q_OBJECT
 public:
  KeyPathObserver(QObject* observed, const QString& keyPath, QObject* parent = nullptr);

  QObject* observedObject() const { return observed_; }
  const QString& keyPath() const { return keyPath_; }

 signals:
  void changed();

 private slots:
  void onNotify();

 private:
  void follow();

  // One per watched segment, in path order.
  struct Watch {
    QPointer<QObject> object;
    int signalIndex = -1;
    QMetaObject::Connection connection;
  };

  QPointer<QObject> observed_;
  QString keyPath_;
  QList<Watch> watches_;
};
