// A dump of the chain an event climbs when a widget does not take it: the object's parents,
// nearest first, one log line each.
#pragma once

class QObject;

void debugResponderChain(const QObject* responder);
