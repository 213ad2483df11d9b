// The range slider: a middle value with bounds and falloffs on a hue ring or a straight bar,
// bound through "values" (the range dictionary) or "middleValue", dragged, reset and typed into.
#include "LWCircularSlider.h"

#include "Bindings.h"
#include "Gradient+LWExtras.h"
#include "LWCachedLayer.h"
#include "LWCIEConversions.h"
#include "LWCircularSliderGeometry.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWDeviceColorModels.h"
#include "LWFlippedGeometry.h"
#include "LWGeometry.h"
#include "LWHueBackground.h"
#include "LWSliderDrawing.h"
#include "LWSliderValueField.h"
#include "LWValueTransformers.h"
#include "LWWorkingSpaces.h"
#include "UndoManager.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <mutex>

namespace G = LWCircularSliderGeometry;

namespace {

// Reads a number leniently: a missing key, a value that does not convert, an infinity and a NaN
// all come back as 0. `present` tells whether the key exists, not whether its value was usable.
double numberOr0(const QVariantMap& d, const char* key, bool* present = nullptr) {
  const auto it = d.constFind(QLatin1String(key));
  if (present) *present = it != d.constEnd();
  if (it == d.constEnd()) return 0.0;
  bool ok = false;
  const double v = it->toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

}  // namespace

// The size is known here, so the shape is chosen at once. resize comes first because initialise
// builds the field and places it from the widget's width and height.
LWCircularSlider::LWCircularSlider(const QSize& frame, QWidget* parent) : LWCountedPressWidget(parent) {
  resize(frame);
  initialise(CircularSliderModel::isRingShape(frame.width(), frame.height()));
}

// Starts as a bar and leaves shapeDecided_ false, so a later geometry or the first setter can
// still turn it into a ring.
LWCircularSlider::LWCircularSlider(QWidget* parent) : LWCountedPressWidget(parent) {
  initialise(false);
  shapeDecided_ = false;
}

// The field is bound to this slider's middleValue, so both sets of bindings go while the slider is
// still whole; Qt deletes the child field later, in the base class destructor.
LWCircularSlider::~LWCircularSlider() {
  undoGroup_.end();
  unbindAll(this);
  if (field_) unbindAll(field_);
}

// Replaces model_ with a fresh one, which drops values and limits stored before. That is why the
// setters settle the shape through decideShape before they write to the model.
void LWCircularSlider::initialise(bool ring) {
  model_ = CircularSliderModel(ring);
  setMouseTracking(true);
  setFocusPolicy(ring ? Qt::NoFocus : Qt::StrongFocus);
  // The field is made once; a second call for a ring keeps the one that exists together with its
  // binding.
  if (ring && !field_) {
    field_ = new LWSliderValueField(this);
    QFont small = font();
    // One and a half points below the widget's font but at least 7: 13 gives 11.5, 8 gives 7. A
    // font sized in pixels reports -1 here and so also gets 7.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
    field_->setFont(small);
    BindingOptions options;
    options.valueTransformer = std::make_shared<LWNormalizedFloatToDegreesTransformer>();
    bind(field_, QStringLiteral("value"), this, QStringLiteral("middleValue"), options);
    placeField();
    updateFieldVisibility();
  }
  invalidateBackground();
}

// Settles the shape for good. The flag is set before the size is looked at, so a call with an
// empty size fixes the bar, and later resizes do not change it.
void LWCircularSlider::decideShape() {
  if (shapeDecided_) return;
  shapeDecided_ = true;
  // A hidden widget's geometry is known before its first resize event.
  if (!size().isEmpty() && CircularSliderModel::isRingShape(width(), height())) initialise(true);
}

// Even this const getter may have to settle the shape first, hence the cast: a caller asking
// before the first resize event would otherwise be told "bar" for a ring-shaped widget.
bool LWCircularSlider::circular() const {
  const_cast<LWCircularSlider*>(this)->decideShapeFromGeometry();
  return model_.circular();
}

LWSliderValueField* LWCircularSlider::valueField() const {
  const_cast<LWCircularSlider*>(this)->decideShapeFromGeometry();
  return field_;
}

// Unlike decideShape, an empty size leaves the question open, so a getter called too early does
// not fix the bar.
void LWCircularSlider::decideShapeFromGeometry() {
  if (!shapeDecided_ && !size().isEmpty()) decideShape();
}

void LWCircularSlider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The decision comes before placeField because it may create the field that is to be placed.
  decideShapeFromGeometry();
  placeField();
  invalidateBackground();
}

