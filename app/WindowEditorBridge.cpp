// The window's side of the image panes' interfaces.
// Picks in either pane sample the source image; the rest is handed on to the controller and document.
#include "WindowEditorBridge.h"

#include "BitmapImageRep+HueShiftTrace.h"
#include "ExportTypes.h"
#include "HueShiftParameters.h"
#include "ImageEncoder.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "TintamarPicking.h"
#include "TintamarVC.h"
#include "UndoManager.h"

#include <cmath>

// Answers the image panes by looking up the view controller or the document through wc_ at the
// moment of use; the one thing kept between calls is the canvas over the exclusion mask. Calls
// that need a view controller or a source image do nothing, or give a neutral value, while there
// is none. The document is used without such a check, so it must exist whenever undo, name or drop
// calls arrive. Painting a mask takes exMaskCanvas() for the bitmap, then processImage() to report
// the change.
WindowEditorBridge::WindowEditorBridge(MainWindowWC* controller) : wc_(controller) {}
WindowEditorBridge::~WindowEditorBridge() = default;

namespace {
// Picks in either pane sample the source image.
template <typename F>
void withSource(MainWindowWC* wc, const LWImagePick* pick, F f) {
  TintamarVC* vc = wc->tintamarVC();
  if (!pick || !vc || !vc->sourceRep()) return;
  f(*vc, *vc->sourceRep(), pick->point);
}
}  // namespace

void WindowEditorBridge::setSelectionHue(const LWImagePick* pick) { withSource(wc_, pick, setSelectionHueFromPick); }
void WindowEditorBridge::addSelectionHue(const LWImagePick* pick) { withSource(wc_, pick, addSelectionHueFromPick); }
void WindowEditorBridge::subtractSelectionHue(const LWImagePick* pick) {
  withSource(wc_, pick, subtractSelectionHueFromPick);
}
void WindowEditorBridge::setTargetHue(const LWImagePick* pick) { withSource(wc_, pick, setTargetHueFromPick); }

void WindowEditorBridge::hoverOverImage(const LWImagePick* pick) {
  TintamarVC* vc = wc_->tintamarVC();
  if (!vc) return;
  // A null pick is handed on as a null image at (0, 0) instead of being dropped as in the other
  // pick methods.
  showReadoutForPick(*vc, pick && pick->image ? pick->image.get() : nullptr, pick ? pick->point : QPointF());
}

void WindowEditorBridge::debugPixel(const LWImagePick* pick) {
  TintamarVC* vc = wc_->tintamarVC();
  if (!pick || !vc || !vc->sourceRep() || !vc->isReady()) return;
  HueShiftParameters p = vc->hueShiftParameters();
  // p is a local copy, so normalizing it leaves the view controller's own parameters as they were.
  LWNormalizeHueShiftParameters(&p);
  // Clamping at 0 comes before the unsigned cast, which is undefined for values of -1 or below:
  // (12.7, -0.3) becomes pixel (12, 0).
  const double x = std::max(0.0, std::floor(pick->point.x())), y = std::max(0.0, std::floor(pick->point.y()));
  debugHueShift(*vc->sourceRep(), p, uint64_t(x), uint64_t(y));
}

int64_t WindowEditorBridge::currentSelectionTool() const {
  return wc_->tintamarVC() ? wc_->tintamarVC()->currentSelectionTool() : -1;
}

int64_t WindowEditorBridge::maskToShow() const { return wc_->tintamarVC() ? wc_->tintamarVC()->maskToShow() : 0; }

// The bridge keeps ownership. The pointer holds only until a later call finds a different mask and
// replaces the canvas, so ask for it again instead of storing it.
LWCanvas* WindowEditorBridge::exMaskCanvas() {
  TintamarVC* vc = wc_->tintamarVC();
  if (!vc || !vc->sourceRep()) return nullptr;
  const auto mask = vc->ensureExclusionMask();
  if (!mask) return nullptr;
  // The canvas paints into the very bitmap the view controller and the engine read.
  if (!canvas_ || canvas_->bitmapImageRep() != mask) canvas_ = LWCanvas::create(mask);
  return canvas_.get();
}

void WindowEditorBridge::processImage() {
  if (TintamarVC* vc = wc_->tintamarVC()) vc->exclusionMaskPainted();
}

void WindowEditorBridge::beginUndoGrouping() { wc_->document()->undoManager()->beginUndoGrouping(); }
void WindowEditorBridge::endUndoGrouping() { wc_->document()->undoManager()->endUndoGrouping(); }

// The leading :: selects the free function; without it the method would call itself endlessly.
QString WindowEditorBridge::UTIForTag(int64_t tag) const { return ::UTIForTag(tag); }
QString WindowEditorBridge::extensionForUTI(const QString& uti) const { return ::extensionForUTI(uti); }

QByteArray WindowEditorBridge::dataOfType(const QString& uti, const std::shared_ptr<const BitmapImageRep>& image) const {
  const auto options = encodeOptionsForUTI(uti);
  // A null image, a type without encode options and a failed encoding all give the same empty
  // array.
  if (!image || !options) return QByteArray();
  const auto bytes = encodeImage(*image, *options);
  return bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())) : QByteArray();
}

QString WindowEditorBridge::displayName() const { return wc_->document()->displayName(); }

bool WindowEditorBridge::dropViewCanTakeData(LWFileDropView*, const QMimeData& data, bool) {
  return wc_->document()->canTakeData(&data);
}

bool WindowEditorBridge::dropViewTakeData(LWFileDropView*, const QMimeData& data, bool) {
  wc_->document()->takeData(&data);
  return true;
}
