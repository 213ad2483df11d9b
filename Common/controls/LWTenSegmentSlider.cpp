// The ten-segment curve slider: eleven thumbs at 0 %, 10 %, ... 100 % of a curve, bound through
// "values" (the curve dictionary); a grabbed thumb locks and walls in later drags.
#include "LWTenSegmentSlider.h"

#include "BezierPath+LWControls.h"
#include "Bindings.h"
#include "Gradient+LWExtras.h"
#include "LWCachedLayer.h"
#include "LWColorMath.h"
#include "LWFlippedGeometry.h"
#include "LWNamedGreys.h"
#include "UndoManager.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns presses, drags, arrow keys and menu choices into changes of the curve held by model_, and
// paints that curve as thumbs beside a slot. Pointer positions are first flipped to y-up points
// and matched to a control part. Edits then go through setValue() or setValues(), which update the
// model, request a repaint, propagate "values" and send the action; takeValue() and takeValues()
// stop after the repaint and the signal. For a press that hits a part, controlPart_ and the undo
// group last until endPress().
constexpr double kTrackInset = 13.0;
// Both outlines share halos_, so their keys must differ or one would be drawn with the other's
// halo.
constexpr int kThumbShape = 1;
constexpr int kIndicatorShape = 2;

// Centred on x = 0 with its base at y = 0, so thumbPlacement() can move it straight to a position
// on the track.
QPainterPath thumbShape() { return bezierPathForSliderThumb_45_InRect(QRectF(-4.125, 0, 8.25, 12)); }

}  // namespace