QSize LWCircularSlider::sizeHint() const {
  if (circular()) return QSize(200, 200);
  return isVertical() ? QSize(32, 200) : QSize(200, 32);
}

QSize LWCircularSlider::minimumSizeHint() const {
  if (circular()) return QSize(80, 80);
  return isVertical() ? QSize(32, 60) : QSize(60, 32);
}

void LWCircularSlider::setUndoManager(UndoManager* manager) {
  setProperty("undoManager", QVariant::fromValue(manager));
}

// --- The range dictionary ----------------------------------------------------------------------

CircularSliderValues LWCircularSlider::valuesFromDictionary(const QVariantMap& d) {
  CircularSliderValues v;
  v.upperFalloff = numberOr0(d, "upperFalloff");
  v.upper = numberOr0(d, "upper");
  v.lower = numberOr0(d, "lower");
  v.lowerFalloff = numberOr0(d, "lowerFalloff");
  bool hasMiddle = false;
  v.middle = numberOr0(d, "middle", &hasMiddle);
  // Only a missing "middle" is derived from the bounds; one that is present but unreadable stays
  // at the 0 that numberOr0 gave.
  if (!hasMiddle) v.middle = CircularSliderModel::middleForLowerUpper(v.lower, v.upper);
  return v;
}

// Writes the same five keys that valuesFromDictionary reads, so a range survives the trip through
// a dictionary.
QVariantMap LWCircularSlider::dictionaryFromValues(const CircularSliderValues& v) {
  return QVariantMap{{QStringLiteral("upperFalloff"), v.upperFalloff},
                     {QStringLiteral("upper"), v.upper},
                     {QStringLiteral("middle"), v.middle},
                     {QStringLiteral("lower"), v.lower},
                     {QStringLiteral("lowerFalloff"), v.lowerFalloff}};
}

// The keys that are sent along when `key` is set: propagateValuesForBinding pushes the key itself
// and then this list. An unknown key has an empty list and so goes out alone.
QStringList LWCircularSlider::keyPathsForValuesAffectingValueForKey(const QString& key) {
  if (key == QLatin1String("values"))
    return {"upperFalloffValue", "upperValue", "middleValue", "lowerValue", "lowerFalloffValue"};
  if (key == QLatin1String("middleValue")) return {"values", "upperValue", "lowerValue"};
  if (key == QLatin1String("upperValue") || key == QLatin1String("lowerValue")) return {"values", "middleValue"};
  if (key == QLatin1String("upperFalloffValue")) return {"values", "middleValue", "upperValue"};
  if (key == QLatin1String("lowerFalloffValue")) return {"values", "middleValue", "lowerValue"};
  return {};
}

// The opposite direction, used by propagateValuesAffectedByBinding. The list for "middleValue"
// names that key itself, which is why the caller removes duplicates.
QStringList LWCircularSlider::keyPathsForValuesAffectedByValueForKey(const QString& key) {
  if (key == QLatin1String("values"))
    return {"upperFalloffValue", "upperValue", "middleValue", "lowerValue", "lowerFalloffValue"};
  if (key == QLatin1String("middleValue"))
    return {"values", "upperFalloffValue", "upperValue", "middleValue", "lowerValue", "lowerFalloffValue"};
  if (key == QLatin1String("upperValue")) return {"values", "middleValue", "upperFalloffValue"};
  if (key == QLatin1String("lowerValue")) return {"values", "middleValue", "lowerFalloffValue"};
  if (key == QLatin1String("upperFalloffValue") || key == QLatin1String("lowerFalloffValue")) return {"values"};
  return {};
}

// --- Setters -----------------------------------------------------------------------------------

void LWCircularSlider::changed() {
  // Old and new values are not compared, so valuesChanged may also be emitted when nothing
  // differs.
  update();
  emit valuesChanged();
}

// The take methods store a value, repaint and emit valuesChanged, but neither write to the
// bindings nor send the action; the set methods add those two steps. Use take when a larger change
// will do the reporting once at its end, as resetValues does.
void LWCircularSlider::takeValues(const QVariantMap& dictionary) {
  decideShape();
  model_.takeValues(valuesFromDictionary(dictionary));
  changed();
}

