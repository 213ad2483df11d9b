// One undo group per mouse press of a control, on the undo manager of the control's document.
// A whole drag then undoes as one step; the group closes on release or when the control goes.
#pragma once

#include <QPointer>

class QWidget;
class UndoManager;

// The manager given to the view, else the first "undoManager" property (an UndoManager*) found
// on the view or its ancestors, else that of its window's document; null when there is none.
UndoManager* LWUndoManagerForView(const QWidget* view);

// Opens at most one group at a time and closes it at end() or when destroyed.
class LWUndoGroup {
 public:
  LWUndoGroup() = default;
  ~LWUndoGroup() { end(); }
  LWUndoGroup(const LWUndoGroup&) = delete;
  LWUndoGroup& operator=(const LWUndoGroup&) = delete;

  void begin(const QWidget* view);
  void end();
  bool isOpen() const { return open_; }

 private:
  QPointer<UndoManager> manager_;
  bool open_ = false;
};
