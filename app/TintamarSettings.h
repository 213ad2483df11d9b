// Every setting of one window's hue shift as the view controller stores it, with the defaults a
// new window starts from, and the brightness curve's dictionary form ("thumb_000" ... "thumb_100").
#pragma once

#include "RangeValues.h"

#include <QString>
#include <QVariantMap>
#include <array>
#include <cstdint>

using BrightnessCurve = std::array<double, 11>;

struct TintamarSettings {
  double displayGamma = 2.2;  // the engine and the colour table use its inverse
  double targetHue = 0.5;     // fraction of a turn
  double targetSat = 0.0;     // saturation modifier, -1..1
  double targetBri = 0.0;     // brightness modifier, -1..1
  BrightnessCurve targetBriTenVals{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
  // Fractions of a turn; the lower values negative, not wrapped.
  RangeValues sourceHueValues{20.0 / 360.0, 10.0 / 360.0, 0.0, -10.0 / 360.0, -20.0 / 360.0};
  RangeValues sourceSatValues{1.0, 1.0, 0.0, 0.0, 0.0};
  RangeValues sourceBriValues{1.0, 1.0, 0.0, 0.0, 0.0};
  bool preserveHue = false;
  bool blendToFalloffHues = false;
  int64_t colorSpaceModel = 0;  // 0 LCh(uv), 1 LCh(ab), 2 HCL, 3 HSB, 4 HSL
  int64_t maskToShow = 0;       // result display mode 0..4

  bool operator==(const TintamarSettings&) const = default;
};

// Display gammas the engine works with: its pixel access clamps the inverse to [1/3, 1].
inline constexpr double kMinDisplayGamma = 1.0;
inline constexpr double kMaxDisplayGamma = 3.0;

// "thumb_000", "thumb_010", ... "thumb_100".
QString curveKey(int index);
QVariantMap dictionaryFromCurve(const BrightnessCurve& curve);
// A missing or non-numeric key keeps the identity curve's value there.
BrightnessCurve curveFromDictionary(const QVariantMap& dictionary);
