// A plain image pane: the image fitted and centred on the linen, the exclusion mask ignored;
// clicks report bitmap points, drops hand their data on. The window uses it where the full
// editor pane is not wired in.
#pragma once

#include "BitmapImageRep.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;

class ImagePreviewPane : public QWidget {
  Q_OBJECT
 public:
  using ImageReps = std::vector<std::shared_ptr<BitmapImageRep>>;
  explicit ImagePreviewPane(QWidget* parent = nullptr);

  void setImageReps(ImageReps reps);
  std::shared_ptr<BitmapImageRep> imageRep() const { return reps_.empty() ? nullptr : reps_.front(); }
  void setMessage(const QString& message) { message_ = message; update(); }
  // The bitmap point (column, row from the top) under a widget point; nullopt outside the image.
  std::optional<QPointF> bitmapPointAt(QPointF widgetPoint) const;
  QRectF imageRect() const;

  // Drops: whether they are taken, and what is done with a copy of their data (later, outside the
  // drop event).
  std::function<bool(const QMimeData&)> canTakeDrop;
  std::function<void(std::shared_ptr<QMimeData>)> takeDrop;

 signals:
  void clicked(QPointF bitmapPoint, Qt::KeyboardModifiers modifiers);
  void hovered(std::optional<QPointF> bitmapPoint);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  ImageReps reps_;
  QImage image_;
  QString message_;
};
