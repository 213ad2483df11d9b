// The coalescing undo manager: groups per event turn and explicit, merging of repeated
// registrations inside a group only, empty groups, late action names, no registration while undoing.
#include "UndoManager.h"

#include <QCoreApplication>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// A value whose setter registers its own undo, as the settings setters do.
struct Setting {
  Setting(UndoManager& u, double v) : undo(u), value(v) {}
  UndoManager& undo;
  QObject target;
  double value;
  void set(double v, const QString& key = QStringLiteral("value")) {
    const double old = value;
    value = v;
    undo.registerUndo(&target, key, [this, old] { set(old); }, [this, v] { set(v); });
  }
};

void nextTurn() { QCoreApplication::processEvents(); }

TEST(UndoManager, DragOfTwentyEventsIsOneStepBackToTheFirstValue) {
  UndoManager undo;
  Setting s(undo, 0.1);
  undo.beginUndoGrouping();
  for (int i = 1; i <= 20; ++i) {
    s.set(0.1 + i * 0.01);
    nextTurn();
  }
  undo.endUndoGrouping();
  undo.setActionName("Change Hue");
  nextTurn();
  ASSERT_EQ(undo.stack()->count(), 1);
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Hue"));
  undo.undo();
  EXPECT_DOUBLE_EQ(s.value, 0.1);
  EXPECT_EQ(undo.stack()->count(), 1);  // undoing registered nothing new
  undo.redo();
  EXPECT_DOUBLE_EQ(s.value, 0.3);
}

TEST(UndoManager, EventTurnsGroupAndGroupsNeverMerge) {
  UndoManager undo;
  Setting s(undo, 0.0);
  s.set(1);
  s.set(2);  // same turn: merged
  s.set(5, "other");  // another key: kept beside it
  nextTurn();
  s.set(3);  // next turn: its own step
  nextTurn();
  ASSERT_EQ(undo.stack()->count(), 2);
  undo.undo();
  EXPECT_EQ(s.value, 5);
  undo.undo();  // "other" back to 2, then "value" back to 0
  EXPECT_EQ(s.value, 0);
}

TEST(UndoManager, EmptyGroupsAndSuppressedRegistrationsLeaveNoStep) {
  UndoManager undo;
  Setting s(undo, 0.0);
  undo.beginUndoGrouping();
  undo.beginUndoGrouping();
  undo.endUndoGrouping();
  undo.endUndoGrouping();
  undo.disableUndoRegistration();
  s.set(1);
  undo.enableUndoRegistration();
  {
    UndoManager::EchoScope echo;
    s.set(2);
  }
  nextTurn();
  EXPECT_EQ(undo.stack()->count(), 0);
  EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, LateActionNameAndUndoClosesTheTurnsGroup) {
  UndoManager undo;
  Setting s(undo, 0.0);
  s.set(4);
  undo.undo();  // closes the open turn group first, then undoes it
  EXPECT_EQ(s.value, 0);
  undo.redo();
  undo.setActionName("Set Value");  // no group open: names the newest step
  EXPECT_EQ(undo.undoActionName(), QStringLiteral("Set Value"));
}

TEST(UndoManager, DestroyedTargetMakesItsStepHarmless) {
  UndoManager undo;
  auto target = std::make_unique<QObject>();
  target->setProperty("level", 1);
  undo.registerPropertyChange(target.get(), "level", 0, 1);
  nextTurn();
  target.reset();
  undo.undo();
  EXPECT_FALSE(undo.canUndo());
}

}  // namespace
