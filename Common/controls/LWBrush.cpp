// The mask brush: a round brush with a soft edge, rendered once per change into a grey + alpha
// bitmap; its outline pointer; strokes from points of the canvas; the "x" and bracket keys.
#include "LWBrush.h"

#include "BitmapImageRep+Drawing.h"
#include "LWCanvas.h"
#include "LWColorMath.h"
#include "LWGeometry.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Renders a round brush into a grey and alpha bitmap, and turns mouse and key events into strokes
// and setting changes. Each setter limits its value and rebuilds the bitmap at once; strokes fetch
// it through brushBitmap, which builds it if there is none. The outline pointer is drawn
// separately from the same diameter and softness. LWRadialFalloff is the linear fade by itself:
// equal radii return before the division, so it never divides by zero.
double LWRadialFalloff(double x, double y, double inner, double outer) {
  const double d = std::sqrt(x * x + y * y);
  if (d <= inner) return 1;
  if (d >= outer) return 0;
  return std::clamp((outer - d) / (outer - inner), 0.0, 1.0);
}

void LWBrush::setDiameter(double diameter) {
  // Infinity is refused here along with NaN, whereas the softness and grey setters let the clamp
  // turn it into an end of their range.
  if (!std::isfinite(diameter)) return;
  diameter_ = std::clamp(LWRoundToMultiple(diameter, 1), 1.0, kMaxDiameter);
  intDiameter_ = int(diameter_);
  generateBrushData();
}

void LWBrush::setSoftness(double softness) {
  if (std::isnan(softness)) return;
  softness_ = std::clamp(softness, 0.0, 1.0);
  generateBrushData();
}

void LWBrush::setDpi(double dpi) {
  if (std::isnan(dpi)) return;
  dpi_ = std::max(dpi, 0.1);
  generateBrushData();
}

void LWBrush::setGrey(double grey) {
  if (std::isnan(grey)) return;
  grey_ = std::clamp(grey, 0.0, 1.0);
  generateBrushData();
}

// Frees the old buffer first, so a data pointer kept from brushBitmap does not outlive the next
// setter call. If allocation fails the data stays null, and the next brushBitmap call tries again.
void LWBrush::generateBrushData() {
  LWFreeBrushBitmap(&bitmap_);
  bitmap_ = LWCreateBrushBitmap(uint64_t(intDiameter_), uint64_t(intDiameter_), 2);
  if (!bitmap_.data) return;
  const double r = diameter_ / 2, inner = (1 - softness_) * r;
  const double c = centerOffset();
  const auto grey = uint8_t(std::trunc(grey_ * 255));
  for (int y = 0; y < intDiameter_; ++y) {
    uint8_t* row = bitmap_.data + bitmap_.rowBytes * uint64_t(y);
    for (int x = 0; x < intDiameter_; ++x) {
      // Distance is taken from the pixel's middle, hence the 0.5.
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      uint8_t alpha;
      if (d <= inner) {
        alpha = 255;
      } else if (d >= r) {
        alpha = 0;
      } else {
        // With diameter 10 and softness 0.5, r is 5 and inner 2.5, so d = 3.75 gives t = 0.5 and
        // alpha 127. At softness 0 inner equals r and the two tests above catch every distance, so
        // r - inner is never 0 here.
        const double t = (r - d) / (r - inner);
        alpha = t < 0 ? 0 : t > 1 ? 255 : uint8_t(std::trunc(t * 255));
      }
      // Grey is stored at full value even where alpha is 0: it is not premultiplied, and alpha
      // alone carries the shape.
      row[2 * x] = grey;
      row[2 * x + 1] = alpha;
    }
  }
}

const BrushBitmap& LWBrush::brushBitmap() {
  if (!bitmap_.data) generateBrushData();
  return bitmap_;
}

QImage LWBrush::brushImage() {
  const BrushBitmap& b = brushBitmap();
  return b.data ? LWCreateImageFromBitmapBuffer(b) : QImage();
}

