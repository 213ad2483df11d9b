// Lets a drop on a scroll area's margins (the viewport beside a smaller, centred pane) reach the
// pane's own drop handling, so a file dropped anywhere in the visible area is taken.
#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;

class LWViewportDropForwarder : public QObject {
  Q_OBJECT
 public:
  // Watches the area's viewport and hands its drag events to the area's widget when that is a
  // file drop view; the forwarder belongs to the area.
  explicit LWViewportDropForwarder(QScrollArea* area);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QScrollArea> area_;
};
