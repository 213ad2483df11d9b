// The binding layer: a control's property kept in step with a model's key path, and the
// write-back through which a control pushes a changed value into its bound model.
#pragma once

#include "ValueTransformer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// Contract (every slider and the view controller rely on it):
// - bind() follows the dotted key path on the observed object through NOTIFY signals and writes
//   the model's value, forward-transformed, into the control's property named like the binding,
//   at once and on every change. A push is skipped when the control already holds the value.
// - propagateValue() writes a control's new value, reverse-transformed, into the model; it is a
//   silent no-op for an unbound binding and skips the write when the model already holds the value.
// - Echo guard: a push never recurses. While the layer pushes into a control, the control's own
//   write-back of that binding (its "echo") reaches the model only when it differs (a canonicalised
//   value, written once), is not fed back into the control, and registers no undo step anywhere.
//   While a control writes back, the model's notification is not fed into that control; should the
//   model have stored another value than the one written, the control is told once, on the next turn.
// - Transformer failures never escape: the reason is logged and the write skipped. A transformer
//   that cannot reverse makes the write-back log a warning and skip the write. A nil (invalid)
//   value is never written into a property that cannot hold nil.
// - A binding is a child of its control: destroying the control unbinds it. A control whose
//   destructor may still see model changes calls unbindAll(this) first. Main thread only.

struct BindingOptions {
  // Used when set; otherwise the transformer registered under valueTransformerName, if any.
  std::shared_ptr<const ValueTransformer> valueTransformer;
  QString valueTransformerName;
};

struct BindingInfo {
  QPointer<QObject> observedObject;  // null once the model is gone
  QString observedKeyPath;
  BindingOptions options;
};

// Replaces any earlier binding of that name. False (with a warning) when an argument is missing
// or the control has no writable property named like the binding.
bool bind(QObject* control, const QString& binding, QObject* observed, const QString& keyPath,
          const BindingOptions& options = {});
void unbind(QObject* control, const QString& binding);
void unbindAll(QObject* control);
std::optional<BindingInfo> infoForBinding(const QObject* control, const QString& binding);

// Writes value through the control's binding to the observed object's key path.
void propagateValue(QObject* control, const QVariant& value, const QString& binding);
