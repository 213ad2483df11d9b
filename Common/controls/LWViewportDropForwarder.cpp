// Lets a drop on a scroll area's margins (the viewport beside a smaller, centred pane) reach the
// pane's own drop handling, so a file dropped anywhere in the visible area is taken.
#include "LWViewportDropForwarder.h"

#include "LWFileDropView.h"

#include <QDragEnterEvent>
#include <QScrollArea>

LWViewportDropForwarder::LWViewportDropForwarder(QScrollArea* area) : QObject(area), area_(area) {
  // Without it the window system never offers the margins a drag.
  area->viewport()->setAcceptDrops(true);
  area->viewport()->installEventFilter(this);
}

namespace {

// Runs the pane's handler for a copy of the event at the pane's own coordinates. The copy goes
// straight to the pane's event handling, not through the application's dispatch again, so
// nothing comes back to the viewport's filter.
template <typename Event>
void deliver(QWidget* pane, Event& copy, QDropEvent& original) {
  static_cast<QObject*>(pane)->event(&copy);
  original.setDropAction(copy.dropAction());
  original.setAccepted(copy.isAccepted());
}

}  // namespace

bool LWViewportDropForwarder::eventFilter(QObject* watched, QEvent* event) {
  if (!area_ || watched != area_->viewport()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
    return false;
  auto* pane = qobject_cast<LWFileDropView*>(area_->widget());
  if (!pane) return false;
  if (type == QEvent::DragLeave) {
    QDragLeaveEvent copy;
    static_cast<QObject*>(pane)->event(&copy);
    event->accept();
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QPointF at = pane->mapFrom(area_->viewport(), drop->position());
  if (type == QEvent::DragEnter) {
    QDragEnterEvent copy(at.toPoint(), drop->possibleActions(), drop->mimeData(), drop->buttons(), drop->modifiers());
    deliver(pane, copy, *drop);
  } else if (type == QEvent::DragMove) {
    QDragMoveEvent copy(at.toPoint(), drop->possibleActions(), drop->mimeData(), drop->buttons(), drop->modifiers());
    deliver(pane, copy, *drop);
  } else {
    QDropEvent copy(at, drop->possibleActions(), drop->mimeData(), drop->buttons(), drop->modifiers());
    deliver(pane, copy, *drop);
  }
  return true;
}
