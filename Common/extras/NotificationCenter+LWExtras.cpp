// Main-thread posting over the notification centre's own hand-over.
// The post goes to the centre it was made on, on every thread.
#include "NotificationCenter+LWExtras.h"

void postNotificationOnMainThread(LWNotificationCenter& center, const LWNotification& notification, bool waitUntilDone) {
  center.postOnMainThread(notification, waitUntilDone);
}

void postNotificationOnMainThreadWithName(LWNotificationCenter& center, const QString& name, QObject* object,
                                          const QVariantMap& userInfo, bool waitUntilDone) {
  center.postOnMainThread(LWNotification{name, object, userInfo}, waitUntilDone);
}
