// A soft drop shadow for Qt painting: the shape's alpha is rendered on its own,
// blurred and composited in the shadow colour beneath the shape.
#include "LWShadow.h"

#include <QBrush>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Half-widths beyond this make every output 0 (no line sums to half a window), so they are
// capped here; 64-bit arithmetic keeps every window size defined.
constexpr double kMaxBoxHalfWidth = 1e12;

// One box pass of half-width r along rows (horizontal) or columns, with edges treated as zero.
void boxPass(QImage& img, int64_t r, bool horizontal) {
  const int w = img.width(), h = img.height();
  const int lines = horizontal ? h : w, len = horizontal ? w : h;
  std::vector<int64_t> line(size_t(len) + 1);
  const int64_t window = 2 * r + 1;
  // Straight into the pixels: scanLine() checks for a shared copy on every call.
  uchar* const bits = img.bits();
  const qsizetype row = img.bytesPerLine();
  const qsizetype step = horizontal ? 1 : row;
  for (int l = 0; l < lines; ++l) {
    uchar* const first = bits + (horizontal ? qsizetype(l) * row : qsizetype(l));
    auto at = [first, step](int i) -> uchar& { return first[qsizetype(i) * step]; };
    line[0] = 0;
    for (int i = 0; i < len; ++i) line[size_t(i) + 1] = line[size_t(i)] + at(i);
    for (int i = 0; i < len; ++i) {
      const int64_t lo = std::max<int64_t>(0, i - r), hi = std::min<int64_t>(len, i + r + 1);
      at(i) = uchar((line[size_t(hi)] - line[size_t(lo)] + window / 2) / window);
    }
  }
}

}  // namespace

QImage LWBlurredAlpha(const QImage& alpha, qreal blurRadius) {
  QImage img = alpha.format() == QImage::Format_Alpha8 ? alpha.copy() : alpha.convertToFormat(QImage::Format_Alpha8);
  if (img.isNull() || !(blurRadius > 0) || !std::isfinite(blurRadius)) return img;
  // Three boxes of width w give a Gaussian of variance 3 (w^2 - 1) / 12.
  const qreal sigma = blurRadius / 2;
  const double half = std::round((std::sqrt(4 * sigma * sigma + 1) - 1) / 2);
  const int64_t r = int64_t(std::clamp(half, 1.0, kMaxBoxHalfWidth));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(img, r, true);
    boxPass(img, r, false);
  }
  return img;
}

LWShadowLayer LWRenderShadow(const QPainter& painter, const LWShadow& shadow, const QRectF& bounds,
                             const std::function<void(QPainter&)>& draw) {
  const bool noShadow = bounds.isEmpty() || shadow.color.alpha() == 0 || !std::isfinite(shadow.offset.x()) ||
                        !std::isfinite(shadow.offset.y()) || !std::isfinite(shadow.blurRadius);
  QPaintDevice* target = painter.device();
  if (noShadow || !target) return {};
  // Rendered in the device's own pixels, so the shadow is as sharp as the shape at every pixel
  // ratio and zoom. The ratio is read from the painter's base transform (what remains once the
  // world transform is taken out): a widget rendered into an image of ratio 2 reports ratio 1.
  const QTransform device = painter.combinedTransform();
  const QTransform base = painter.worldTransform().inverted() * device;
  const qreal dpr = std::max<qreal>(1, std::sqrt(std::fabs(base.determinant())));
  const qreal blur = std::max<qreal>(0, shadow.blurRadius) * dpr;
  const qreal margin = std::ceil(blur * 1.5) + 1;
  // Clipped to the painted device before anything becomes an integer, so huge shapes, offsets
  // and blurs give a bounded (or empty) area.
  const QRectF area = device.mapRect(bounds.translated(shadow.offset)).adjusted(-margin, -margin, margin, margin);
  const QRectF visible = area.intersected(base.mapRect(QRectF(0, 0, target->width(), target->height())));
  const QRect clipped = visible.isEmpty() ? QRect() : visible.toAlignedRect();
  if (clipped.isEmpty()) return {};
  QImage mask(clipped.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHints(painter.renderHints());
    p.setTransform(QTransform::fromTranslate(shadow.offset.x(), shadow.offset.y()) * device *
                   QTransform::fromTranslate(-clipped.x(), -clipped.y()));
    draw(p);
  }
  QImage alpha = LWBlurredAlpha(mask.convertToFormat(QImage::Format_Alpha8), blur);
  LWShadowLayer layer;
  layer.image = QImage(alpha.size(), QImage::Format_ARGB32_Premultiplied);
  layer.image.fill(shadow.color);
  {
    QPainter p(&layer.image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
  }
  layer.image.setDevicePixelRatio(dpr);
  layer.topLeft = base.inverted().map(QPointF(clipped.topLeft()));
  return layer;
}

void LWDrawShadowLayer(QPainter& painter, const LWShadowLayer& layer) {
  if (layer.isNull()) return;
  painter.save();
  painter.resetTransform();  // what remains is the base transform the layer was placed by
  painter.drawImage(layer.topLeft, layer.image);
  painter.restore();
}

void LWDrawWithShadow(QPainter& painter, const LWShadow& shadow, const QRectF& bounds,
                      const std::function<void(QPainter&)>& draw) {
  if (bounds.isEmpty()) return;
  LWDrawShadowLayer(painter, LWRenderShadow(painter, shadow, bounds, draw));
  draw(painter);
}

void LWFillPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush, const LWShadow& shadow) {
  LWDrawWithShadow(painter, shadow, path.boundingRect(), [&](QPainter& p) { p.fillPath(path, brush); });
}
