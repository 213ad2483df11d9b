// The thumb fills of the sliders: four grey (or red) stops, drawn at -90 degrees in a thumb.
#pragma once

#include <QGradientStops>

QGradientStops controlThumbMouseUpGradient();
QGradientStops controlThumbMouseDownGradient();
QGradientStops controlThumbLockedGradient();
