// Lets a drop on a scroll area's margins (the viewport beside a smaller, centred pane) reach the
// pane's own drop handling, so a file dropped anywhere in the visible area is taken.
#pragma once

#include <QObject>

class QWidget;

class LWViewportDropForwarder : public QObject {
  Q_OBJECT
 public:
  // Watches a scroll area's viewport and hands its drag events to the file drop view the
  // viewport holds (the area's widget); the forwarder belongs to the viewport.
  explicit LWViewportDropForwarder(QWidget* viewport);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* viewport_;
};