LWTenSegmentSlider::LWTenSegmentSlider(QWidget* parent) : LWCountedPressWidget(parent) {
  // Without tracking, Qt sends moves only while a button is down and the hover notification would
  // never be posted.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

LWTenSegmentSlider::~LWTenSegmentSlider() {
  // Closes a group left open when the slider is destroyed in the middle of a drag.
  undoGroup_.end();
  unbindAll(this);
}

void LWTenSegmentSlider::setUndoManager(UndoManager* manager) {
  setProperty("undoManager", QVariant::fromValue(manager));
}

// --- Values ----------------------------------------------------------------------------------

QString LWTenSegmentSlider::keyForThumbIndex(int index) { return QString::asprintf("thumb_%02d0", index); }

QVariantMap LWTenSegmentSlider::defaultValues() {
  QVariantMap d;
  const LWTenSegmentSliderModel::Curve c = LWTenSegmentSliderModel::defaultValues();
  // The key is the percentage in three digits: index 3 gives "thumb_030" and index 10 "thumb_100",
  // so the map's sorted order is also the thumb order.
  for (int i = 0; i < LWTenSegmentSliderModel::kThumbCount; ++i) d.insert(keyForThumbIndex(i), c[size_t(i)]);
  return d;
}

// The two limits name each other, so propagating one of them sends both; other keys, "values"
// included, go alone.
QStringList LWTenSegmentSlider::keyPathsForValuesAffectingValueForKey(const QString& key) {
  if (key == QLatin1String("minValue")) return {"maxValue"};
  if (key == QLatin1String("maxValue")) return {"minValue"};
  return {};
}

QVariantMap LWTenSegmentSlider::values() const {
  QVariantMap d;
  for (int i = 0; i < LWTenSegmentSliderModel::kThumbCount; ++i)
    d.insert(keyForThumbIndex(i), model_.thumb(i).doubleValue);
  return d;
}

namespace {

LWTenSegmentSliderModel::Curve curveFrom(const QVariantMap& d) {
  LWTenSegmentSliderModel::Curve c{};
  for (int i = 0; i < LWTenSegmentSliderModel::kThumbCount; ++i) {
    const QVariant v = d.value(LWTenSegmentSlider::keyForThumbIndex(i));
    bool ok = false;
    const double x = v.toDouble(&ok);
    // A missing or non-numeric entry becomes 0, so an incomplete dictionary does not leave the
    // other thumbs as they were.
    c[size_t(i)] = v.isValid() ? (ok ? x : 0.0) : 0.0;
  }
  return c;
}

}  // namespace

void LWTenSegmentSlider::changed() {
  update();
  emit valuesChanged();
}

void LWTenSegmentSlider::takeValues(const QVariantMap& curve) {
  model_.takeValues(curveFrom(curve));
  changed();
}

void LWTenSegmentSlider::setValues(const QVariantMap& curve) {
  model_.takeValuesUnlockingChanged(curveFrom(curve));
  changed();
  // Must follow the model's update, because the propagated curve is read back through the "values"
  // property.
  propagateValuesForBinding(QStringLiteral("values"));
  sendActionToTarget();
}

void LWTenSegmentSlider::takeValue(double v, LWSliderThumb* thumb) {
  model_.takeValue(v, model_.indexOfThumb(thumb));
  changed();
}

// Moves one thumb, but propagates the whole curve, since that is what the binding holds. `thumb`
// must point into model_, where its index is looked up.
void LWTenSegmentSlider::setValue(double v, LWSliderThumb* thumb) {
  takeValue(v, thumb);
  propagateValuesForBinding(QStringLiteral("values"));
  sendActionToTarget();
}

void LWTenSegmentSlider::sequenceValues() {
  model_.sequenceValues();
  changed();
}

void LWTenSegmentSlider::propagateValuesForBinding(const QString& key) {
  QStringList keys{key};
  keys += keyPathsForValuesAffectingValueForKey(key);
  for (const QString& k : keys) propagateValue(this, property(k.toUtf8().constData()), k);
}

void LWTenSegmentSlider::setMinValue(double v) {
  model_.setMinValue(v);
  changed();
}

void LWTenSegmentSlider::setMaxValue(double v) {
  model_.setMaxValue(v);
  changed();
}

void LWTenSegmentSlider::indicateValue(double v) {
  // The model takes the value even while the indicator is hidden, so showing it later needs no new
  // call.
  model_.indicateValue(v);
  if (showsValueIndicator_) update();
}

void LWTenSegmentSlider::setShowsValueIndicator(bool on) {
  if (on == showsValueIndicator_) return;
  showsValueIndicator_ = on;
  update();
}

void LWTenSegmentSlider::setLowerColor(const QColor& c) {
  lowerColor_ = c;
  // The slot's gradient is baked into the cached layer; update() alone would paint the old colours
  // again.
  layer_ = QImage();
  update();
}
void LWTenSegmentSlider::setMiddleColor(const QColor& c) {
  middleColor_ = c;
  layer_ = QImage();
  update();
}
void LWTenSegmentSlider::setUpperColor(const QColor& c) {
  upperColor_ = c;
  layer_ = QImage();
  update();
}

void LWTenSegmentSlider::resetAllThumbs() {
  // All locks are released before the default curve goes in. Ending in setValues() makes a reset
  // reach the binding and the target as other edits do.
  model_.unlockAll();
  setValues(defaultValues());
}

void LWTenSegmentSlider::unlockThumb() {
  // Relies on controlPartUnderMenu_, which contextualMenuForPart() sets and contextMenuEvent()
  // clears once the menu has closed.
  if (LWSliderThumb* t = sliderThumbForControlPart(controlPartUnderMenu_)) {
    t->locked = false;
    update();
  }
}

// --- Geometry ----------------------------------------------------------------------------------

double LWTenSegmentSlider::valueFromLocalPoint(QPointF p) const {
  // The track runs from 13 points after one end to 13 before the other. With a width of 226 and
  // limits 0 and 100 it is 200 points long, and x = 63 gives 25. localPointFromValue() is the
  // inverse.
  const double extent = isVertical() ? height() : width();
  return LWMapRange(isVertical() ? p.y() : p.x(), kTrackInset, extent - kTrackInset, minValue(), maxValue());
}

QPointF LWTenSegmentSlider::localPointFromValue(double v) const {
  const double extent = isVertical() ? height() : width();
  const double along = LWMapRange(v, minValue(), maxValue(), kTrackInset, extent - kTrackInset);
  return isVertical() ? QPointF(width() / 2.0, along) : QPointF(along, height() / 2.0);
}

double LWTenSegmentSlider::valueForControlPart(int part) const {
  if (part >= kPartFirstThumb && part <= kPartLastThumb) return model_.thumb(part - kPartFirstThumb).doubleValue;
  return 0.0;
}

// Returns null for the slot, the indicator and no part; callers use that to tell whether a thumb
// was hit.
LWSliderThumb* LWTenSegmentSlider::sliderThumbForControlPart(int part) {
  if (part >= kPartFirstThumb && part <= kPartLastThumb) return &model_.thumb(part - kPartFirstThumb);
  return nullptr;
}

int LWTenSegmentSlider::controlPartForSliderThumb(const LWSliderThumb* thumb) const {
  const int i = model_.indexOfThumb(thumb);
  return i < 0 ? kPartNone : i + kPartFirstThumb;
}

QTransform LWTenSegmentSlider::thumbPlacement(double value, bool indicator) const {
  const QPointF at = localPointFromValue(value);
  const double offset = indicator ? 2.0 : 18.0;
  // The turn comes first, about the shape's own origin, then the move. It sends local (0, 12) to
  // (12, 0), so an upright thumb points to the right and its tip lands at x = 18 + 12 = 30.
  if (isVertical()) {
    QTransform rotation;
    rotation.rotateRadians(-kLWPi / 2);
    return rotation * QTransform::fromTranslate(offset, at.y());
  }
  return QTransform::fromTranslate(at.x(), offset);
}

QPainterPath LWTenSegmentSlider::bezierPathForControlPart(int part) const {
  if (part == kPartSlot) {
    QPainterPath p;
    if (isVertical())
      p.addRoundedRect(QRectF(10.5, 13.5, 6, height() - 26), 3, 3);
    else
      p.addRoundedRect(QRectF(13.5, 10.5, width() - 26, 6), 3, 3);
    return p;
  }
  if (part >= kPartFirstThumb && part <= kPartLastThumb)
    return thumbPlacement(valueForControlPart(part), false).map(thumbShape());
  if (part == kPartIndicator)
    return thumbPlacement(model_.indicatedValue(), true).map(bezierPathForSliderValueIndicator());
  return {};
}

int LWTenSegmentSlider::controlPartUnderPoint(QPointF p) const {
  const double v = valueFromLocalPoint(p);
  const double mid = (minValue() + maxValue()) / 2;
  // The search order decides between overlapping thumbs and runs in opposite directions in the two
  // halves. With thumbs 8, 9 and 10 piled up at the maximum, 8 is found first; with 0, 1 and 2 at
  // the minimum, 2 is. Either way it is the one next to the rest of the curve.
  if (v >= mid) {
    for (int part = kPartSlot; part <= kPartIndicator; ++part)
      if (bezierPathForControlPart(part).contains(p)) return part;
  } else {
    for (int part = kPartIndicator; part >= kPartSlot; --part)
      if (bezierPathForControlPart(part).contains(p)) return part;
  }
  return kPartNone;
}

QPointF LWTenSegmentSlider::yUpPoint(QPointF widgetPoint) const { return LWFlippedPoint(widgetPoint, height()); }

// --- Mouse ---------------------------------------------------------------------------------------

void LWTenSegmentSlider::press(QMouseEvent* event, int clickCount) {
  if (!isEnabled()) return;
  event->accept();
  setFocus(Qt::MouseFocusReason);
  clickCount_ = clickCount;
  const QPointF p = yUpPoint(event->position());
  mouseIsDown_ = true;
  mouseDownPoint_ = p;
  controlPart_ = controlPartUnderPoint(p);
  // A press on empty space opens no undo group, and the release returns early for the same reason.
  if (controlPart_ == kPartNone) return;
  // Opened before any value changes, so all the steps of a drag fall into one group.
  undoGroup_.begin(this);
  const double v = valueFromLocalPoint(p);
  if (controlPart_ != kPartSlot) {
    mouseDownValue_ = valueForControlPart(controlPart_);
    if (LWSliderThumb* t = sliderThumbForControlPart(controlPart_)) {
      // The grab itself locks the thumb, even if the pointer never moves.
      t->locked = true;
      focusedThumb_ = controlPart_ - kPartFirstThumb;
    }
  } else {
    mouseDownValue_ = v;
  }
  // Keeps the thumb from jumping to the pointer. A thumb at 50 grabbed where the track reads 52
  // gives an offset of -2, and dragging to 60 sets 58.
  mouseDownPointValueOffset_ = mouseDownValue_ - v;
  update();
}

void LWTenSegmentSlider::mouseEvent(QPointF p) {
  const double value = valueFromLocalPoint(p) + mouseDownPointValueOffset_;
  // A press on the slot has no thumb, so dragging from there changes nothing.
  if (LWSliderThumb* t = sliderThumbForControlPart(controlPart_)) setValue(value, t);
}

void LWTenSegmentSlider::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = yUpPoint(event->position());
  if (event->buttons() & Qt::LeftButton) {
    if (mouseIsDown_ && controlPart_ != kPartNone) {
      mouseEvent(p);
      if (continuous_) sendActionToTarget();
    }
    return;
  }
  // The box test decides whether the pointer counts as inside; the stricter path test decides
  // whether there is a value, so the rounded corners of the box post none.
  hover_.moved(this, bezierPathForControlPart(kPartSlot).boundingRect().contains(p), [&]() -> std::optional<double> {
    if (controlPartUnderPoint(p) != kPartSlot) return std::nullopt;
    return valueFromLocalPoint(p);
  });
}

void LWTenSegmentSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  if (!mouseIsDown_) return;
  mouseIsDown_ = false;
  mouseDownPoint_ = QPointF();
  if (controlPart_ == kPartNone) return;
  if (clickCount_ == 2) {
    // Runs before endPress(), so the reset lands in the undo group opened by the second press.
    if (sliderThumbForControlPart(controlPart_)) resetAllThumbs();
  } else if (!continuous_) {
    mouseEvent(yUpPoint(event->position()));
    sendActionToTarget();
  }
  endPress();
}

// Leaves mouseIsDown_ alone: both callers clear it first, so the repaint requested here no longer
// shows a pressed thumb.
void LWTenSegmentSlider::endPress() {
  controlPart_ = kPartNone;
  mouseDownValue_ = 0.0;
  mouseDownPointValueOffset_ = 0.0;
  update();
  undoGroup_.end();
}

void LWTenSegmentSlider::hideEvent(QHideEvent* event) {
  // A hidden widget may never get the release, so the drag is finished here.
  if (mouseIsDown_) {
    mouseIsDown_ = false;
    endPress();
  }
  // Also reached with no press under way or after endPress() has ended the group, so end() has to
  // accept being called with none open.
  undoGroup_.end();
  QWidget::hideEvent(event);
}

void LWTenSegmentSlider::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hover_.left(this);
}

void LWTenSegmentSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // The slot's fill, shadow and outline differ between the enabled and disabled states, and all
    // of them are in the cached layer.
    layer_ = QImage();
    update();
  }
  QWidget::changeEvent(event);
}

void LWTenSegmentSlider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layer_ = QImage();
}

// --- Menu and keys -------------------------------------------------------------------------------

std::unique_ptr<QMenu> LWTenSegmentSlider::contextualMenuForPart(int part) {
  controlPartUnderMenu_ = part;
  if (part == kPartNone) return nullptr;
  // The returned pointer owns the menu. Deleting it also takes it off the slider's list of
  // children, so it is not deleted twice.
  auto menu = std::make_unique<QMenu>(QStringLiteral("Contextual Menu"), this);
  const LWSliderThumb* t = sliderThumbForControlPart(part);
  if (t && t->locked) {
    menu->addAction(QStringLiteral("Unlock Thumb"), this, &LWTenSegmentSlider::unlockThumb);
    menu->addSeparator();
  }
  menu->addAction(QStringLiteral("Reset Slider"), this, &LWTenSegmentSlider::resetAllThumbs);
  return menu;
}

void LWTenSegmentSlider::contextMenuEvent(QContextMenuEvent* event) {
  const int part = isEnabled() ? controlPartUnderPoint(yUpPoint(event->pos())) : kPartNone;
  if (std::unique_ptr<QMenu> menu = contextualMenuForPart(part)) {
    // exec() returns only after the chosen action has run, so controlPartUnderMenu_ is still set
    // when unlockThumb() needs it and can be cleared afterwards.
    menu->exec(event->globalPos());
    event->accept();
  } else {
    event->ignore();
  }
  controlPartUnderMenu_ = kPartNone;
}

void LWTenSegmentSlider::keyPressEvent(QKeyEvent* event) {
  // Keyboard: the arrows along the slider move the focused thumb (as a grab does, it locks),
  // the arrows across it choose the thumb.
  const int key = event->key();
  const bool vertical = isVertical();
  const int alongUp = vertical ? Qt::Key_Up : Qt::Key_Right, alongDown = vertical ? Qt::Key_Down : Qt::Key_Left;
  const int acrossNext = vertical ? Qt::Key_Right : Qt::Key_Up, acrossPrev = vertical ? Qt::Key_Left : Qt::Key_Down;
  // Other keys, and all keys while disabled, go to QWidget, so they can still reach the parent.
  if (!isEnabled() || (key != alongUp && key != alongDown && key != acrossNext && key != acrossPrev)) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  if (key == acrossNext || key == acrossPrev) {
    // Stops at the first and last thumb instead of wrapping round.
    focusedThumb_ = std::clamp(focusedThumb_ + (key == acrossNext ? 1 : -1), 0, LWTenSegmentSliderModel::kThumbCount - 1);
    update();
    return;
  }
  // A hundredth of the range, or a tenth with Shift: 1 or 10 for limits 0 and 100.
  const double step = (maxValue() - minValue()) / ((event->modifiers() & Qt::ShiftModifier) ? 10.0 : 100.0);
  LWSliderThumb& t = model_.thumb(focusedThumb_);
  t.locked = true;
  setValue(t.doubleValue + (key == alongUp ? step : -step), &t);
}

