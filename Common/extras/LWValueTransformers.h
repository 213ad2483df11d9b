// The thirteen standard value transformers, which bindings name in their options, and the one
// call that registers each under its class name at start-up.
#pragma once

#include "ValueTransformer.h"

// Registers one shared instance of each class below under its class name (for example
// "LWNormalizedFloatToDegreesTransformer"). Call once from main(); later calls change nothing.
void registerStandardValueTransformers();

// Numeric reads follow LWVariantValues.h: numbers and strings answer them. A value that does not
// answer the read a class needs raises ValueTransformerError with the reason text, for example
// "Value QVariantList does not respond to floatValue"; the binding layer catches it.

// Path (a leading ~ expanded) to its 16 x 16 file icon, or the "notfound" image when nothing is there.
class LWPathToIconValueTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

// "43%" from 0.425: floor(value * 100 + 0.5), the product in single precision. NaN gives "0%";
// values beyond the int range saturate.
class LWFloatToPercentValueTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

class LWFloatGreaterThanZeroTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

class LWIntegerNotZeroTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

class LWIntegerIsTwoTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

// Count, else length, else integer value, not zero; nil is false.
class LWAnythingToBoolTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

class LWAnythingToBoolNegatedTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

// "YES" or "NO"; nil gives "--".
class LWBoolToStringTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

// A font family's display name; nil when no installed family has that name.
class LWFontNameToDisplayNameTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

// Radians to degrees and back; nil gives 0 both ways.
class LWRadiansToDegreesTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  bool allowsReverseTransformation() const override { return true; }
  QVariant transformedValue(const QVariant& value) const override;
  QVariant reverseTransformedValue(const QVariant& value) const override;
};

// Fractions of a turn to degrees and back; nil stays nil.
class LWNormalizedFloatToDegreesTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  bool allowsReverseTransformation() const override { return true; }
  QVariant transformedValue(const QVariant& value) const override;
  QVariant reverseTransformedValue(const QVariant& value) const override;
};

// The full weekday name of a QDate, QDateTime or ISO date text, in the default locale.
class LWDateToWeekdayValueTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  QVariant transformedValue(const QVariant& value) const override;
};

// 0..1 to a byte (clamped, NaN as 0, 0.5 gives 128) and back as byte / 255 (not an exact round trip).
class LWNormalizedFloatToUnsignedCharTransformer : public ValueTransformer {
 public:
  int transformedValueType() const override;
  bool allowsReverseTransformation() const override { return true; }
  QVariant transformedValue(const QVariant& value) const override;
  QVariant reverseTransformedValue(const QVariant& value) const override;
};
