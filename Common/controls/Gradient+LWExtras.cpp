// The thumb fills of the sliders: four grey (or red) stops, drawn at -90 degrees in a thumb.
// A thumb at rest, pressed (a shade darker), and locked (the pressed shades in red).
#include "Gradient+LWExtras.h"

#include <QColor>

namespace {

QColor white(double w) { return QColor::fromRgbF(float(w), float(w), float(w)); }

}  // namespace

QGradientStops controlThumbMouseUpGradient() {
  return {{0.25, white(1.0)}, {0.5, white(0.95)}, {0.55, white(0.92)}, {1.0, white(0.95)}};
}

QGradientStops controlThumbMouseDownGradient() {
  return {{0.25, white(0.9)}, {0.5, white(0.85)}, {0.55, white(0.82)}, {1.0, white(0.85)}};
}

QGradientStops controlThumbLockedGradient() {
  return {{0.25, QColor::fromRgbF(0.9f, 0, 0)},
          {0.5, QColor::fromRgbF(0.85f, 0, 0)},
          {0.55, QColor::fromRgbF(0.82f, 0, 0)},
          {1.0, QColor::fromRgbF(0.85f, 0, 0)}};
}
