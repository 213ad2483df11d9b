// The program's own pointers, made from images in the resources on first request and kept for
// the life of the process; a missing image gives no pointer and is looked for again next time.
#include "Cursor+LWExtras.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPixmap>

LWResourceCursor::LWResourceCursor(const QString& name, QPoint hotSpot) : hotSpot_(hotSpot) {
  const QString base = name.startsWith('/') || name.startsWith(':') ? name : ":/cursors/" + name;
  if (QFileInfo(name).suffix().isEmpty())
    candidates_ = {base + ".png", base + ".tiff", base + ".tif", base};
  else
    candidates_ = {base};
}

std::optional<QCursor> LWResourceCursor::cursor() {
  QMutexLocker lock(&mutex_);
  if (cursor_) return cursor_;
  for (const QString& path : candidates_) {
    if (!QFileInfo::exists(path)) continue;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) continue;
    cursor_ = QCursor(QPixmap::fromImage(image), hotSpot_.x(), hotSpot_.y());
    break;
  }
  return cursor_;
}

// One slot per pointer, filled on the first request that finds its image.
std::optional<QCursor> zoomInCursor() {
  static LWResourceCursor slot("zoomInCursor.tiff", QPoint(6, 6));
  return slot.cursor();
}
std::optional<QCursor> zoomOutCursor() {
  static LWResourceCursor slot("zoomOutCursor.tiff", QPoint(6, 6));
  return slot.cursor();
}
std::optional<QCursor> pickSpotCursor() {
  static LWResourceCursor slot("pickSpotCursor.tiff", QPoint(8, 8));
  return slot.cursor();
}
std::optional<QCursor> pickSpotCursorAdd() {
  static LWResourceCursor slot("pickSpotCursorAdd.tiff", QPoint(8, 8));
  return slot.cursor();
}
std::optional<QCursor> eyedropperCursor() {
  static LWResourceCursor slot("eyedropper", QPoint(0, 15));
  return slot.cursor();
}
std::optional<QCursor> eyedropperMinusCursor() {
  static LWResourceCursor slot("eyedropperMinus", QPoint(0, 15));
  return slot.cursor();
}
std::optional<QCursor> eyedropperPlusCursor() {
  static LWResourceCursor slot("eyedropperPlus", QPoint(0, 15));
  return slot.cursor();
}