// The model must be written first: propagation reads the values back from the slider, so bindings
// receive what the model made of the input rather than the input itself.
void LWCircularSlider::setValues(const QVariantMap& dictionary) {
  takeValues(dictionary);
  propagateValuesForBinding(QStringLiteral("values"));
  sendActionToTarget();
}

void LWCircularSlider::takeMiddleValue(double v) {
  decideShape();
  model_.takeMiddleValue(v);
  changed();
}
void LWCircularSlider::takeUpperValue(double v) {
  decideShape();
  model_.takeUpperValue(v);
  changed();
}
void LWCircularSlider::takeLowerValue(double v) {
  decideShape();
  model_.takeLowerValue(v);
  changed();
}
void LWCircularSlider::takeUpperFalloffValue(double v) {
  decideShape();
  model_.takeUpperFalloffValue(v);
  changed();
}
void LWCircularSlider::takeLowerFalloffValue(double v) {
  decideShape();
  model_.takeLowerFalloffValue(v);
  changed();
}

void LWCircularSlider::setMiddleValue(double v) {
  takeMiddleValue(v);
  propagateValuesForBinding(QStringLiteral("middleValue"));
  sendActionToTarget();
}
void LWCircularSlider::setUpperValue(double v) {
  takeUpperValue(v);
  propagateValuesForBinding(QStringLiteral("upperValue"));
  sendActionToTarget();
}
void LWCircularSlider::setLowerValue(double v) {
  takeLowerValue(v);
  propagateValuesForBinding(QStringLiteral("lowerValue"));
  sendActionToTarget();
}
void LWCircularSlider::setUpperFalloffValue(double v) {
  takeUpperFalloffValue(v);
  propagateValuesForBinding(QStringLiteral("upperFalloffValue"));
  sendActionToTarget();
}
void LWCircularSlider::setLowerFalloffValue(double v) {
  takeLowerFalloffValue(v);
  propagateValuesForBinding(QStringLiteral("lowerFalloffValue"));
  sendActionToTarget();
}

void LWCircularSlider::propagateValuesForBinding(const QString& key) {
  QStringList keys{key};
  keys += keyPathsForValuesAffectingValueForKey(key);
  // The value is looked up by name through the Qt property system, so every key in the lists needs
  // a readable property of exactly that name. Setting "upperValue" sends upperValue, values and
  // middleValue, in that order.
  for (const QString& k : keys) propagateValue(this, property(k.toUtf8().constData()), k);
}

void LWCircularSlider::propagateValuesAffectedByBinding(const QString& key) {
  QStringList keys{key};
  keys += keyPathsForValuesAffectedByValueForKey(key);
  // Without this, "middleValue" would be sent twice, once as the key and once from its own list.
  keys.removeDuplicates();
  for (const QString& k : keys) propagateValue(this, property(k.toUtf8().constData()), k);
}

// A change of limits repaints and emits valuesChanged, but writes nothing to the bindings and
// sends no action.
void LWCircularSlider::setMinValue(double v) {
  decideShape();
  model_.setMinValue(v);
  changed();
}
void LWCircularSlider::setMaxValue(double v) {
  decideShape();
  model_.setMaxValue(v);
  changed();
}
void LWCircularSlider::setWrapsAround(bool on) {
  decideShape();
  model_.setWrapsAround(on);
  // Wrapping decides whether a bar's slot shows the hue image or the three colours, so the cached
  // drawing no longer fits.
  invalidateBackground();
  changed();
}
void LWCircularSlider::setCircular(bool on) {
  decideShape();
  model_.setCircular(on);
  if (on && !field_) initialise(true);  // a bar turned ring gets its field
  invalidateBackground();
  changed();
}
void LWCircularSlider::setShowsUpperLowerThumbs(bool on) {
  decideShape();
  model_.setShowsUpperLowerThumbs(on);
  changed();
}
void LWCircularSlider::setShowsUpperLowerFalloffThumbs(bool on) {
  decideShape();
  model_.setShowsUpperLowerFalloffThumbs(on);
  changed();
}
void LWCircularSlider::setShowsValueIndicator(bool on) {
  if (on == showsValueIndicator_) return;
  showsValueIndicator_ = on;
  // The field gives way to the indicator: with it hidden, drawValue paints the indicated value in
  // the middle of the ring.
  updateFieldVisibility();
  update();
}
void LWCircularSlider::setDefaultValue(double v) { model_.setDefaultValue(v); }

