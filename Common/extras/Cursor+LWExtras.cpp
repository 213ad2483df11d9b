// The program's own pointers, made from images in the resources on first request and kept for
// the life of the process; a missing image gives no pointer and is looked for again next time.
#include "Cursor+LWExtras.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMutexLocker>
#include <QPixmap>
#include <QScreen>
#include <mutex>

// The artwork lives in this library's own resources, which a static library must register.
static void initCursorResources() {
  static std::once_flag once;
  std::call_once(once, [] { Q_INIT_RESOURCE(cursors); });
}

namespace {

// The larger pointer images serve screens of ratio 2 and above.
bool wantsDoubleSize() {
  if (!qGuiApp) return false;
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->devicePixelRatio() > 1.5) return true;
  return false;
}

}  // namespace

LWResourceCursor::LWResourceCursor(const QString& name, QPoint hotSpot) : hotSpot_(hotSpot) {
  const QString base = name.startsWith('/') || name.startsWith(':') ? name : ":/cursors/" + name;
  if (QFileInfo(name).suffix().isEmpty())
    candidates_ = {base + ".png", base + ".tiff", base + ".tif", base};
  else
    candidates_ = {base};
}

std::optional<QCursor> LWResourceCursor::cursor() {
  initCursorResources();
  QMutexLocker lock(&mutex_);
  if (cursor_) return cursor_;
  const bool twice = wantsDoubleSize();
  for (const QString& path : candidates_) {
    if (!QFileInfo::exists(path)) continue;
    // "name@2x.png" beside "name.png": the same pointer drawn at twice the pixels.
    const QFileInfo info(path);
    const QString doubled = info.path() + '/' + info.completeBaseName() + "@2x." + info.suffix();
    const bool useDoubled = twice && QFileInfo::exists(doubled);
    QImageReader reader(useDoubled ? doubled : path);
    const QImage image = reader.read();
    if (image.isNull()) continue;
    QPixmap pixmap = QPixmap::fromImage(image);
    if (useDoubled) pixmap.setDevicePixelRatio(2);
    cursor_ = QCursor(pixmap, hotSpot_.x(), hotSpot_.y());
    break;
  }
  return cursor_;
}

// One slot per pointer, filled on the first request that finds its image.
std::optional<QCursor> zoomInCursor() {
  static LWResourceCursor slot("zoomInCursor", QPoint(6, 6));
  return slot.cursor();
}
std::optional<QCursor> zoomOutCursor() {
  static LWResourceCursor slot("zoomOutCursor", QPoint(6, 6));
  return slot.cursor();
}
std::optional<QCursor> pickSpotCursor() {
  static LWResourceCursor slot("pickSpotCursor", QPoint(8, 8));
  return slot.cursor();
}
std::optional<QCursor> pickSpotCursorAdd() {
  static LWResourceCursor slot("pickSpotCursorAdd", QPoint(8, 8));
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
