// The colours of the saturation and brightness bars, taken from the hue of the ring they
// belong to, so each bar shows what its values do to that hue.
#pragma once

#include <QColor>

struct SaturationAndBrightnessColors {
  QColor satLower, satUpper;
  QColor briLower, briMiddle, briUpper;
};

// h is a hue in turns; a grey (hue -1 in Qt) counts as hue 0.
SaturationAndBrightnessColors sliderColorsForHue(double h);
// The hue of a ring's colour, as sliderColorsForHue takes it.
double hueOfColor(const QColor& c);
