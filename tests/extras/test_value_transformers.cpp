// The standard value transformers: registry, forward and reverse values, defined results for
// NaN and huge inputs, the refusals' reason texts, and one used through a binding by name.
#include "Bindings.h"
#include "LWValueTransformers.h"

#include <QDate>
#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Looks up each transformer by its registered name and checks its results in both directions, its
// refusals and its use in a binding. Most tests walk a table of cases through this helper, which
// registers the standard set before every look-up, so no test depends on another having run first.
// That works only if repeated registration is harmless, which the registry test verifies. The last
// test connects the two small QObject classes by a transformer name, so a value travels from
// number to field and back.
std::shared_ptr<const ValueTransformer> named(const char* name) {
  registerStandardValueTransformers();
  auto t = ValueTransformer::valueTransformerForName(QString::fromLatin1(name));
  EXPECT_TRUE(t) << name;
  return t;
}

TEST(ValueTransformers, RegistryHoldsOneSharedInstanceOfEach) {
  const char* const names[] = {
      "LWPathToIconValueTransformer",       "LWFloatToPercentValueTransformer",    "LWFloatGreaterThanZeroTransformer",
      "LWIntegerNotZeroTransformer",        "LWIntegerIsTwoTransformer",           "LWAnythingToBoolTransformer",
      "LWAnythingToBoolNegatedTransformer", "LWBoolToStringTransformer",           "LWFontNameToDisplayNameTransformer",
      "LWRadiansToDegreesTransformer",      "LWNormalizedFloatToDegreesTransformer", "LWDateToWeekdayValueTransformer",
      "LWNormalizedFloatToUnsignedCharTransformer"};
  for (const char* name : names) named(name);
  // Shared pointers compare by address, so the later equality shows that registering again kept
  // the same object and did not replace it by an equal one.
  const auto first = named("LWNormalizedFloatToDegreesTransformer");
  registerStandardValueTransformers();
  EXPECT_EQ(named("LWNormalizedFloatToDegreesTransformer"), first);
  EXPECT_TRUE(first->allowsReverseTransformation());
  EXPECT_FALSE(named("LWFloatToPercentValueTransformer")->allowsReverseTransformation());
}

