// Base class and process-wide name registry of value transformers, which bindings use to show
// a model value in another form in a control and, where allowed, to convert the control's value back.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

// Raised by a transformer handed a value it cannot read (a programming error in the binding).
// The binding layer catches it, logs what() and skips the write; it never crosses the event loop.
class ValueTransformerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Transformers are stateless and immutable once registered, so shared instances may be used
// from any thread. An invalid QVariant plays nil.
class ValueTransformer {
 public:
  virtual ~ValueTransformer() = default;

  // The QMetaType id of the values transformedValue() produces.
  virtual int transformedValueType() const = 0;
  virtual bool allowsReverseTransformation() const { return false; }
  virtual QVariant transformedValue(const QVariant& value) const = 0;
  // Only called when allowsReverseTransformation(); the base returns the value unchanged.
  virtual QVariant reverseTransformedValue(const QVariant& value) const { return value; }

  // The registry (thread-safe). Registering under a taken name replaces the old transformer;
  // a null transformer removes the name.
  static void setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString& name);
  static std::shared_ptr<const ValueTransformer> valueTransformerForName(const QString& name);
};
