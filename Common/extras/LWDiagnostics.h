// Diagnostics: logging notifications and object pointers, and introspection of a QObject's
// own properties and methods through its QMetaObject.
#pragma once

#include "LWNotificationCenter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

// Logs "Notification:", "name = ...", "object = ...", "userInfo = ..." as four lines, or
// "LWLogNotification(nil)" for a null notification.
void LWLogNotification(const LWNotification* notification);

// Writes "<ClassName 0x...>" to standard error.
void logPointer(const QObject* object);

// {"properties": names, "methods": names} declared by the object's own class (not its bases),
// in declaration order. C++ keeps no record of data members, so there is no "ivars" entry.
QVariantMap classIntrospection(const QObject* object);

// The own class's property names beginning with prefix (when not empty) together with those
// ending with suffix (when not empty); nullopt when the class declares no properties.
std::optional<QSet<QString>> propertiesWithPrefix(const QObject* object, const QString& prefix, const QString& suffix);