void LWCircularSlider::setColorSpaceModel(int64_t model) {
  // An unchanged model returns early, which keeps the hue image from being rendered again for
  // nothing.
  if (model == colorSpaceModel_) return;
  colorSpaceModel_ = model;
  invalidateBackground();
  update();
}

void LWCircularSlider::setColorGamut(std::shared_ptr<const LWColorGamut> gamut) {
  // Compares the pointers, not the contents: another gamut object with equal contents still has
  // the background rebuilt.
  if (gamut == gamut_) return;
  gamut_ = std::move(gamut);
  invalidateBackground();
  update();
}

void LWCircularSlider::setLowerColor(const QColor& c) {
  lowerColor_ = c;
  // The three colours fill the slot of a bar that does not wrap and play no part in the hue image,
  // so dropping the layer is enough.
  invalidateLayer();
  update();
}
void LWCircularSlider::setMiddleColor(const QColor& c) {
  middleColor_ = c;
  invalidateLayer();
  update();
}
void LWCircularSlider::setUpperColor(const QColor& c) {
  upperColor_ = c;
  invalidateLayer();
  update();
}

void LWCircularSlider::indicateValue(double v) {
  // Stored even while the indicator is hidden, so the right value is there as soon as it is
  // switched on.
  model_.indicateValue(v);
  if (showsValueIndicator_) update();
}

// The spread can move several thumbs, so the whole range goes out under "values", with one action
// for all of it.
void LWCircularSlider::setSpreadInDegrees(double degrees) {
  model_.takeSpreadInDegrees(degrees);
  changed();
  propagateValuesForBinding(QStringLiteral("values"));
  sendActionToTarget();
}

void LWCircularSlider::setSpread(int tag) { setSpreadInDegrees(CircularSliderModel::spreadForTag(tag)); }

void LWCircularSlider::resetValues() {
  if (wrapsAround()) {
    // The quiet take keeps this to one report: setSpreadInDegrees then sends the new middle and
    // the new spread together.
    takeMiddleValue(defaultValue());
    setSpreadInDegrees(20.0);
    return;
  }
  model_.takeResetValues();
  changed();
  propagateValuesForBinding(QStringLiteral("values"));
  sendActionToTarget();
}

// Differs from resetValues on a wrapping slider: the spread returns to 20 degrees, but the middle
// is not put back to the default.
void LWCircularSlider::resetAllThumbs() {
  if (wrapsAround()) {
    setSpreadInDegrees(20.0);
    return;
  }
  model_.takeResetAllThumbs();
  changed();
  propagateValuesForBinding(QStringLiteral("values"));
  sendActionToTarget();
}

// Resets the falloff, not the bound: it is placed one step outside the lower bound. With the bound
// at 0.3 and a step of 0.05, the falloff goes to 0.25. The upper side mirrors this with a plus.
void LWCircularSlider::resetLowerThumb() {
  setLowerFalloffValue(lowerValue() - model_.resetFalloffStep());
  model_.clampStoredOffsets();
  changed();
}

void LWCircularSlider::resetUpperThumb() {
  setUpperFalloffValue(upperValue() + model_.resetFalloffStep());
  model_.clampStoredOffsets();
  changed();
}

QColor LWCircularSlider::saturatedSRGBforValue() const {
  // Without a gamut there is no hue to compute, so a light grey stands in.
  if (!gamut_) return QColor::fromRgbF(0.75f, 0.75f, 0.75f);
  Matrix3x3 m{};
  gamut_->copy_XYZ_to_RGB_matrix(&m);
  // Slider values are turns, the colour function takes radians: 0.25 becomes a quarter circle,
  // about 1.571.
  const ColorRecord c = rgbForHueAngle(LWTurnsToRadians(middleValue()), gamut_.get(), colorSpaceModel_, m);
  return QColor::fromRgbF(float(c.c[0]), float(c.c[1]), float(c.c[2]));
}

