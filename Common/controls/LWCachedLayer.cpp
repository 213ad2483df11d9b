// A widget's drawing layer kept between paints: a transparent image of the widget at a pixel
// ratio, drawn again only when the size or the ratio changes or its owner clears it.
#include "LWCachedLayer.h"

#include "LWFlippedGeometry.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

QImage LWCachedLayer(QImage& cache, const QWidget& widget, qreal ratio, const std::function<void(QPainter&)>& draw) {
  const QSize pixels(int(std::ceil(widget.width() * ratio)), int(std::ceil(widget.height() * ratio)));
  if (!cache.isNull() && cache.size() == pixels && cache.devicePixelRatio() == ratio) return cache;
  cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  if (cache.isNull()) return cache;
  cache.setDevicePixelRatio(ratio);
  cache.fill(Qt::transparent);
  QPainter p(&cache);
  LWFlippedPainter flip(p, widget.height());
  draw(p);
  return cache;
}
