// Where the range slider's values and parts lie: ring and bar geometry in the slider's own y-up
// points, the path of every part and the part under a point.
#include "LWCircularSliderGeometry.h"

#include "BezierPath+LWControls.h"
#include "LWColorMath.h"
#include "LWGeometry.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace LWCircularSliderGeometry {

namespace {

// Both directions of the bar mapping use this same inset. Changing it in one only would make a
// thumb drift away from the pointer that drags it.
constexpr double kTrackInset = 13.0;
// Thumb outlines are 12 high and start here, so they end at 30 points across the bar.
constexpr double kThumbOffset = 18.0;
constexpr double kIndicatorOffset = 2.0;

}  // namespace

// Outlines stand on y = 0, and the bound and falloff ones extend only to positive x. Lower and
// upper share one outline; thumbPlacement mirrors it for one of the two.
QPainterPath thumbShape(int part) {
  switch (part) {
    case kSliderPartMiddle: return bezierPathForSliderThumbInRect(QRectF(-5.5, 0, 11, 12));
    case kSliderPartLower:
    case kSliderPartUpper: return bezierPathForSliderHalfThumbWithTabInRect(QRectF(0, 0, 11, 12));
    case kSliderPartLowerFalloff:
    case kSliderPartUpperFalloff: return bezierPathForSliderThumb_6_InRect(QRectF(0, 0, 11, 12));
    case kSliderPartValueIndicator: return bezierPathForSliderValueIndicator();
    default: return {};
  }
}

// The 12 is the thumb's height and the 2 a margin: in a 100 by 100 frame thumbs stand at radius 36
// and reach 48 of the 50 available.
double thumbRadius(QSizeF size) { return std::min(size.width() / 2, size.height() / 2) - 12 - 2; }

// In a 100 by 100 frame the outer radius is 35, so the thumbs at radius 36 stand just outside the
// slot.
QRectF ringSlotRect(QSizeF size) {
  return LWFitRectInRect(QRectF(0, 0, 100, 100), QRectF(0, 0, size.width(), size.height()).adjusted(15, 15, -15, -15));
}

// An exact square counts as horizontal.
bool isVertical(QSizeF size) { return size.height() > size.width(); }

Polar polarCoordsFromLocalPoint(const CircularSliderModel& m, QSizeF size, QPointF p) {
  const double dx = p.x() - size.width() / 2, dy = p.y() - size.height() / 2;
  double angle = std::atan2(dy, dx);
  // atan2 gives negative angles below the centre. Adding a turn keeps the result continuous from 3
  // o'clock round: 6 o'clock becomes 3/4 of a turn, which is 0.75 on a 0 to 1 range.
  if (angle < 0) angle += kLWTwoPi;
  return Polar{LWMapRange(angle, 0.0, kLWTwoPi, m.minValue(), m.maxValue()), std::hypot(dx, dy)};
}

// Only the coordinate along the bar counts. At width 226 and range 0 to 1, x = 63 gives (63 - 13)
// / 200 = 0.25.
double valueFromLocalPoint(const CircularSliderModel& m, QSizeF size, QPointF p) {
  if (isVertical(size))
    return LWMapRange(p.y(), kTrackInset, size.height() - kTrackInset, m.minValue(), m.maxValue());
  return LWMapRange(p.x(), kTrackInset, size.width() - kTrackInset, m.minValue(), m.maxValue());
}

QPointF localPointFromValue(const CircularSliderModel& m, QSizeF size, double value) {
  if (isVertical(size))
    return QPointF(size.width() / 2,
                   LWMapRange(value, m.minValue(), m.maxValue(), kTrackInset, size.height() - kTrackInset));
  return QPointF(LWMapRange(value, m.minValue(), m.maxValue(), kTrackInset, size.width() - kTrackInset),
                 size.height() / 2);
}

double pointerValue(const CircularSliderModel& m, QSizeF size, QPointF p) {
  return m.circular() ? polarCoordsFromLocalPoint(m, size, p).value : valueFromLocalPoint(m, size, p);
}

