// Dotted key-path reading, writing and watching over QMetaProperty.
// A path is followed afresh on every access, so it always reflects the current object graph.
#include "KeyPath.h"

#include <QStringList>

namespace {

// Walks dotted paths one property at a time from a root object. resolveKeyPath() finds the last
// property and its owner; valueForKeyPath() and setValueForKeyPath() use that result at once and
// keep no pointer between calls. KeyPathObserver makes a similar walk in follow() to collect
// notify signals, and each one that fires leads through onNotify() to a new walk and then
// changed().
const QLatin1String kSelf("self");

QMetaProperty propertyNamed(const QObject* object, const QString& name) {
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(name.toUtf8().constData());
  return index < 0 ? QMetaProperty() : meta->property(index);
}

QObject* objectIn(const QVariant& value) {
  // Without this flag the variant's storage holds no QObject pointer, and the cast below would
  // misread it.
  if (!(value.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
  return *static_cast<QObject* const*>(value.constData());
}

}  // namespace

KeyPathTarget resolveKeyPath(QObject* object, const QString& keyPath) {
  KeyPathTarget target;
  if (!object || keyPath.isEmpty()) return target;
  const QStringList segments = keyPath.split(QLatin1Char('.'));
  QObject* current = object;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const QString& segment = segments[i];
    const bool last = i + 1 == segments.size();
    // "self" leaves current where it is, so "self.hueSlider.middleValue" resolves like
    // "hueSlider.middleValue". As the last segment it sets owner and ok but leaves property
    // invalid, which both accessors test for.
    if (segment == kSelf) {
      if (last) {
        target.owner = current;
        target.ok = true;
      }
      continue;
    }
    const QMetaProperty property = propertyNamed(current, segment);
    if (!property.isValid()) return target;
    if (last) {
      target.owner = current;
      target.property = property;
      target.ok = true;
      return target;
    }
    current = objectIn(property.read(current));
    if (!current) return target;
  }
  return target;
}

QVariant valueForKeyPath(QObject* object, const QString& keyPath) {
  const KeyPathTarget target = resolveKeyPath(object, keyPath);
  if (!target.ok) return {};
  if (!target.property.isValid()) return QVariant::fromValue(target.owner);
  return target.property.read(target.owner);
}

bool setValueForKeyPath(QObject* object, const QString& keyPath, const QVariant& value) {
  const KeyPathTarget target = resolveKeyPath(object, keyPath);
  if (!target.ok || !target.property.isValid() || !target.property.isWritable()) return false;
  QVariant converted = value;
  const QMetaType type = target.property.metaType();
  // A property of type QVariant takes the value as it is. For other types convert() works in
  // place, hence the copy, and a failed conversion returns before the property is touched.
  if (type.id() != QMetaType::QVariant && converted.metaType() != type && !converted.convert(type))
    return false;
  return target.property.write(target.owner, converted);
}

KeyPathObserver::KeyPathObserver(QObject* observed, const QString& keyPath, QObject* parent)
    : QObject(parent), observed_(observed), keyPath_(keyPath) {
  follow();
}

void KeyPathObserver::onNotify() {
  // Reconnecting comes before the signal, so slots of changed() run when the new objects on the
  // path are already watched.
  follow();
  emit changed();
}

void KeyPathObserver::follow() {
  static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("onNotify()"));
  // The objects and notify signals along the path as it is now.
  QList<Watch> now;
  const QStringList segments = keyPath_.split(QLatin1Char('.'));
  QObject* current = observed_;
  for (qsizetype i = 0; i < segments.size() && current; ++i) {
    if (segments[i] == kSelf) continue;
    const QMetaProperty property = propertyNamed(current, segments[i]);
    if (!property.isValid()) break;
    // A property without a notify signal gets no watch, but the walk goes on and later segments
    // are still watched.
    if (property.hasNotifySignal()) now.append({current, property.notifySignalIndex(), {}});
    if (i + 1 < segments.size()) current = objectIn(property.read(current));
  }
  // Keep the leading watches that still match; a reconnection would move this observer behind
  // slots connected after it.
  qsizetype kept = 0;
  // For "a.b.c", replacing the object held by b leaves the watches for a and b matching, so kept
  // is 2 and only the watch for c is renewed. A watch whose object has been destroyed reads null
  // and ends the match.
  while (kept < now.size() && kept < watches_.size() && watches_[kept].object &&
         watches_[kept].object == now[kept].object && watches_[kept].signalIndex == now[kept].signalIndex)
    ++kept;
  for (qsizetype i = kept; i < watches_.size(); ++i) disconnect(watches_[i].connection);
  watches_.resize(kept);
  for (qsizetype i = kept; i < now.size(); ++i) {
    Watch w = now[i];
    w.connection = connect(w.object.data(), w.object->metaObject()->method(w.signalIndex), this, slot);
    watches_.append(w);
  }
}
