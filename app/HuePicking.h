// The rules that turn a picked hue into a change of the selection: the nearer-edge rule of the
// widening and narrowing eyedroppers, the hue fields' arrow keys, the brightness band under the
// pointer, the check that a colour click was meant for this window and the hue of a colour.
#pragma once

#include <QVariantMap>
#include <cstdint>
#include <optional>

class ColorSpace;
class QColor;
class QObject;

enum class HueEdge { Lower, Upper };
struct HueEdgeMove {
  HueEdge edge;
  double value;  // the edge's new value (the old value plus the shortest way to the hue)
};

// lower and upper are the range's edges wrapped into the slider's range, span its width (1 for
// a hue ring), hue the picked hue. Widening: nothing when the hue is already inside (edges
// included); narrowing: nothing unless it is strictly inside. The nearer edge moves; a tie
// moves the upper edge.
std::optional<HueEdgeMove> nearerEdgeMove(double lower, double upper, double span, double hue, bool widen);

// Up and Down in a hue field: one degree, ten with Shift, wrapped into [0, 1); the current
// value is taken at single precision, as the field holds it.
double steppedHueFieldValue(double current, bool up, bool shift);

// Only a notification whose userInfo "window" is this window counts.
bool isNotificationForWindow(const QVariantMap& userInfo, const QObject* window);

// The pointer over the curve slider's slot: display mode 4 and the band's brightness (on the
// LCh lightness scale in models 0 and 1), or back to mode 0 when it leaves (no value). Nothing
// while another mode than 0 or 4 is shown.
struct BrightnessHighlight {
  int64_t maskToShow;
  double brightnessToHighlight;
};
std::optional<BrightnessHighlight> brightnessHighlight(int64_t maskToShow, std::optional<double> slotValue,
                                                       int64_t model, double displayGamma);

// The hue of a colour in the model, as a fraction of a turn (what the target colour gives the
// target hue). Its red, green and blue are used as they are, no gamma removed, in space (sRGB
// when null or not an RGB space); a colour given as HSV, HSL or CMYK is turned into RGB first.
// LCh hues come from the space's matrix, the others from the device models (red is 1.0 there).
double normalizedHueForColorModelFromColor(const QColor& color, int64_t model, const ColorSpace* space = nullptr);
