// The binding layer against fake models and controls: pushes, write-backs, the echo guard,
// transformers as binding options and their failures.
#include "Bindings.h"
#include "UndoManager.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A model whose setters count their writes and register undo when given a manager.
class FakeModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY hueChanged)
  Q_PROPERTY(double turn READ turn WRITE setTurn NOTIFY turnChanged)
  Q_PROPERTY(QVariant anything READ anything WRITE setAnything NOTIFY anythingChanged)
  Q_PROPERTY(FakeModel* child READ child WRITE setChild NOTIFY childChanged)
 public:
  double hue() const { return hue_; }
  // An equal value returns before the count, so hueWrites counts real changes only, and an echo of
  // the same value ends here without a signal.
  void setHue(double h) {
    if (h == hue_) return;
    ++hueWrites;
    // Registered while hue_ still holds the old value, so the undo step has both ends of the
    // change.
    if (undo) undo->registerPropertyChange(this, "hue", hue_, h);
    hue_ = h;
    emit hueChanged();
  }
  // Canonicalises: stores the fraction of a turn in [0, 1).
  double turn() const { return turn_; }
  // Counts before it compares, unlike setHue, so turnWrites also shows a write of an equal value.
  // An input of 1.25 is stored as 0.25, and -0.25 as 0.75.
  void setTurn(double t) {
    const double c = t - std::floor(t);
    ++turnWrites;
    if (c == turn_) return;
    turn_ = c;
    emit turnChanged();
  }
  QVariant anything() const { return anything_; }
  // Has no equality check: each write is stored and signalled, even one that changes nothing.
  void setAnything(const QVariant& v) {
    anything_ = v;
    emit anythingChanged(v);
  }
  FakeModel* child() const { return child_; }
  void setChild(FakeModel* c) {
    child_ = c;
    emit childChanged();
  }

  int hueWrites = 0;
  int turnWrites = 0;
  // Not owned; while it is null, setHue registers no undo.
  UndoManager* undo = nullptr;

 signals:
  void hueChanged();
  void turnChanged();
  void anythingChanged(const QVariant& value);  // a NOTIFY signal with an argument
  void childChanged();

 private:
  double hue_ = 0.0;
  double turn_ = 0.0;
  QVariant anything_;
  FakeModel* child_ = nullptr;
};

// A control with the set form of the sliders: it clamps to [0, 1] and writes back through its binding.
class FakeControl : public QObject {
  Q_OBJECT
  Q_PROPERTY(double value READ value WRITE setValue)
  Q_PROPERTY(double raw READ raw WRITE setRaw)
 public:
  double value() const { return value_; }
  // Counts each call, from a user or from a binding's push, and writes back the clamped value: a
  // push of 1.5 sends 1.0 to the model. That write-back during a push is the echo the tests below
  // are about.
  void setValue(double v) {
    ++sets;
    value_ = std::clamp(v, 0.0, 1.0);
    propagateValue(this, value_, QStringLiteral("value"));
  }
  // No clamp, for transformed values.
  double raw() const { return raw_; }
  void setRaw(double v) {
    ++sets;
    raw_ = v;
    propagateValue(this, raw_, QStringLiteral("raw"));
  }
  int sets = 0;

 private:
  double value_ = 0.0;
  double raw_ = 0.0;
};

// Maps a model fraction to degrees and back, 0.25 to 90 and 180 to 0.5. The flags choose how the
// way back fails: refused outright, by an exception, or by an invalid QVariant that stands for
// nil.
class Scale : public ValueTransformer {
 public:
  Scale(bool reversible, bool throws = false, bool nilBack = false)
      : reversible_(reversible), throws_(throws), nilBack_(nilBack) {}
  int transformedValueType() const override { return QMetaType::Double; }
  bool allowsReverseTransformation() const override { return reversible_; }
  QVariant transformedValue(const QVariant& v) const override { return v.toDouble() * 360.0; }
  QVariant reverseTransformedValue(const QVariant& v) const override {
    // Tested before nilBack_, so the exception wins if both flags are set.
    if (throws_) throw ValueTransformerError("Value QVariantList does not respond to doubleValue");
    if (nilBack_) return {};
    return v.toDouble() / 360.0;
  }

 private:
  bool reversible_, throws_, nilBack_;
};

// Collects warnings while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The list is shared by all captures, so each one starts by emptying it. It is static because
    // Qt takes a plain function pointer as handler, and a lambda that captured a member could not
    // convert to one.
    lines().clear();
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      lines() << m;
    });
  }
  // Puts the earlier handler back, so captures must end in the reverse order of their creation, as
  // scoped locals do.
  ~LogCapture() { qInstallMessageHandler(previous_); }
  static QStringList& lines() {
    static QStringList l;
    return l;
  }

 private:
  QtMessageHandler previous_;
};

