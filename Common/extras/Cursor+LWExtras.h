// The program's own pointers, made from images in the resources on first request and kept for
// the life of the process; a missing image gives no pointer and is looked for again next time.
#pragma once

#include <QCursor>
#include <QMutex>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

// One cached pointer. The name is an image under ":/cursors/" ("zoomInCursor.png"; a name without
// an extension may be a .png, .tiff or .tif), or a file path when it starts with "/" or ":".
// On a screen of ratio 2 an image "<name>@2x.<extension>" beside it is used at ratio 2.
// The hot spot is in the image's points from its top-left corner. Ask from the GUI thread (a pointer
// is a pixmap); the slot itself is guarded by a lock.
class LWResourceCursor {
 public:
  LWResourceCursor(const QString& name, QPoint hotSpot);
  LWResourceCursor(const LWResourceCursor&) = delete;
  LWResourceCursor& operator=(const LWResourceCursor&) = delete;

  // The pointer, or nullopt while its image cannot be found or read.
  std::optional<QCursor> cursor();

 private:
  QStringList candidates_;
  QPoint hotSpot_;
  QMutex mutex_;
  std::optional<QCursor> cursor_;
};

std::optional<QCursor> zoomInCursor();
std::optional<QCursor> zoomOutCursor();
std::optional<QCursor> pickSpotCursor();
std::optional<QCursor> pickSpotCursorAdd();
std::optional<QCursor> eyedropperCursor();
std::optional<QCursor> eyedropperMinusCursor();
std::optional<QCursor> eyedropperPlusCursor();
