// A widget's drawing layer kept between paints: a transparent image of the widget at a pixel
// ratio, drawn again only when the size or the ratio changes or its owner clears it.
#pragma once

#include <QImage>
#include <functional>

class QPainter;
class QWidget;

// `cache` when it still fits the widget at `ratio`; else a new layer, which `draw` paints in the
// widget's y-up points. A layer too large to allocate stays null.
QImage LWCachedLayer(QImage& cache, const QWidget& widget, qreal ratio, const std::function<void(QPainter&)>& draw);
