// Invocations over QMetaMethod::invoke, converting each QVariant argument to the parameter's
// type first; at most ten parameters, as QMetaMethod allows.
#include "Invocation+LWExtras.h"

#include <QDebug>
#include <QMetaMethod>
#include <QPointer>
#include <array>

namespace {

// The most derived method of that name, preferring one with parameterCount parameters (-1: any).
QMetaMethod findMethod(const QMetaObject& meta, const char* name, int parameterCount = -1) {
  QMetaMethod any;
  // Inherited methods hold the lower indexes, so counting down meets a class's own methods before
  // those of its bases.
  for (int i = meta.methodCount() - 1; i >= 0; --i) {
    const QMetaMethod m = meta.method(i);
    if (m.name() != name) continue;
    if (parameterCount < 0 || m.parameterCount() == parameterCount) return m;
    // Remembers a method of the right name but the wrong parameter count, so the caller can tell a
    // wrong number of arguments from an unknown name.
    if (!any.isValid()) any = m;
  }
  return any;
}

bool call(QObject* target, const QMetaMethod& method, const QVariantList& arguments) {
  if (!target || !method.isValid() || method.parameterCount() > 10) return false;
  // The generic arguments only point into these values, so both arrays must live until invoke
  // returns; slots past the parameter count stay empty and end the argument list.
  std::array<QVariant, 10> values;
  std::array<QGenericArgument, 10> args;
  for (int i = 0; i < method.parameterCount(); ++i) {
    const QMetaType type = method.parameterMetaType(i);
    // Parameters without an argument get a default value of their type, and surplus arguments are
    // ignored.
    values[i] = i < arguments.size() ? arguments[i] : QVariant(type);
    // Conversion happens in place before the data pointer is taken; a failure returns before the
    // method has run.
    if (values[i].metaType() != type && !values[i].convert(type)) return false;
    args[i] = QGenericArgument(type.name(), values[i].constData());
  }
  return method.invoke(target, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                       args[7], args[8], args[9]);
}

}  // namespace

LWInvocation invocationWithTarget(QObject* target, const char* method) {
  if (!target || !method) return {};
  const QMetaMethod m = findMethod(*target->metaObject(), method);
  if (!m.isValid()) return {};
  // The QPointer becomes null when the target is destroyed, and call then returns false.
  QPointer<QObject> weak(target);
  return [weak, m] { return call(weak, m, {}); };
}

LWInvocation invocationWithTarget(QObject* target, const char* method, const QVariantList& arguments) {
  if (!target || !method) return {};
  QVariantList given;
  // Dropping invalid entries shifts the later ones: {1, invalid, 2} calls a two-parameter method
  // with 1 and 2.
  for (const QVariant& a : arguments)
    if (a.isValid()) given << a;
  const QMetaMethod m = findMethod(*target->metaObject(), method, int(given.size()));
  if (!m.isValid()) return {};
  if (m.parameterCount() != given.size()) {
    qCritical("you should have same number of arguments as methodsselector");
    return {};
  }
  QPointer<QObject> weak(target);
  return [weak, m, given] { return call(weak, m, given); };
}

LWUnboundInvocation invocationWithClass(const QMetaObject& metaObject, const char* method) {
  if (!method) return {};
  const QMetaMethod m = findMethod(metaObject, method);
  if (!m.isValid()) return {};
  // Only the address is kept, so the meta-object must outlive the returned function.
  const QMetaObject* meta = &metaObject;
  return [meta, m](QObject* target, const QVariantList& arguments) {
    return target && target->metaObject()->inherits(meta) && call(target, m, arguments);
  };
}
