// Posting notifications on the main thread from any thread: at once when already there,
// otherwise through the event loop to the same centre, waiting only when asked.
#pragma once

#include "LWNotificationCenter.h"

void postNotificationOnMainThread(LWNotificationCenter& center, const LWNotification& notification,
                                  bool waitUntilDone = false);
void postNotificationOnMainThreadWithName(LWNotificationCenter& center, const QString& name, QObject* object,
                                          const QVariantMap& userInfo = {}, bool waitUntilDone = false);
