// Logging helpers and QMetaObject introspection for debugging sessions.
// The log lines go through qInfo, so they reach standard error with the rest.
#include "LWDiagnostics.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStringList>
#include <cstdio>

void LWLogNotification(const LWNotification* notification) {
  if (!notification) {
    qInfo("LWLogNotification(nil)");
    return;
  }
  QString object;
  if (notification->object)
    QDebug(&object) << notification->object.data();
  else
    object = QStringLiteral("(null)");
  QString userInfo;
  // The temporary QDebug writes into the string and ends with the statement, so the text is
  // complete before it is logged.
  QDebug(&userInfo) << notification->userInfo;
  qInfo("Notification:");
  // Without noquote, QDebug would put strings in quotes and escape their special characters.
  qInfo().noquote() << "name =" << notification->name;
  qInfo().noquote() << "object =" << object;
  qInfo().noquote() << "userInfo =" << userInfo;
}

void logPointer(const QObject* object) {
  std::fprintf(stderr, "<%s %p>\n", object ? object->metaObject()->className() : "nil",
               static_cast<const void*>(object));
}

QVariantMap classIntrospection(const QObject* object) {
  QStringList properties, methods;
  if (object) {
    const QMetaObject* meta = object->metaObject();
    // The offset is the index of the first property the class itself declares; those of its bases
    // lie below it.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
      properties << QString::fromLatin1(meta->property(i).name());
    // Signals and slots are listed too, and overloads repeat a name because the signature is left
    // out.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
      methods << QString::fromLatin1(meta->method(i).name());
  }
  return {{QStringLiteral("properties"), properties}, {QStringLiteral("methods"), methods}};
}

std::optional<QSet<QString>> propertiesWithPrefix(const QObject* object, const QString& prefix, const QString& suffix) {
  if (!object) return std::nullopt;
  const QMetaObject* meta = object->metaObject();
  // A class without properties of its own gives nullopt, while one whose properties all fail to
  // match gives an empty set.
  if (meta->propertyOffset() == meta->propertyCount()) return std::nullopt;
  QSet<QString> names;
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QString name = QString::fromLatin1(meta->property(i).name());
    // Either match is enough: prefix "is" with suffix "Color" takes both isOpen and textColor. The
    // emptiness checks matter because every string starts and ends with the empty one.
    if ((!prefix.isEmpty() && name.startsWith(prefix)) || (!suffix.isEmpty() && name.endsWith(suffix))) names.insert(name);
  }
  return names;
}