TEST(Bindings, UnboundBindingIsSilent) {
  FakeControl control;
  LogCapture log;
  // With no binding under that name, write-back and unbind must both be harmless and log nothing.
  propagateValue(&control, 0.5, QStringLiteral("value"));
  unbind(&control, QStringLiteral("value"));
  EXPECT_FALSE(infoForBinding(&control, QStringLiteral("value")));
  EXPECT_TRUE(LogCapture::lines().isEmpty());
}

TEST(Bindings, PushAtBindAndOneWriteBack) {
  FakeModel model;
  model.setHue(0.25);
  // The setup call above counted as a write; from zero, the check after bind sees only what the
  // binding does.
  model.hueWrites = 0;
  FakeControl control;
  ASSERT_TRUE(bind(&control, "value", &model, "hue"));
  EXPECT_EQ(control.value(), 0.25);
  EXPECT_EQ(model.hueWrites, 0);  // the echo of the bind-time push wrote nothing

  control.setValue(0.75);
  EXPECT_EQ(model.hue(), 0.75);
  EXPECT_EQ(model.hueWrites, 1);
  EXPECT_EQ(control.sets, 2);  // bind push + the user's set; the model's notification did not re-enter
}

TEST(Bindings, ModelChangeIsPushedOnceWithoutEcho) {
  FakeModel model;
  FakeControl control;
  bind(&control, "value", &model, "hue");
  // Drops the push made by bind, so the count below belongs to the model's change alone.
  control.sets = 0;
  model.setHue(0.5);
  EXPECT_EQ(control.value(), 0.5);
  EXPECT_EQ(control.sets, 1);
  EXPECT_EQ(model.hueWrites, 1);  // only the model's own change: the equal echo wrote nothing
}

TEST(Bindings, CanonicalisingEchoWritesOnceAndRegistersNoUndo) {
  UndoManager undo;
  FakeModel model;
  model.undo = &undo;
  FakeControl control;
  bind(&control, "value", &model, "hue");
  control.sets = 0;
  // Two model writes follow: 1.5 from here, then 1.0 from the control's echo. The signal of the
  // second one must not push again, which is why sets stays at 1.
  model.setHue(1.5);  // the control clamps to 1 and writes that back
  EXPECT_EQ(control.value(), 1.0);
  EXPECT_EQ(model.hue(), 1.0);
  EXPECT_EQ(model.hueWrites, 2);
  EXPECT_EQ(control.sets, 1);
  QCoreApplication::processEvents();
  ASSERT_EQ(undo.stack()->count(), 1);
  undo.undo();  // one step, holding the model's own change only
  // Back to the value before 1.5 was set. An undo of the echo alone would have stopped at 1.5.
  EXPECT_EQ(model.hue(), 0.0);
}

TEST(Bindings, ModelThatCanonicalisesTellsTheControlOnTheNextTurn) {
  FakeModel model;
  FakeControl control;
  bind(&control, "raw", &model, "turn");
  control.sets = 0;
  // The model stores 0.25 and signals while the control is still inside its own write-back, so the
  // push has to wait for the event loop.
  control.setRaw(1.25);
  EXPECT_EQ(model.turn(), 0.25);
  EXPECT_EQ(control.raw(), 1.25);  // not re-entered while it was writing back
  QCoreApplication::processEvents();
  EXPECT_EQ(control.raw(), 0.25);
  EXPECT_EQ(control.sets, 2);
  // Since setTurn counts equal values too, a count of 1 shows that the binding compared first and
  // did not call the setter again.
  EXPECT_EQ(model.turnWrites, 1);  // the resynced control's echo of 0.25 met an equal value
}

