// The spectrogram's rules without a widget: which band a click picks, how modified clicks change
// the graph, the count axis's scale and the graph label.
#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>

#include "LChColorTable.h"
#include "LWLChColor.h"

// Graph types.
enum LWSpectrumGraphType : uint64_t {
  kSpectrumGraphSpectrogram = 0,
  kSpectrumGraphLightness = 1,
  kSpectrumGraphChroma = 2,
  kSpectrumGraphSaturation = 3,
};

inline constexpr double kSpectrumStripHeight = 8.0;  // points, below the plot area

// The band a click at x (view points) picks in a view `width` points wide with `count` bands:
// x / (width / 361) truncated, 0 below the first column, never the neutral band (at most 359).
// nullopt when the view has no width or no bands.
std::optional<uint64_t> LWSpectrumBandAtX(double x, double width, uint64_t count);

// The colour a pick posts: the band's mean lightness, chroma and hue, alpha 1. An empty band has no
// mean hue, so it gives the column's own hue (band degrees) instead of red.
LWLChColor LWSpectrumPickColor(const LChSpectrumBand& band, uint64_t index);

// What a press does, from the Shift, Ctrl (Command), Alt (Option) and Meta (Control) keys; the
// keypad flag plays no part.
enum class LWSpectrumPressAction { Nothing, Pick, ToggleLogAxis, NextGraph, PreviousGraph };
LWSpectrumPressAction LWSpectrumPressActionFor(Qt::KeyboardModifiers modifiers, uint64_t graphType);
// A drag picks while no key but Shift is held.
bool LWSpectrumDragPicks(Qt::KeyboardModifiers modifiers);
// The state after a press: the graph type and the log axis it leaves.
struct LWSpectrumGraphState {
  uint64_t graphType = kSpectrumGraphSpectrogram;
  bool drawLog = false;
  bool operator==(const LWSpectrumGraphState&) const = default;
};
LWSpectrumGraphState LWSpectrumStateAfter(LWSpectrumPressAction action, LWSpectrumGraphState state);

// The largest pixel count (log10 of it with the log axis); finite, and 0 when no band has pixels.
double LWSpectrumMaxValue(const LChSpectrumBand* bands, uint64_t count, bool drawLog);
// The bar's value of a band: its count, or log10 of it; 0 for an empty band.
double LWSpectrumBarValue(const LChSpectrumBand& band, bool drawLog);
// Plot height per unit of value; 0 when the largest value is not positive, so that one-pixel bands
// on the log axis (log10 1 = 0) give bars of height 0, not NaN.
double LWSpectrumYScale(double plotHeight, double maxValue);

// "Spectrogram (linear, option-click for log(10))" and the other way round; "Lightness", "Chroma",
// "Saturation".
QString LWSpectrumGraphLabel(uint64_t graphType, bool drawLog);
