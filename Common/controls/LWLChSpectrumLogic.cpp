// The spectrogram's rules without a widget: which band a click picks, how modified clicks change
// the graph, the count axis's scale and the graph label.
#include "LWLChSpectrumLogic.h"

#include <cmath>

#include "LWColorMath.h"

// Holds the decisions behind the spectrum view as functions of their arguments alone, with no
// state between calls. A mouse position becomes a band index and then a colour; a set of modifier
// keys becomes an action, and the action turns one graph state into the next. The value, maximum
// and scale functions belong together: they need the same `drawLog`, or the bars would not fit the
// plot.
std::optional<uint64_t> LWSpectrumBandAtX(double x, double width, uint64_t count) {
  if (!(width > 0.0) || !std::isfinite(width) || count == 0 || std::isnan(x)) return std::nullopt;
  const double w = width / double(kLChSpectrumBandCount);
  const double column = x / w;
  uint64_t index = 0;
  // Both ends are settled before the cast, because converting a negative or oversized double to an
  // unsigned integer is undefined. At width 722 a column is 2 wide, so x = 101 gives 50.5 and band
  // 50.
  if (column >= 359.0)
    index = 359;
  else if (column > 0.0)
    index = uint64_t(column);
  if (index >= count) index = count - 1;
  return index;
}

LWLChColor LWSpectrumPickColor(const LChSpectrumBand& band, uint64_t index) {
  // Lightness and chroma are 0 here, but the hue survives: column 90 gives pi / 2.
  if (band.pixelCount == 0) return LWLChColor(0.0, 0.0, LWDegreesToRadians(double(index)), 1.0);
  return LWLChColor(band.lightnessMean, band.chromaMean, band.hueMean, 1.0);
}

LWSpectrumPressAction LWSpectrumPressActionFor(Qt::KeyboardModifiers modifiers, uint64_t graphType) {
  const Qt::KeyboardModifiers keys =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // The whole set of keys is compared, so a combination not listed, such as Ctrl with Alt, does
  // nothing.
  if (keys == Qt::NoModifier || keys == Qt::ShiftModifier) return LWSpectrumPressAction::Pick;
  if (keys == Qt::AltModifier)
    return graphType == kSpectrumGraphSpectrogram ? LWSpectrumPressAction::ToggleLogAxis
                                                  : LWSpectrumPressAction::Nothing;
  if (keys == Qt::ControlModifier) return LWSpectrumPressAction::NextGraph;
  if (keys == (Qt::ControlModifier | Qt::ShiftModifier)) return LWSpectrumPressAction::PreviousGraph;
  return LWSpectrumPressAction::Nothing;
}

bool LWSpectrumDragPicks(Qt::KeyboardModifiers modifiers) {
  return (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier;
}

LWSpectrumGraphState LWSpectrumStateAfter(LWSpectrumPressAction action, LWSpectrumGraphState state) {
  switch (action) {
    case LWSpectrumPressAction::ToggleLogAxis: state.drawLog = !state.drawLog; break;
    // The types form a ring, 3 going on to 0 and 0 back to 3. A value above 3 is brought back into
    // it, to 0 here and to 3 below.
    case LWSpectrumPressAction::NextGraph: state.graphType = state.graphType >= 3 ? 0 : state.graphType + 1; break;
    case LWSpectrumPressAction::PreviousGraph:
      state.graphType = state.graphType == 0 || state.graphType > 3 ? 3 : state.graphType - 1;
      break;
    default: break;
  }
  return state;
}

double LWSpectrumBarValue(const LChSpectrumBand& band, bool drawLog) {
  // Tested before the logarithm, since log10 of 0 is minus infinity.
  if (band.pixelCount == 0) return 0.0;
  return drawLog ? std::log10(double(band.pixelCount)) : double(band.pixelCount);
}

double LWSpectrumMaxValue(const LChSpectrumBand* bands, uint64_t count, bool drawLog) {
  uint64_t maxCount = 0;
  for (uint64_t i = 0; bands && i < count; ++i)
    if (bands[i].pixelCount > maxCount) maxCount = bands[i].pixelCount;
  if (maxCount == 0) return 0.0;
  return drawLog ? std::log10(double(maxCount)) : double(maxCount);
}

double LWSpectrumYScale(double plotHeight, double maxValue) {
  // The negated comparisons turn away NaN as well as 0 and below. A plot of 292 points and a
  // maximum of 1000 give 0.292 points per pixel counted.
  if (!(maxValue > 0.0) || !std::isfinite(maxValue) || !(plotHeight > 0.0)) return 0.0;
  return plotHeight / maxValue;
}

QString LWSpectrumGraphLabel(uint64_t graphType, bool drawLog) {
  switch (graphType) {
    case kSpectrumGraphSpectrogram: {
      const QString linear = QStringLiteral("linear"), log = QStringLiteral("log(10)");
      return QStringLiteral("Spectrogram (%1, option-click for %2)").arg(drawLog ? log : linear, drawLog ? linear : log);
    }
    case kSpectrumGraphLightness: return QStringLiteral("Lightness");
    case kSpectrumGraphChroma: return QStringLiteral("Chroma");
    case kSpectrumGraphSaturation: return QStringLiteral("Saturation");
    default: return QString();
  }
}
