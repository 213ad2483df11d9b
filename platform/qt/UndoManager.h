// The undo manager over QUndoStack with coalescing: every registration of one group becomes one
// undo step, and repeated registrations for the same target and key collapse into the first.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QUndoStack;

// Contract:
// - Groups: a registration outside any group opens one that closes when control returns to the
//   event loop (one step per event turn); beginUndoGrouping()/endUndoGrouping() make an explicit
//   group, which may span many turns (one mouse press, one step). Nested groups join the outer one.
// - Inside a group, a registration with the same target and non-empty key as an earlier one keeps
//   the earlier undo (the value before the group) and takes the newer redo. Groups never merge.
// - A group without registrations leaves no step. setActionName() names the open group, or the
//   newest step when none is open, so a name may be set after the registration.
// - Nothing registers while undoing or redoing, while registration is disabled, or inside an
//   EchoScope (the binding layer's writes of values the model already had in substance).
// - Undo and redo through this object (not the stack directly): undo() first closes the event
//   group. A step whose target has been destroyed does nothing. Main thread only.
class UndoManager : public QObject {
  Q_OBJECT
 public:
  explicit UndoManager(QObject* parent = nullptr);
  ~UndoManager() override;

  // The steps, for undo/redo actions' texts and the document's clean state.
  QUndoStack* stack() const { return stack_; }

  // undo restores the state before the change, redo re-applies it. A null target never merges
  // and never expires.
  void registerUndo(QObject* target, const QString& key, std::function<void()> undo,
                    std::function<void()> redo);
  // The common case: a property of target set back to oldValue and forward to newValue.
  void registerPropertyChange(QObject* target, const char* property, const QVariant& oldValue,
                              const QVariant& newValue);

  void beginUndoGrouping();
  void endUndoGrouping();
  int groupingLevel() const;

  void setActionName(const QString& name);
  QString undoActionName() const;
  QString redoActionName() const;

  bool canUndo() const;
  // Registrations of a group not yet closed (they become a step when it closes).
  bool hasOpenRegistrations() const;
  // Closes the group of the current event turn now (a save marks the state after it clean).
  void closeEventTurnGroup() { closeEventGroup(); }
  bool canRedo() const;
  bool isUndoing() const { return undoing_; }
  bool isRedoing() const { return redoing_; }

  void disableUndoRegistration() { ++disabled_; }
  void enableUndoRegistration();
  bool isUndoRegistrationEnabled() const;

  void removeAllActions();

  // While one exists on this thread, no undo manager registers anything.
  class EchoScope {
   public:
    EchoScope();
    ~EchoScope();
    EchoScope(const EchoScope&) = delete;
    EchoScope& operator=(const EchoScope&) = delete;
  };
  static bool isEchoing();

 public slots:
  void undo();
  void redo();

 signals:
  // After a step was added, undone, redone, renamed or removed.
  void changed();

 private:
  struct Group;
  class Step;
  friend class Step;

  void openGroup();
  void closeEventGroup();
  void finishGroup();

  QUndoStack* stack_;
  std::unique_ptr<Group> group_;  // the open group, if any
  int explicitDepth_ = 0;
  bool eventGroupOpen_ = false;
  int disabled_ = 0;
  bool undoing_ = false;
  bool redoing_ = false;
};
