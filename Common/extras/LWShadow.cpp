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
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> uchar& { return horizontal ? img.scanLine(l)[i] : img.scanLine(i)[l]; };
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

void LWDrawWithShadow(QPainter& painter, const LWShadow& shadow, const QRectF& bounds,
                      const std::function<void(QPainter&)>& draw) {
  if (bounds.isEmpty()) return;
  const bool noShadow = shadow.color.alpha() == 0 || !std::isfinite(shadow.offset.x()) ||
                        !std::isfinite(shadow.offset.y()) || !std::isfinite(shadow.blurRadius);
  if (!noShadow) {
    // Render in the device's logical pixels so the blur radius is the same at every zoom and under the flip.
    const QTransform device = painter.combinedTransform();
    const qreal margin = std::ceil(std::max<qreal>(0, shadow.blurRadius) * 1.5) + 1;
    // Clipped to the painted device before anything becomes an integer, so huge shapes, offsets
    // and blurs give a bounded (or empty) area.
    const QRectF area = device.mapRect(bounds.translated(shadow.offset)).adjusted(-margin, -margin, margin, margin);
    // The combined transform reaches device pixels, which a widget or image of ratio 2 has twice
    // as many of as its width says (an image's width may already count them: a bound either way).
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QRectF visible =
        painter.device()
            ? area.intersected(QRectF(0, 0, painter.device()->width() * dpr, painter.device()->height() * dpr))
            : QRectF();
    const QRect clipped = visible.isEmpty() ? QRect() : visible.toAlignedRect();
    if (!clipped.isEmpty()) {
      QImage mask(clipped.size(), QImage::Format_ARGB32_Premultiplied);
      mask.fill(Qt::transparent);
      {
        QPainter p(&mask);
        p.setRenderHints(painter.renderHints());
        p.setTransform(QTransform::fromTranslate(shadow.offset.x(), shadow.offset.y()) * device *
                       QTransform::fromTranslate(-clipped.x(), -clipped.y()));
        draw(p);
      }
      QImage alpha = LWBlurredAlpha(mask.convertToFormat(QImage::Format_Alpha8), shadow.blurRadius);
      QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
      tinted.fill(shadow.color);
      {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
      }
      painter.save();
      // Back to device pixels: identity would still scale by the device's ratio.
      painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
      painter.drawImage(clipped.topLeft(), tinted);
      painter.restore();
    }
  }
  draw(painter);
}

void LWFillPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& brush, const LWShadow& shadow) {
  LWDrawWithShadow(painter, shadow, path.boundingRect(), [&](QPainter& p) { p.fillPath(path, brush); });
}
