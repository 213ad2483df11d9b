// A soft drop shadow for Qt painting: the shape's alpha is rendered on its own,
// blurred and composited in the shadow colour beneath the shape.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <functional>

class QPainter;
class QBrush;

struct LWShadow {
  QPointF offset;         // in the painter's user coordinates (y up when the painter is flipped)
  qreal blurRadius = 0;   // in device-independent pixels; about twice the Gaussian's standard deviation
  QColor color = QColor(0, 0, 0, 85);
};

// Blurs an alpha mask in place (three box passes approximating a Gaussian of sigma radius / 2).
// Works on Format_Alpha8; other formats are converted first.
QImage LWBlurredAlpha(const QImage& alpha, qreal blurRadius);

// A shadow rendered once at the painter's device resolution, to be drawn again while the
// painter's transform and device pixel ratio stay the same (for example from a view's cache).
struct LWShadowLayer {
  QImage image;      // premultiplied, device pixels, tagged with the device pixel ratio
  QPointF topLeft;   // in the painter's base coordinates (its transform reset)
  bool isNull() const { return image.isNull(); }
};
// Renders the shadow of whatever `draw` paints within `bounds`, clipped to the painter's device.
LWShadowLayer LWRenderShadow(const QPainter& painter, const LWShadow& shadow, const QRectF& bounds,
                             const std::function<void(QPainter&)>& draw);
// Draws a rendered shadow where it was rendered (the painter's transform is not used).
void LWDrawShadowLayer(QPainter& painter, const LWShadowLayer& layer);

// Draws the shadow of whatever `draw` paints (in the painter's current coordinates, within
// `bounds`), then lets `draw` paint on top. Nothing is drawn for empty bounds.
void LWDrawWithShadow(QPainter& painter, const LWShadow& shadow, const QRectF& bounds,
                      const std::function<void(QPainter&)>& draw);

// Fills the path with the brush, casting the shadow.
void LWFillPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush, const LWShadow& shadow);
