// Invocation builders: a call of a QObject's slot or Q_INVOKABLE method packed as a
// std::function, for timers and deferred calls. Methods are named without their signature.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QVariantList>
#include <functional>

// Calls are made directly on the calling thread and return false when the target is gone or
// an argument does not convert to the parameter's type.
using LWInvocation = std::function<bool()>;
using LWUnboundInvocation = std::function<bool(QObject* target, const QVariantList& arguments)>;

// The target's method of that name (the most derived one), called with default-constructed
// arguments; empty when there is none.
LWInvocation invocationWithTarget(QObject* target, const char* method);
// The same with arguments: nil (invalid) entries are skipped, and the rest must match the
// method's parameter count, or the programming error is logged ("you should have same number
// of arguments as methodsselector") and the result is empty.
LWInvocation invocationWithTarget(QObject* target, const char* method, const QVariantList& arguments);
// A method of the class, called later on any target of that class; empty when the class has none.
LWUnboundInvocation invocationWithClass(const QMetaObject& metaObject, const char* method);