TEST(Bindings, TransformerOptions) {
  auto reversible = std::make_shared<Scale>(true);
  // Registers the name that the second case looks up; the last line of the test removes it again,
  // so that no other test finds it.
  ValueTransformer::setValueTransformer(reversible, QStringLiteral("TestScale"));
  struct Case {
    const char* what;
    BindingOptions options;
    // A write that gets through gives 180 / 360 = 0.5; one that is stopped leaves the 0.25 set
    // before the bind.
    double modelAfterWrite;  // control writes 180
    const char* logged;      // part of the warning, or "" for none
  };
  const Case cases[] = {
      {"by object", {reversible, {}}, 0.5, ""},
      {"by name", {nullptr, QStringLiteral("TestScale")}, 0.5, ""},
      {"not reversible", {std::make_shared<Scale>(false), {}}, 0.25,
       "WARNING: binding \"raw\" has value transformer, but it doesn't allow reverse transformations in"},
      {"throws", {std::make_shared<Scale>(true, true), {}}, 0.25, "does not respond to doubleValue"},
      {"nil back", {std::make_shared<Scale>(true, false, true), {}}, 0.25, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeModel model;
    model.setHue(0.25);
    FakeControl control;
    bind(&control, "raw", &model, "hue", c.options);
    EXPECT_EQ(control.raw(), 90.0);
    // Starts after the bind, so only warnings from the write-back are counted.
    LogCapture log;
    control.setRaw(180.0);
    EXPECT_EQ(model.hue(), c.modelAfterWrite);
    if (*c.logged) {
      ASSERT_EQ(LogCapture::lines().size(), 1);
      EXPECT_TRUE(LogCapture::lines().first().contains(QLatin1String(c.logged))) << LogCapture::lines().first().toStdString();
    } else {
      EXPECT_TRUE(LogCapture::lines().isEmpty());
    }
  }
  ValueTransformer::setValueTransformer(nullptr, QStringLiteral("TestScale"));
}

TEST(Bindings, ForwardTransformerFailureLeavesTheControl) {
  class Throwing : public Scale {
   public:
    Throwing() : Scale(true) {}
    QVariant transformedValue(const QVariant&) const override {
      throw ValueTransformerError("Value QVariantMap does not respond to floatValue");
    }
  };
  FakeModel model;
  FakeControl control;
  LogCapture log;
  bind(&control, "raw", &model, "hue", {std::make_shared<Throwing>(), {}});
  model.setHue(0.5);
  // The setter was not called at all, neither at the bind nor at the model's change; each of the
  // two attempts logged one warning.
  EXPECT_EQ(control.sets, 0);
  EXPECT_EQ(LogCapture::lines().size(), 2);
}

TEST(Bindings, DottedKeyPathsAndInfo) {
  FakeModel root, first, second;
  first.setHue(0.1);
  second.setHue(0.2);
  root.setChild(&first);
  FakeControl control;
  // A transformer name that nobody registered does not stop the bind: the value arrives
  // untransformed, and the name can still be read back from the binding's info.
  BindingOptions options{nullptr, QStringLiteral("NoSuchTransformer")};
  ASSERT_TRUE(bind(&control, "value", &root, "self.child.hue", options));
  const auto info = infoForBinding(&control, "value");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->observedObject, &root);
  EXPECT_EQ(info->observedKeyPath, QStringLiteral("self.child.hue"));
  EXPECT_EQ(info->options.valueTransformerName, QStringLiteral("NoSuchTransformer"));
  EXPECT_EQ(control.value(), 0.1);

  root.setChild(&second);  // an intermediate object replaced
  EXPECT_EQ(control.value(), 0.2);
  first.setHue(0.9);  // no longer on the path
  EXPECT_EQ(control.value(), 0.2);
  // The write-back follows the path as it is now, through the replaced child, so it reaches second
  // and leaves first alone.
  control.setValue(0.3);
  EXPECT_EQ(second.hue(), 0.3);
  EXPECT_EQ(first.hue(), 0.9);
}

TEST(Bindings, BindRefusesMissingPropertyAndDestroyedControlUnbinds) {
  FakeModel model;
  FakeControl control;
  // Keeps warnings from the refused binds out of the test output; their text is not checked here.
  LogCapture log;
  EXPECT_FALSE(bind(&control, "noSuchKey", &model, "hue"));
  EXPECT_FALSE(bind(&control, "value", nullptr, "hue"));
  {
    FakeControl shortLived;
    bind(&shortLived, "value", &model, "hue");
  }
  model.setHue(0.4);  // must not reach the destroyed control
  bind(&control, "value", &model, "hue");
  unbind(&control, "value");
  model.setHue(0.6);
  // The 0.4 came from the push of the bind just above, as the earlier binds on this control were
  // refused. Unbinding keeps the last value, and 0.6 does not arrive.
  EXPECT_EQ(control.value(), 0.4);
}

TEST(Bindings, NilIsWrittenOnlyWhereNilFits) {
  FakeModel model;
  model.setAnything(42);
  FakeControl control;
  bind(&control, "raw", &model, "anything", {std::make_shared<Scale>(true, false, true), {}});
  EXPECT_EQ(control.raw(), 42 * 360.0);
  model.setAnything(0.5);
  EXPECT_EQ(control.raw(), 180.0);
  // The transformer turns 5.0 into nil on the way back. A double property kept its old value in
  // the "nil back" case above, but this one takes the nil.
  control.setRaw(5.0);
  EXPECT_FALSE(model.anything().isValid());  // a QVariant property may hold nil
}

}  // namespace

#include "test_bindings.moc"
