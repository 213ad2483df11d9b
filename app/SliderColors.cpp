// The colours of the saturation and brightness bars after their ring's hue: a pale grey to the
// full colour for saturation, black through the full colour to white for brightness.
#include "SliderColors.h"

#include <algorithm>
#include <cmath>

SaturationAndBrightnessColors sliderColorsForHue(double h) {
  const float hue = std::isfinite(h) ? float(std::clamp(h - std::floor(h), 0.0, 1.0)) : 0.0f;
  const float hsv = hue >= 1.0f ? 0.0f : hue;
  SaturationAndBrightnessColors c;
  c.satLower = QColor::fromHsvF(hsv, 0.0f, 0.69f, 1.0f);
  c.satUpper = QColor::fromHsvF(hsv, 1.0f, 1.0f, 1.0f);
  c.briLower = QColor::fromHsvF(hsv, 1.0f, 0.0f, 1.0f);
  c.briMiddle = QColor::fromHsvF(hsv, 1.0f, 1.0f, 1.0f);
  c.briUpper = QColor::fromHsvF(hsv, 0.0f, 1.0f, 1.0f);
  return c;
}

double hueOfColor(const QColor& c) {
  const float h = c.toHsv().hsvHueF();
  return h < 0 ? 0.0 : double(h);
}