int LWBrush::brushOutlineSide(double scale) const {
  const double r = std::max(diameter_ * 0.5 * scale, 4.0);
  // The 2 extra units leave room for the pen, which spreads half its width beyond the circle.
  // Diameter 20 at scale 1 gives a side of 22.
  return int(std::ceil(2 * r)) + 2;
}

QPixmap LWBrush::brushOutline(double scale, double dpr) const {
  const double r = std::max(diameter_ * 0.5 * scale, 4.0);
  const int side = brushOutlineSide(scale);
  // Written as a negation so that a NaN ratio is refused too.
  if (!(dpr > 0) || double(side) * dpr > 16384) return {};
  QPixmap pixmap(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)));
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF image(0, 0, side, side);
  const double outerD = std::floor(2 * r + 0.5), innerD = std::floor(2 * (1 - softness_) * r + 0.5);
  const QRectF outer = LWCenterRectInRect(QRectF(0, 0, outerD, outerD), image, false);
  const QRectF inner = LWCenterRectInRect(QRectF(0, 0, innerD, innerD), image, false);
  const double outerR = outerD / 2, innerR = innerD / 2;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.5));
  p.drawEllipse(outer);
  // At softness 1 the inner diameter rounds to 0 and no core is drawn; at softness 0 it equals the
  // outer one, so the core is filled without a second ring.
  if (innerR > 0 && innerR <= outerR) {
    if (outerR > innerR) p.drawEllipse(inner);
    QColor fill = color();
    fill.setAlphaF(0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(inner);
    p.setBrush(Qt::NoBrush);
    if (outerR > innerR) {
      p.setPen(QPen(Qt::black, 0.5));
      p.drawEllipse(inner);
    }
  }
  p.setPen(QPen(Qt::black, 0.5));
  p.drawEllipse(outer);
  return pixmap;
}

std::optional<QCursor> LWBrush::brushCursorAtScale(double scale, double dpr) {
  const int side = brushOutlineSide(scale);
  if (side > kMaxCursorSide) return std::nullopt;
  const QPixmap pixmap = brushOutline(scale, dpr);
  if (pixmap.isNull()) return std::nullopt;
  return QCursor(pixmap, side / 2, side / 2);
}

// With shift held, the stroke starts at the end of the previous one, joining the two by a line.
// lastPoint_ is updated after stamping, as the stamp still needs the old value.
void LWBrush::mouseDown(QPointF p, bool shift, LWCanvas& canvas, const Refresh& refresh) {
  canvas.stampBrush(brushBitmap(), shift ? lastPoint_ : p, p, refresh);
  lastPoint_ = p;
}

void LWBrush::mouseDragged(QPointF p, LWCanvas& canvas, const Refresh& refresh) {
  canvas.stampBrush(brushBitmap(), lastPoint_, p, refresh);
  lastPoint_ = p;
}

bool LWBrush::handleKeyDown(const QKeyEvent& event) {
  if (event.text().size() > 1) return false;
  const Qt::KeyboardModifiers mods =
      event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = event.key();
  if (key == Qt::Key_X) {
    // A held key would flip the grey on every repeat, so repeats are refused; the brackets below
    // accept them.
    if (event.isAutoRepeat() || mods != Qt::NoModifier) return false;
    setGrey(grey_ < 0.5 ? 1 : 0);
    return true;
  }
  // Shift can make the key arrive as a brace, so both forms count.
  const bool right = key == Qt::Key_BracketRight || key == Qt::Key_BraceRight;
  const bool left = key == Qt::Key_BracketLeft || key == Qt::Key_BraceLeft;
  if (!right && !left) return false;
  const double sign = right ? 1 : -1;
  // Shift steps the diameter by 10, so 16 becomes 26. With Alt the sign is reversed: the right
  // bracket lowers softness by 0.05 and hardens the edge.
  if (mods == Qt::NoModifier)
    setDiameter(diameter_ + sign);
  else if (mods == Qt::ShiftModifier)
    setDiameter(diameter_ + 10 * sign);
  else if (mods == Qt::AltModifier)
    setSoftness(softness_ - 0.05 * sign);
  else
    return false;
  return true;
}
