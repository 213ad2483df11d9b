// Lets a drop on a scroll area's margins (the viewport beside a smaller, centred pane) reach the
// pane's own drop handling, so a file dropped anywhere in the visible area is taken.
#include "LWViewportDropForwarder.h"

#include "LWFileDropView.h"

#include <QDragEnterEvent>
#include <QWidget>

LWViewportDropForwarder::LWViewportDropForwarder(QWidget* viewport) : QObject(viewport), viewport_(viewport) {
  // Without it the window system never offers the margins a drag.
  viewport->setAcceptDrops(true);
  viewport->installEventFilter(this);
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
  // Only drag events are looked at: others also arrive while the scroll area is being destroyed.
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
    return false;
  if (watched != viewport_) return false;
  LWFileDropView* pane = nullptr;
  for (QObject* child : viewport_->children())
    if ((pane = qobject_cast<LWFileDropView*>(child))) break;
  if (!pane) return false;
  if (type == QEvent::DragLeave) {
    QDragLeaveEvent copy;
    static_cast<QObject*>(pane)->event(&copy);
    event->accept();
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  const QPointF at = pane->mapFrom(viewport_, drop->position());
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
