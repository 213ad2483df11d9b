// Draws the spectrogram's graph (the hue strip, the count bars or the lightness, chroma and
// saturation lines, and the label) into an image at a device pixel ratio, for the view's cache.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <cstdint>

#include "LChColorTable.h"
#include "LWSpectrumColors.h"

class LWColorGamut;

struct LWSpectrumGraphInput {
  const LChSpectrumBand* bands = nullptr;
  uint64_t count = 0;
  const LWColorGamut* gamut = nullptr;
  int64_t colorSpaceModel = 0;
  uint64_t graphType = 0;
  bool drawLog = false;
  QSizeF size;  // view points
  qreal devicePixelRatio = 1.0;
  QColor labelColor = Qt::black;
  QFont font;
};

// The strip colour of column i (0..359; 360, the neutral column, is mid grey): models 2, 3 and 4
// the fully saturated HSB hue, models 0 and 1 the gamut's most chromatic colour at i degrees.
QColor LWSpectrumStripColor(uint64_t i, int64_t colorSpaceModel, const LWColorGamut& gamut,
                            const LWDisplayColors& display);
// The strip's chroma S_i: the gamut's largest chroma at i degrees in models 0 and 1, 1 otherwise.
double LWSpectrumStripChroma(uint64_t i, int64_t colorSpaceModel, const LWColorGamut& gamut);
// The bar colour of band i: its mean colour, in models 0 and 1 with the chroma kept inside the
// gamut at the column's hue.
QColor LWSpectrumBarColor(const LChSpectrumBand& band, uint64_t i, int64_t colorSpaceModel,
                          const LWColorGamut& gamut, const LWDisplayColors& display);

// The graph image's size in device pixels: points x ratio, rounded up.
QSize LWSpectrumGraphPixelSize(QSizeF size, qreal devicePixelRatio);

// An image of LWSpectrumGraphPixelSize() (its device pixel ratio set), transparent where nothing is drawn;
// all transparent without a gamut or bands. Bars and strip cells are whole device pixels that tile
// the width exactly.
QImage LWRenderSpectrumGraph(const LWSpectrumGraphInput& input);
