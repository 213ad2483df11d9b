// Key paths: reading and writing through nested objects, and watching them: a change anywhere
// along the path is heard, a replaced object stops being watched, and the observer keeps its
// place among the slots of the signals it watches.
#include "KeyPath.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Node : public QObject {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
  Q_PROPERTY(Node* child READ child WRITE setChild NOTIFY childChanged)
  Q_PROPERTY(int fixed READ fixed CONSTANT)
 public:
  int value() const { return value_; }
  void setValue(int v) {
    if (v == value_) return;
    value_ = v;
    emit valueChanged();
  }
  Node* child() const { return child_; }
  void setChild(Node* c) {
    if (c == child_) return;
    child_ = c;
    emit childChanged();
  }
  int fixed() const { return 7; }

 signals:
  void valueChanged();
  void childChanged();

 private:
  int value_ = 0;
  QPointer<Node> child_;
};

}  // namespace

TEST(KeyPath, ReadsAndWritesThroughNestedObjects) {
  Node root, child;
  root.setChild(&child);
  child.setValue(3);
  EXPECT_EQ(valueForKeyPath(&root, "child.value").toInt(), 3);
  EXPECT_EQ(valueForKeyPath(&root, "self.child.value").toInt(), 3);
  EXPECT_EQ(valueForKeyPath(&root, "self").value<QObject*>(), &root);
  EXPECT_FALSE(valueForKeyPath(&root, "child.missing").isValid());
  EXPECT_FALSE(valueForKeyPath(&root, "child.child.value").isValid());  // a null object on the way

  EXPECT_TRUE(setValueForKeyPath(&root, "child.value", QString("12")));  // converted
  EXPECT_EQ(child.value(), 12);
  EXPECT_FALSE(setValueForKeyPath(&root, "child.fixed", 8));  // read-only
  EXPECT_FALSE(setValueForKeyPath(&root, "child.value", QStringList{"a", "b"}));  // does not convert
  EXPECT_FALSE(setValueForKeyPath(&root, "child.nothing", 1));
  EXPECT_FALSE(child.property("nothing").isValid());  // no dynamic property made
}

TEST(KeyPath, ObserverHearsTheWholePathAndForgetsReplacedObjects) {
  Node root, first, second;
  root.setChild(&first);
  KeyPathObserver observer(&root, "child.value");
  int changes = 0;
  QObject::connect(&observer, &KeyPathObserver::changed, [&] { ++changes; });

  first.setValue(1);
  EXPECT_EQ(changes, 1);
  root.setChild(&second);
  EXPECT_EQ(changes, 2);
  first.setValue(2);  // no longer on the path
  EXPECT_EQ(changes, 2);
  second.setValue(5);
  EXPECT_EQ(changes, 3);
  root.setChild(&first);  // back again: watched once, not twice
  first.setValue(3);
  EXPECT_EQ(changes, 5);
  second.setValue(6);
  EXPECT_EQ(changes, 5);
}

// Bindings rely on the order of slots: a slot connected after the observer to a signal it watches
// keeps running after it, however many changes pass, while that object stays on the path.
TEST(KeyPath, ObserverKeepsItsPlaceAmongASignalsSlots) {
  Node root, first, second;
  root.setChild(&first);
  KeyPathObserver observer(&root, "child.value");
  QStringList order;
  QObject::connect(&observer, &KeyPathObserver::changed, [&] { order << "observer"; });
  QObject::connect(&root, &Node::childChanged, [&] { order << "root's"; });
  QObject::connect(&first, &Node::valueChanged, [&] { order << "first's"; });

  const struct {
    const char* what;
    std::function<void()> change;
    QStringList expected;
  } cases[] = {
      {"a value", [&] { first.setValue(1); }, {"observer", "first's"}},
      {"the value again", [&] { first.setValue(2); }, {"observer", "first's"}},
      {"the child replaced", [&] { root.setChild(&second); }, {"observer", "root's"}},
      {"the child replaced again", [&] { root.setChild(&first); }, {"observer", "root's"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    order.clear();
    c.change();
    EXPECT_EQ(order.join(", "), c.expected.join(", "));
  }
}

#include "test_key_path.moc"