QPainterPath bezierPathForControlPart(const CircularSliderModel& m, QSizeF size, int part) {
  if (part == kSliderPartSlot) {
    QPainterPath p;
    if (m.circular()) {
      const QRectF outer = ringSlotRect(size);
      p.addEllipse(outer);
      p.addEllipse(outer.adjusted(6, 6, -6, -6));
      // Odd-even filling makes the inner circle a hole, so a point in the middle of the ring does
      // not hit the slot.
      p.setFillRule(Qt::OddEvenFill);
    } else if (isVertical(size)) {
      p.addRoundedRect(QRectF(10.5, 13.5, 6, size.height() - 26), 3, 3);
    } else {
      p.addRoundedRect(QRectF(13.5, 10.5, size.width() - 26, 6), 3, 3);
    }
    return p;
  }
  // Relies on the part numbers running without a break from the middle thumb to the value
  // indicator.
  if (part < kSliderPartMiddle || part > kSliderPartValueIndicator) return {};
  return thumbPlacement(m, size, part).map(thumbShape(part));
}


// QTransform products apply from left to right: the outline is mirrored first, while still at the
// origin, then turned and moved into place.
QTransform thumbPlacement(const CircularSliderModel& m, QSizeF size, int part) {
  const bool indicator = part == kSliderPartValueIndicator;
  const double value = indicator ? m.indicatedValue() : m.valueForControlPart(part);
  QTransform t;
  if (m.circular()) {
    // At 12 o'clock positive x points clockwise, towards lower values. Mirroring the upper parts
    // makes them extend away from the middle thumb.
    const bool mirrored = part == kSliderPartUpper || part == kSliderPartUpperFalloff;
    const QTransform mirror = mirrored ? QTransform(-1, 0, 0, 1, 0, 0) : QTransform();
    // The indicator starts 16 points further in, within the hole of the slot.
    const double lift = indicator ? thumbRadius(size) - 16 : thumbRadius(size);
    QTransform rotation;
    // The lifted outline begins at 12 o'clock, so a quarter turn is taken off to put value 0 at 3
    // o'clock; value 0.25 needs no rotation at all.
    rotation.rotateRadians(kLWTwoPi * value - kLWPi / 2);
    t = mirror * QTransform::fromTranslate(0, lift) * rotation *
        QTransform::fromTranslate(size.width() / 2, size.height() / 2);
  } else if (isVertical(size)) {
    const bool mirrored = part == kSliderPartUpper || part == kSliderPartUpperFalloff;
    const QTransform mirror = mirrored ? QTransform(-1, 0, 0, 1, 0, 0) : QTransform();
    QTransform rotation;
    // This turns positive x to point down the bar, so the upper parts are again the mirrored ones,
    // and the thumbs point to the right.
    rotation.rotateRadians(-kLWPi / 2);
    const double y = localPointFromValue(m, size, value).y();
    t = mirror * rotation * QTransform::fromTranslate(indicator ? kIndicatorOffset : kThumbOffset, y);
  } else {
    // Here positive x already leads to higher values, so the lower parts are mirrored instead.
    const bool mirrored = part == kSliderPartLower || part == kSliderPartLowerFalloff;
    const QTransform mirror = mirrored ? QTransform(-1, 0, 0, 1, 0, 0) : QTransform();
    const double x = localPointFromValue(m, size, value).x();
    t = mirror * QTransform::fromTranslate(x, indicator ? kIndicatorOffset : kThumbOffset);
  }
  return t;
}

// The first hit wins, so where thumbs overlap, as when the bounds collapse onto the middle, the
// middle thumb is taken. The value indicator is not tested and cannot be grabbed.
int controlPartUnderPoint(const CircularSliderModel& m, QSizeF size, QPointF p) {
  // Six is the most that can be listed: middle, two bounds, two falloffs and the slot.
  int order[6];
  int n = 0;
  order[n++] = kSliderPartMiddle;
  if (m.showsUpperLowerThumbs()) {
    order[n++] = kSliderPartUpper;
    order[n++] = kSliderPartLower;
  }
  if (m.showsUpperLowerFalloffThumbs()) {
    order[n++] = kSliderPartUpperFalloff;
    order[n++] = kSliderPartLowerFalloff;
  }
  order[n++] = kSliderPartSlot;
  for (int i = 0; i < n; ++i)
    if (bezierPathForControlPart(m, size, order[i]).contains(p)) return order[i];
  return kSliderPartNone;
}

}  // namespace LWCircularSliderGeometry
