// The two colour-pick notifications of the spectrogram and swatches: their names, keys, payload and
// the document window a pick is meant for.
#include "LWLChColorNotifications.h"

#include <QWidget>

#include "LWDocumentWindow.h"
#include "LWNotificationCenter.h"

// Carries a colour pick from a view to whoever listens for it. A post finds the view's document
// window by climbing from window to parent window, packs it with the colour into a map and sends
// that with the view as the object. Two readers unpack the map at the other end.
QWidget* LWDocumentWindowOfView(const QWidget* view) {
  if (!view) return nullptr;
  QWidget* window = view->window();
  for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    if (dynamic_cast<LWDocumentWindow*>(w)) return w;
    window = w;
  }
  return window;
}

QVariantMap LWLChColorUserInfo(const LWLChColor& color, QObject* window) {
  return QVariantMap{{kLWColorKey, QVariant::fromValue(color)}, {kLWWindowKey, QVariant::fromValue(window)}};
}

std::optional<LWLChColor> LWLChColorFromUserInfo(const QVariantMap& userInfo) {
  const QVariant v = userInfo.value(kLWColorKey);
  // A missing key yields an invalid variant, which cannot convert, so such a map gives nullopt and
  // not a default colour.
  if (!v.canConvert<LWLChColor>()) return std::nullopt;
  return v.value<LWLChColor>();
}

QObject* LWWindowFromUserInfo(const QVariantMap& userInfo) { return userInfo.value(kLWWindowKey).value<QObject*>(); }

void LWPostLChColorPick(QWidget* view, const LWLChColor& color, bool shift) {
  LWNotificationCenter::defaultCenter().post(
      shift ? kLWUserShiftClickedOnLChColorNotification : kLWUserClickedOnLChColorNotification, view,
      LWLChColorUserInfo(color, LWDocumentWindowOfView(view)));
}
