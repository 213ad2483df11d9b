// One undo group per mouse press of a control, on the undo manager of the control's document.
// A whole drag then undoes as one step; the group closes on release or when the control goes.
#include "LWUndoGroup.h"

#include "Document.h"
#include "UndoManager.h"
#include "View+LWExtras.h"

#include <QVariant>
#include <QWidget>

namespace {

UndoManager* managerOf(const QObject* object) {
  if (!object) return nullptr;
  const QVariant v = object->property("undoManager");
  return v.isValid() ? v.value<UndoManager*>() : nullptr;
}

}  // namespace

UndoManager* LWUndoManagerForView(const QWidget* view) {
  for (const QWidget* w = view; w; w = w->parentWidget())
    if (UndoManager* m = managerOf(w)) return m;
  QObject* doc = view ? document(view) : nullptr;
  if (const auto* d = qobject_cast<const Document*>(doc)) return d->undoManager();
  return managerOf(doc);
}

void LWUndoGroup::begin(const QWidget* view) {
  if (open_) return;
  manager_ = LWUndoManagerForView(view);
  if (!manager_) return;
  manager_->beginUndoGrouping();
  open_ = true;
}

void LWUndoGroup::end() {
  if (!open_) return;
  open_ = false;
  if (manager_) manager_->endUndoGrouping();
  manager_ = nullptr;
}
