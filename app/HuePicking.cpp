// Picking rules over the periodic helpers of the colour maths.
// Hues wrap, so edges are compared the short way round and an arrow-key step wraps into 0...1.
#include "HuePicking.h"

#include "ColorSpace.h"
#include "LWCIEConversions.h"
#include "LWColorMath.h"
#include "LWColorRecords.h"
#include "LWColorSpaceMatrices.h"
#include "LWDeviceColorModels.h"
#include "LWTransferCurves.h"

#include <QColor>
#include <QObject>
#include <cmath>

// Turns picked hues, pointer positions and colours into values for the selection, without keeping
// any state. Range edges and a picked hue are laid out on one unwrapped line to decide whether and
// which edge moves, while arrow-key steps are wrapped back into the range. A colour's hue comes
// from a device model or through a colour space's matrix, depending on the model.
std::optional<HueEdgeMove> nearerEdgeMove(double lower, double upper, double span, double hue, bool widen) {
  if (!(span > 0.0) || !std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(hue)) return std::nullopt;
  // Measure the upper edge and the hue upwards from the lower edge; closed forms, so a huge
  // value cannot loop.
  double up = upper, h = hue;
  // With the range 0.9...0.1 and a span of 1, up becomes 1.1 and a hue of 0.05 becomes 1.05, which
  // lies inside.
  if (lower > up) up += std::ceil((lower - up) / span) * span;
  if (lower > h) h += std::ceil((lower - h) / span) * span;
  if (widen) {
    if (lower <= h && h <= up) return std::nullopt;
  } else if (h <= lower || h >= up) {
    return std::nullopt;
  }
  const double dLow = LWSignedHueDelta(lower, h, 1.0);
  const double dUp = LWSignedHueDelta(up, h, 1.0);
  if (std::fabs(dUp) > std::fabs(dLow)) return HueEdgeMove{HueEdge::Lower, lower + dLow};
  // The change is added to the edge as it was passed in, not to its unwrapped copy: an upper edge
  // of 0.1 moves from 0.1, not from 1.1.
  return HueEdgeMove{HueEdge::Upper, upper + dUp};
}

double steppedHueFieldValue(double current, bool up, bool shift) {
  const double step = (shift ? 10.0 : 1.0) / 360.0;
  const double v = double(float(current));
  // Down from 0 gives -1/360, which wraps to 359/360.
  return LWWrapIntoRange(up ? v + step : v - step, 0.0, 1.0);
}

bool isNotificationForWindow(const QVariantMap& userInfo, const QObject* window) {
  if (!window) return false;
  const QVariant v = userInfo.value(QStringLiteral("window"));
  return v.isValid() && v.value<QObject*>() == window;
}

std::optional<BrightnessHighlight> brightnessHighlight(int64_t maskToShow, std::optional<double> slotValue,
                                                       int64_t model, double displayGamma) {
  // Tested before the slot value, so a pointer leaving the slot does not reset another display
  // mode.
  if (maskToShow != 0 && maskToShow != 4) return std::nullopt;
  if (!slotValue) return BrightnessHighlight{0, 0.0};
  double b = LWPowGamma(*slotValue, displayGamma);
  if (model == kColorModelLChuv || model == kColorModelLChab) b *= 100.0;
  return BrightnessHighlight{4, b};
}

double normalizedHueForColorModelFromColor(const QColor& color, int64_t model, const ColorSpace* space) {
  const QColor rgb = color.spec() == QColor::Rgb || color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
  const ColorRecord c{{double(rgb.redF()), double(rgb.greenF()), double(rgb.blueF()), 1.0}};
  switch (model) {
    case kColorModelHCL: return LWRGBToHCL(c).hue;
    case kColorModelHSB: return LWRGBToHSB(c).c[0];
    case kColorModelHSL: return LWRGBToHSL(c).c[0];
    default: break;
  }
  Matrix3x3 toXyz{};
  // sRGB steps in for a null space, for one that is not RGB and for one that yields no matrix.
  if (!space || !space->isRGB() || !LWRGBToXYZMatrixFromColorSpace(&toXyz, space))
    LWRGBToXYZMatrixFromColorSpace(&toXyz, ColorSpace::sRGB());
  const ColorRecord lch = model == kColorModelLChab ? LWRGBToLChab(&toXyz, c) : LWRGBToLChuv(&toXyz, c);
  return LWRadiansToTurns(lch.c[2]);
}
