// The thumb fills of the sliders: four grey (or red) stops, drawn at -90 degrees in a thumb.
// A thumb at rest, pressed (a shade darker), and locked (the pressed shades in red).
#pragma once

#include <QGradientStops>

QGradientStops controlThumbMouseUpGradient();
QGradientStops controlThumbMouseDownGradient();
QGradientStops controlThumbLockedGradient();