// --- Drawing -------------------------------------------------------------------------------------------

QImage LWTenSegmentSlider::slotLayer(qreal ratio) {
  // Whatever the callback reads (size, enabled state, the three colours) must clear layer_ when it
  // changes, as the setters and event handlers here do.
  return LWCachedLayer(layer_, *this, ratio, [&](QPainter& p) {
    const QPainterPath slot = bezierPathForControlPart(kPartSlot);
    const bool enabled = isEnabled();
    LWDrawSliderSlot(p, slot, enabled, [&](QPainter& painter) {
      if (enabled)
        LWFillSliderSlotWithColors(painter, slot, lowerColor_, middleColor_, upperColor_, isVertical());
      else
        painter.fillPath(slot, LWDisabledSlotColor());
    });
  });
}

void LWTenSegmentSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const qreal ratio = LWPainterPixelRatio(p);
  // The layer is drawn before the painter is flipped; after the flip it would come out upside
  // down.
  p.drawImage(QRectF(0, 0, width(), height()), slotLayer(ratio));
  LWFlippedPainter flip(p, height());
  const bool enabled = isEnabled();
  const QPainterPath shape = thumbShape();
  LWSliderThumb* active = mouseIsDown_ ? sliderThumbForControlPart(controlPart_) : nullptr;
  // The point that sorting measures from: the dragged thumb's value, or the middle of the range
  // when none is held.
  const double ref = active ? active->doubleValue : (minValue() + maxValue()) / 2;
  std::vector<int> free, locked;
  for (int i = 0; i < LWTenSegmentSliderModel::kThumbCount; ++i) {
    if (&model_.thumb(i) == active) continue;
    (model_.thumb(i).locked ? locked : free).push_back(i);
  }
  // Later thumbs cover earlier ones, so the nearest to `ref` ends on top of its group: with `ref`
  // 50, values 90, 60 and 50 are drawn in that order. Equal distances keep index order through the
  // stable sort.
  const auto farthestFirst = [&](int a, int b) {
    return std::abs(model_.thumb(a).doubleValue - ref) > std::abs(model_.thumb(b).doubleValue - ref);
  };
  std::stable_sort(free.begin(), free.end(), farthestFirst);
  std::stable_sort(locked.begin(), locked.end(), farthestFirst);
  // Free thumbs lie lowest, locked ones over them and the dragged one on top, whatever their
  // distances.
  std::vector<int> order = free;
  order.insert(order.end(), locked.begin(), locked.end());
  if (active) order.push_back(model_.indexOfThumb(active));
  for (int i : order) {
    const LWSliderThumb& t = model_.thumb(i);
    const QTransform placement = thumbPlacement(t.doubleValue, false);
    LWDrawSliderThumb(p, shape, placement, kThumbShape,
                      &t == active ? controlThumbMouseDownGradient() : controlThumbMouseUpGradient(), enabled, halos_);
    if (t.locked) {
      const QRectF b = placement.map(shape).boundingRect();
      // Centres a 4-point dot across the thumb and leaves the same gap at its far end as at its
      // sides. For a box 8.25 wide ending at y = 30 the gap is 2.125, so the dot starts at 30 -
      // 2.125 - 4 = 23.875; with y up, bottom() is the upper edge on screen.
      const QPointF origin = isVertical() ? QPointF(b.right() - (b.height() - 4) / 2 - 4, b.center().y() - 2)
                                          : QPointF(b.center().x() - 2, b.bottom() - (b.width() - 4) / 2 - 4);
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(LWNamedGreys::darkGrayColor());
      p.drawEllipse(QRectF(origin, QSizeF(4, 4)));
      p.restore();
    }
    // Marks the thumb the arrow keys will move. A press also sets focusedThumb_, so the keys carry
    // on from the thumb last grabbed.
    if (hasFocus() && i == focusedThumb_) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(palette().color(QPalette::Highlight), 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawPath(placement.map(shape));
      p.restore();
    }
  }
  // Drawn last, so no thumb can cover the indicator.
  if (showsValueIndicator_)
    LWDrawSliderThumb(p, bezierPathForSliderValueIndicator(), thumbPlacement(model_.indicatedValue(), true),
                      kIndicatorShape, controlThumbMouseUpGradient(), enabled, halos_);
}