TEST(ValueTransformers, ForwardValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // Invalid input is treated per transformer: the degree, percent and weekday ones pass it
  // through, radians give 0, the tests for truth give false, and the bool text is "--".
  // Out-of-range numbers are clamped to the result type: 1.7 gives 255 and 1e30 gives the largest
  // int. Rounding goes to nearest, so 0.5 * 255 = 127.5 becomes 128, while the integer test
  // truncates 2.9 to 2.
  struct Case {
    const char* transformer;
    QVariant in;
    QVariant out;
  } const cases[] = {
      {"LWNormalizedFloatToDegreesTransformer", 0.25, 90.0},
      {"LWNormalizedFloatToDegreesTransformer", QVariant(), QVariant()},
      {"LWNormalizedFloatToDegreesTransformer", QStringLiteral("0.5"), 180.0},
      {"LWFloatToPercentValueTransformer", 0.285, QStringLiteral("29%")},  // single precision: 28.5, not 28.4999...
      {"LWFloatToPercentValueTransformer", 0.425, QStringLiteral("43%")},
      {"LWFloatToPercentValueTransformer", 1, QStringLiteral("100%")},
      {"LWFloatToPercentValueTransformer", QVariant(), QVariant()},
      {"LWFloatToPercentValueTransformer", NAN, QStringLiteral("0%")},
      {"LWFloatToPercentValueTransformer", 1e30, QStringLiteral("2147483647%")},
      {"LWFloatToPercentValueTransformer", -inf, QStringLiteral("-2147483648%")},
      {"LWNormalizedFloatToUnsignedCharTransformer", 0.5, QVariant::fromValue(uchar(128))},
      {"LWNormalizedFloatToUnsignedCharTransformer", 1.0, QVariant::fromValue(uchar(255))},
      {"LWNormalizedFloatToUnsignedCharTransformer", 1.7, QVariant::fromValue(uchar(255))},
      {"LWNormalizedFloatToUnsignedCharTransformer", -1, QVariant::fromValue(uchar(0))},
      {"LWNormalizedFloatToUnsignedCharTransformer", NAN, QVariant::fromValue(uchar(0))},
      {"LWNormalizedFloatToUnsignedCharTransformer", 1e300, QVariant::fromValue(uchar(255))},
      {"LWRadiansToDegreesTransformer", M_PI, 180.0},
      {"LWRadiansToDegreesTransformer", QVariant(), 0.0},
      {"LWFloatGreaterThanZeroTransformer", 0.001, true},
      {"LWFloatGreaterThanZeroTransformer", QVariant(), false},
      {"LWIntegerNotZeroTransformer", 0, false},
      {"LWIntegerIsTwoTransformer", QStringLiteral("2"), true},  // strings answer integerValue
      {"LWIntegerIsTwoTransformer", 2.9, true},
      {"LWAnythingToBoolTransformer", QVariantList(), false},
      {"LWAnythingToBoolTransformer", QString(""), false},
      {"LWAnythingToBoolTransformer", 0, false},
      {"LWAnythingToBoolTransformer", QVariantList{1}, true},
      {"LWAnythingToBoolTransformer", QVariant(), false},
      {"LWAnythingToBoolNegatedTransformer", QVariant(), true},
      {"LWAnythingToBoolNegatedTransformer", QVariantMap{{"a", 1}}, false},
      {"LWBoolToStringTransformer", QVariant(), QStringLiteral("--")},
      {"LWBoolToStringTransformer", true, QStringLiteral("YES")},
      {"LWBoolToStringTransformer", QStringLiteral("no"), QStringLiteral("NO")},
      {"LWDateToWeekdayValueTransformer", QVariant(), QVariant()},
      {"LWFontNameToDisplayNameTransformer", QStringLiteral("No Such Font Family 1234"), QVariant()},
  };
  for (const Case& c : cases) {
    const QVariant out = named(c.transformer)->transformedValue(c.in);
    // The transformer, input and result are printed because the loop runs on after a mismatch.
    EXPECT_EQ(out, c.out) << c.transformer << " of " << c.in.toString().toStdString() << " gave "
                          << out.toString().toStdString();
  }
}

TEST(ValueTransformers, ReverseValues) {
  const auto degrees = named("LWNormalizedFloatToDegreesTransformer");
  // The forward factor is 360, so 90 / 360 = 0.25.
  EXPECT_EQ(degrees->reverseTransformedValue(90.0), 0.25);
  EXPECT_FALSE(degrees->reverseTransformedValue(QVariant()).isValid());
  const auto byte = named("LWNormalizedFloatToUnsignedCharTransformer");
  // The byte trip is not exact: 0.5 goes forward to 128, and 128 / 255 comes back as about 0.502.
  EXPECT_EQ(byte->reverseTransformedValue(QVariant::fromValue(uchar(128))).toDouble(), 128.0 / 255.0);
  EXPECT_EQ(named("LWRadiansToDegreesTransformer")->reverseTransformedValue(180.0).toDouble(), M_PI);
}

