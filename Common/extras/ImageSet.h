// An image with several representations (an icon's sizes, say) and its size in points, for
// the few places where choosing among representations matters; elsewhere a QImage serves.
#pragma once

#include <QImage>
#include <QSizeF>
#include <vector>

struct ImageSet {
  QSizeF size;  // in points
  std::vector<QImage> representations;
};