// Does nothing when a gamut is already set. Until there is one, backgroundImage returns a null
// image and the hue slot stays without its wheel.
void LWCircularSlider::buildColorGamut() {
  if (gamut_) return;
  static std::mutex lock;
  // The lock is static, so it is shared by all sliders and their gamuts are built one at a time.
  std::lock_guard<std::mutex> guard(lock);
  // A gamut is made for LChab or LChuv; any other model gets the LChuv one, while colorSpaceModel_
  // itself keeps its value.
  const int64_t model = colorSpaceModel_ == kColorModelLChab ? kColorModelLChab : kColorModelLChuv;
  setColorGamut(LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], model));
}

// --- Geometry ------------------------------------------------------------------------------------

bool LWCircularSlider::isVertical() const { return G::isVertical(QSizeF(size())); }

QPainterPath LWCircularSlider::bezierPathForControlPart(int part) const {
  return G::bezierPathForControlPart(model_, QSizeF(size()), part);
}

// Expects a point with y up, as the paths have it; event positions must go through yUpPoint first.
int LWCircularSlider::controlPartUnderPoint(QPointF p) const {
  return G::controlPartUnderPoint(model_, QSizeF(size()), p);
}

QPointF LWCircularSlider::yUpPoint(QPointF widgetPoint) const { return LWFlippedPoint(widgetPoint, height()); }

void LWCircularSlider::placeField() {
  if (!field_) return;
  const QRectF r = LWCenterRectInRect(QRectF(0, 0, 48, 16), QRectF(0, 0, width(), height()), true);
  field_->setGeometry(r.toRect());
}

void LWCircularSlider::updateFieldVisibility() {
  if (!field_) return;
  // Hidden during a press and while the indicator shows. drawValue checks this visibility and
  // paints the number in the field's place, so the two never overlap.
  field_->setVisible(!model_.mouseIsDown() && !showsValueIndicator_);
}

// --- Mouse -----------------------------------------------------------------------------------------

void LWCircularSlider::press(QMouseEvent* event, int clickCount) {
  // A press picks the part and records where it was grabbed, mouseEvent then moves that part, and
  // finishPress clears the state again. A disabled slider stops here, before any of that state is
  // touched.
  if (!isEnabled()) return;
  event->accept();
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  // Kept for the release, which is where a double click does its reset.
  clickCount_ = clickCount;
  const QPointF p = yUpPoint(event->position());
  model_.setMouseIsDown(true);
  mouseDownPoint_ = p;
  int part = controlPartUnderPoint(p);
  model_.setTrackedPart(part);
  // A miss still leaves the mouse flag set, but with no tracked part: moves are ignored, and the
  // release has no undo group to end.
  if (part == kSliderPartNone) return;
  updateFieldVisibility();
  // Opened before the first value changes, so that the jump of a slot press below falls into the
  // same group as the drag.
  undoGroup_.begin(this);
  const double pointer = G::pointerValue(model_, QSizeF(size()), p);
  const double downValue = part == kSliderPartSlot ? pointer : model_.valueForControlPart(part);
  model_.setMouseDownValue(downValue);
  // The distance from pointer to thumb is kept for the whole drag, so a thumb grabbed off centre
  // does not jump. On a bar, a thumb at 0.50 grabbed at 0.52 gives -0.02, and moving the pointer
  // to 0.62 sets 0.60. On a ring the short way round counts: pointer 0.99 and thumb 0.01 give
  // +0.02, not -0.98.
  pointerOffset_ = circular() ? LWSignedHueDelta(pointer, downValue, model_.wrapDistance()) : downValue - pointer;
  lastValue_ = downValue;
  update();
  // A press on the bare slot becomes a drag of the middle thumb. The offset is zero in this case,
  // so the thumb goes straight to the pointer.
  if (part == kSliderPartSlot) {
    model_.setTrackedPart(kSliderPartMiddle);
    mouseEvent(p);
  }
}