TEST(ValueTransformers, RefusalsCarryTheReason) {
  // The flag selects the direction under test. The reason names the type of the value and the
  // conversion it lacks, so changing either text breaks these cases. Text is no substitute for a
  // byte: "128" is refused in reverse, although "0.5" is accepted by the forward degree
  // transformer.
  struct Case {
    const char* transformer;
    bool reverse;
    QVariant in;
    const char* reason;
  } const cases[] = {
      {"LWFloatToPercentValueTransformer", false, QVariantList{}, "Value QVariantList does not respond to floatValue"},
      {"LWIntegerIsTwoTransformer", false, QVariantMap{}, "Value QVariantMap does not respond to integerValue"},
      {"LWAnythingToBoolTransformer", false, QDate(2024, 1, 1), "Bool transform cannot be determined from value QDate"},
      {"LWBoolToStringTransformer", false, QVariantList{}, "Bool transform cannot be determined from value QVariantList"},
      {"LWNormalizedFloatToDegreesTransformer", true, QVariantList{}, "Value QVariantList does not respond to doubleValue"},
      {"LWNormalizedFloatToUnsignedCharTransformer", true, QStringLiteral("128"),
       "Value QString does not respond to unsignedCharValue"},
  };
  for (const Case& c : cases) {
    const auto t = named(c.transformer);
    try {
      // Both branches are expected to throw, so the next line is reached only when the value was
      // accepted. That failure is not fatal and the remaining cases still run.
      c.reverse ? t->reverseTransformedValue(c.in) : t->transformedValue(c.in);
      ADD_FAILURE() << c.transformer << " accepted it";
    } catch (const ValueTransformerError& e) {
      // Compares the characters; a plain equality of two char pointers would compare addresses.
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
}

TEST(ValueTransformers, IconsAndWeekdays) {
  // A path that does not exist still yields a pixmap of the usual 16 by 16 size, so a view always
  // has something to draw.
  const QVariant missing = named("LWPathToIconValueTransformer")->transformedValue(QStringLiteral("/no/such/file"));
  EXPECT_EQ(missing.value<QPixmap>().size(), QSize(16, 16));
  const QVariant home = named("LWPathToIconValueTransformer")->transformedValue(QStringLiteral("~"));
  EXPECT_EQ(home.value<QPixmap>().size(), QSize(16, 16));
  // 1 January 2024 was a Monday.
  EXPECT_EQ(named("LWDateToWeekdayValueTransformer")->transformedValue(QDate(2024, 1, 1)), QLocale().dayName(1));
}

// The ring slider's degree field bound by transformer name to its middle value.
class Ring : public QObject {
  Q_OBJECT
  Q_PROPERTY(double middleValue READ middleValue WRITE setMiddleValue NOTIFY middleValueChanged)
 public:
  double middleValue() const { return middle_; }
  // The equality test ends the round trip of a two-way binding: when the field sends back 90, it
  // converts to 0.25, equals the stored value and emits nothing.
  void setMiddleValue(double v) {
    if (v == middle_) return;
    middle_ = v;
    emit middleValueChanged();
  }
 signals:
  void middleValueChanged();

 private:
  // A quarter of the ring, which the field shows as 90 degrees.
  double middle_ = 0.25;
};

class DegreeField : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant value READ value WRITE setValue)
 public:
  QVariant value() const { return value_; }
  // The property has no notify signal, so the setter itself hands the new value to the binding. It
  // stores the value first and therefore keeps what was entered, even when the transformer refuses
  // it.
  void setValue(const QVariant& v) {
    value_ = v;
    propagateValue(this, v, QStringLiteral("value"));
  }

 private:
  QVariant value_;
};

TEST(ValueTransformers, DegreesThroughABindingByName) {
  // Registration comes before the bind because the transformer is given only by its name.
  registerStandardValueTransformers();
  Ring ring;
  DegreeField field;
  bind(&field, "value", &ring, "middleValue", {nullptr, QStringLiteral("LWNormalizedFloatToDegreesTransformer")});
  // Binding alone fills the field, before any change signal: 0.25 * 360 = 90.
  EXPECT_EQ(field.value().toDouble(), 90.0);
  field.setValue(QStringLiteral("180"));  // typed text
  // The reverse transformer reads the text as a number: 180 / 360 = 0.5. The two writes that
  // follow must leave this value alone.
  EXPECT_EQ(ring.middleValue(), 0.5);
  field.setValue(QVariantList{});  // the transformer refuses: logged, nothing written
  EXPECT_EQ(ring.middleValue(), 0.5);
  field.setValue(QVariant());  // nil is never written into the number
  EXPECT_EQ(ring.middleValue(), 0.5);
}

}  // namespace

#include "test_value_transformers.moc"
