// A dump of the chain an event climbs when a widget does not take it: the object's parents,
// nearest first, one log line each.
#include "Responder+LWExtras.h"

#include <QDebug>
#include <QObject>

void debugResponderChain(const QObject* responder) {
  for (const QObject* next = responder ? responder->parent() : nullptr; next; next = next->parent())
    qInfo().noquote() << next->metaObject()->className() << next->objectName();
}