void LWCircularSlider::mouseEvent(QPointF p) {
  const QSizeF s(size());
  double v;
  if (circular()) {
    const double W = model_.wrapDistance();
    v = G::polarCoordsFromLocalPoint(model_, s, p).value + pointerOffset_;
    // The angle starts again after each turn, so the value is rebuilt as the last one plus the
    // shortest step. With a wrap distance of 1, going from 0.98 to an angle of 0.03 gives 1.03,
    // and the drag carries on across the seam instead of leaping back.
    v = lastValue_ + LWSignedHueDelta(lastValue_, v, W);
    const double down = model_.mouseDownValue();
    // Circling on and on is held to 100 turns either side of the value at mouse-down.
    v = std::clamp(v, down - 100 * W, down + 100 * W);
  } else {
    v = G::valueFromLocalPoint(model_, s, p) + pointerOffset_;
    // The inner max keeps the clamp valid when the maximum lies below the minimum, since
    // std::clamp is undefined for reversed bounds; everything then lands on the minimum.
    if (!wrapsAround()) v = std::clamp(v, minValue(), std::max(minValue(), maxValue()));
  }
  switch (model_.trackedPart()) {
    case kSliderPartMiddle: setMiddleValue(v); break;
    case kSliderPartLower: setLowerValue(v); break;
    case kSliderPartUpper: setUpperValue(v); break;
    case kSliderPartLowerFalloff: setLowerFalloffValue(v); break;
    case kSliderPartUpperFalloff: setUpperFalloffValue(v); break;
    default: return;
  }
  // Remembers the value asked for, not what the model kept, so the next step on a ring is measured
  // from the pointer's own path.
  lastValue_ = v;
}

void LWCircularSlider::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = yUpPoint(event->position());
  if (event->buttons() & Qt::LeftButton) {
    if (model_.mouseIsDown() && model_.trackedPart() != kSliderPartNone) {
      mouseEvent(p);
      if (continuous_) sendActionToTarget();
    }
    return;
  }
  // The bounding box also takes in a ring's hole and corners. The pointer counts as inside there,
  // but a value is offered only over the slot itself, not over a thumb.
  const bool inside = bezierPathForControlPart(kSliderPartSlot).boundingRect().contains(p);
  hover_.moved(this, inside, [&]() -> std::optional<double> {
    if (controlPartUnderPoint(p) != kSliderPartSlot) return std::nullopt;
    return G::pointerValue(model_, QSizeF(size()), p);
  });
}

void LWCircularSlider::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hover_.left(this);
}

void LWCircularSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // A release without a press under way is ignored, for instance after hideEvent has already ended
  // the press.
  if (!model_.mouseIsDown()) return;
  const QPointF p = yUpPoint(event->position());
  // Cleared before finishPress, whose field update would otherwise keep the field hidden.
  model_.setMouseIsDown(false);
  mouseDownPoint_ = QPointF();
  if (model_.trackedPart() == kSliderPartNone) return;
  if (clickCount_ == 2) {
    switch (model_.trackedPart()) {
      case kSliderPartUpper: resetUpperThumb(); break;
      case kSliderPartLower: resetLowerThumb(); break;
      // A double click on the bare slot also arrives here, because press has turned it into the
      // middle part.
      case kSliderPartMiddle: resetAllThumbs(); break;
      default: break;
    }
  } else if (!continuous_) {
    // A slider that is not continuous takes the release point as one last move. The flag goes up
    // again around it, so the model sees it in the same state as the moves before.
    model_.setMouseIsDown(true);
    mouseEvent(p);
    model_.setMouseIsDown(false);
    sendActionToTarget();
  }
  // Every release leaves the stored offsets clamped, so the single-value getters agree with "values".
  model_.clampStoredOffsets();
  finishPress(false);
}

// The common end of a press, for release and hiding; the caller clears the mouse flag first. The
// undo group closes last, so whatever listeners do on valuesChanged still belongs to it.
void LWCircularSlider::finishPress(bool) {
  model_.setTrackedPart(kSliderPartNone);
  model_.setMouseDownValue(0.0);
  pointerOffset_ = 0.0;
  lastValue_ = 0.0;
  updateFieldVisibility();
  changed();
  undoGroup_.end();
}

void LWCircularSlider::hideEvent(QHideEvent* event) {
  // Hiding drops the mouse grab: the press ends here.
  if (model_.mouseIsDown()) {
    model_.setMouseIsDown(false);
    if (model_.trackedPart() != kSliderPartNone) {
      // No last move and no action here: the value reached by the drag so far stands, with its
      // offsets clamped as on a release.
      model_.clampStoredOffsets();
      finishPress(false);
    }
  }
  // Runs for every hide, also with no press or just after finishPress, so end() has to accept
  // being called without an open group.
  undoGroup_.end();
  QWidget::hideEvent(event);
}

bool LWCircularSlider::event(QEvent* event) {
  // Taken out of its view tree: the slider's and its field's bindings end.
  if (event->type() == QEvent::ParentChange && !parentWidget()) {
    // Moving to another parent keeps the bindings; this happens only when no parent is left. The
    // field's binding is separate and has to be ended by itself.
    if (field_) unbind(field_, QStringLiteral("value"));
    for (const char* key : {"values", "middleValue", "upperValue", "lowerValue", "upperFalloffValue",
                            "lowerFalloffValue"})
      unbind(this, QString::fromLatin1(key));
  }
  return QWidget::event(event);
}

void LWCircularSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
    // LWCachedLayer notices a new size or pixel ratio but not a new state or palette, so the layer
    // is dropped by hand. The hue image does not depend on either and is kept.
    invalidateLayer();
    update();
  }
  QWidget::changeEvent(event);
}

// --- Contextual menu ---------------------------------------------------------------------------

std::unique_ptr<QMenu> LWCircularSlider::contextualMenuForPart(int part) {
  if (part == kSliderPartNone) return nullptr;
  // The caller owns the menu. The slider is its Qt parent as well, which is harmless as long as
  // the menu is deleted first, since a deleted child leaves its parent's list.
  auto menu = std::make_unique<QMenu>(QStringLiteral("Contextual Menu"), this);
  if (part == kSliderPartLower)
    menu->addAction(QStringLiteral("Reset Lower Falloff"), this, &LWCircularSlider::resetLowerThumb);
  else if (part == kSliderPartUpper)
    menu->addAction(QStringLiteral("Reset Upper Falloff"), this, &LWCircularSlider::resetUpperThumb);
  else
    menu->addAction(QStringLiteral("Reset Slider"), this, &LWCircularSlider::resetAllThumbs);
  return menu;
}

void LWCircularSlider::contextMenuEvent(QContextMenuEvent* event) {
  menuPart_ = controlPartUnderPoint(yUpPoint(event->pos()));
  if (menuPart_ != kSliderPartNone && isEnabled()) {
    if (std::unique_ptr<QMenu> menu = contextualMenuForPart(menuPart_)) menu->exec(event->globalPos());
    event->accept();
  } else {
    event->ignore();
  }
  // exec returns when the menu closes, so menuPart_ names the clicked part just while the menu is
  // open.
  menuPart_ = kSliderPartNone;
}

// --- Keyboard (bars; a ring's field takes its own keys) ------------------------------------------

void LWCircularSlider::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool vertical = isVertical();
  int direction = 0;
  // Taken together, these four lines make Right and Up raise the value and Left and Down lower it,
  // whichever way the bar lies.
  if (key == Qt::Key_Right || (vertical && key == Qt::Key_Up)) direction = 1;
  if (key == Qt::Key_Left || (vertical && key == Qt::Key_Down)) direction = -1;
  if (key == Qt::Key_Up && !vertical) direction = 1;
  if (key == Qt::Key_Down && !vertical) direction = -1;
  if (direction == 0 || !isEnabled()) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A hundredth of the range, or a tenth with Shift: 0.01 or 0.1 for a range from 0 to 1.
  const double step = (maxValue() - minValue()) / ((event->modifiers() & Qt::ShiftModifier) ? 10.0 : 100.0);
  setMiddleValue(middleValue() + direction * step);
  event->accept();
}

void LWCircularSlider::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus outline is part of paintEvent, so gaining or losing focus needs a repaint.
  update();
}

void LWCircularSlider::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

// --- Drawing -------------------------------------------------------------------------------------------

QImage LWCircularSlider::backgroundImage(qreal dpr) {
  if (!gamut_) return {};
  const QRectF slot = bezierPathForControlPart(kSliderPartSlot).boundingRect();
  // The small subtraction absorbs rounding noise: a product of 200.00000000000003 must give 200
  // pixels, not 201.
  const QSize pixels(int(std::ceil(slot.width() * dpr - 1e-9)), int(std::ceil(slot.height() * dpr - 1e-9)));
  // Checks size and ratio alone; a new gamut, colour model or wrapping must clear the image
  // through invalidateBackground.
  if (!background_.isNull() && background_.size() == pixels && background_.devicePixelRatio() == dpr)
    return background_;
  const LWHueBackgroundShape shape = circular()       ? LWHueBackgroundShape::Ring
                                     : isVertical() ? LWHueBackgroundShape::VerticalBar
                                                    : LWHueBackgroundShape::HorizontalBar;
  background_ = LWHueBackgroundImage(gamut_.get(), colorSpaceModel_, pixels, dpr, shape);
  return background_;
}

QImage LWCircularSlider::slotLayerForTesting(qreal dpr) {
  // paintEvent draws this very image. The lambda runs only when the layer is rebuilt, and the hue
  // image inside has its own cache, so switching between enabled and disabled does not render the
  // hues again.
  return LWCachedLayer(layer_, *this, dpr, [&](QPainter& p) {
    const QPainterPath slot = bezierPathForControlPart(kSliderPartSlot);
    const bool enabled = isEnabled();
    LWDrawSliderSlot(p, slot, enabled, [&](QPainter& painter) {
      if (!enabled) {
        painter.fillPath(slot, LWDisabledSlotColor());
      } else if (circular() || wrapsAround()) {
        const QImage wheel = backgroundImage(dpr);
        if (wheel.isNull()) return;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setWorldTransform(QTransform());  // images are drawn unflipped, row 0 at the top
        // With the flip removed, the slot's rectangle has to be converted to y down itself. The
        // pixel ratio is not part of the world transform, so its scaling still applies.
        painter.drawImage(LWFlippedRect(slot.boundingRect(), height()), wheel);
        painter.restore();
      } else {
        LWFillSliderSlotWithColors(painter, slot, lowerColor_, middleColor_, upperColor_, isVertical());
      }
    });
  });
}

void LWCircularSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qreal dpr = LWPainterPixelRatio(p);
  p.drawImage(QRectF(0, 0, width(), height()), slotLayerForTesting(dpr));
  {
    LWFlippedPainter flip(p, height());
    const bool enabled = isEnabled();
    const QSizeF s(size());
    const auto draw = [&](int part, const QGradientStops& gradient) {
      // Bounds share one outline, falloffs another (mirrored by their placement).
      const int shapeKey = part == kSliderPartUpper ? kSliderPartLower
                           : part == kSliderPartUpperFalloff ? kSliderPartLowerFalloff
                                                             : part;
      LWDrawSliderThumb(p, G::thumbShape(part), G::thumbPlacement(model_, s, part), shapeKey, gradient, enabled,
                        halos_);
    };
    const auto thumb = [&](int part) {
      const bool active = model_.mouseIsDown() && model_.trackedPart() == part;
      draw(part, active ? controlThumbMouseDownGradient() : controlThumbMouseUpGradient());
    };
    // Later thumbs cover earlier ones: falloffs lie lowest, then the bounds, then the middle, with
    // the indicator on top.
    if (showsUpperLowerFalloffThumbs()) {
      thumb(kSliderPartLowerFalloff);
      thumb(kSliderPartUpperFalloff);
    }
    if (showsUpperLowerThumbs()) {
      thumb(kSliderPartLower);
      thumb(kSliderPartUpper);
    }
    thumb(kSliderPartMiddle);
    if (showsValueIndicator_) draw(kSliderPartValueIndicator, controlThumbMouseUpGradient());
  }
  // Drawn after the block that holds the flip, so the text stands upright; the focus outline below
  // therefore needs its path flipped explicitly.
  if (circular()) drawValue(p);
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath slot = LWFlippedPath(bezierPathForControlPart(kSliderPartSlot), height());
    p.drawPath(slot);
  }
}

void LWCircularSlider::drawValue(QPainter& p) {
  if (field_ && field_->isVisible()) return;
  double value = 0.0;
  const int part = model_.mouseIsDown() ? model_.trackedPart() : kSliderPartNone;
  // During a drag the number follows the dragged thumb. The range test depends on the order of the
  // part constants, so a new part must not be put between these two unless it has a value to show.
  if (part >= kSliderPartMiddle && part <= kSliderPartUpperFalloff)
    value = model_.valueForControlPart(part);
  else if (part == kSliderPartNone)
    value = showsValueIndicator_ ? model_.indicatedValue() : model_.middleValue();
  // Turns to degrees: 0.25 is shown as 90.
  const QString text = LWSliderValueField::textForDegrees(value * 360.0);
  QFont small = font();
  // The same size rule as for the field in initialise, so the number does not change size when the
  // field hides.
  small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
  p.setFont(small);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, text);
}
