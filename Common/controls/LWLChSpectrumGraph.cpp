// Draws the spectrogram's graph (the hue strip, the count bars or the lightness, chroma and
// saturation lines, and the label) into an image at a device pixel ratio, for the view's cache.
#include "LWLChSpectrumGraph.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QLineF>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWFlippedGeometry.h"
#include "LWLChSpectrumLogic.h"
#include "LWNamedGreys.h"

namespace {

// Renders the spectrum graph off screen, bottom layer first: the hue strip and count bars in whole
// device pixels, then for the other graph types antialiased lines in view points, and the label on
// top. The colour and chroma helpers read a column number as a hue in degrees and ask the gamut
// for its limits there, so strip, bars and lines are measured against the same gamut. Nothing is
// kept between calls, so the input's bands and gamut need to live only until the render returns.
bool isLCh(int64_t model) { return model == kColorModelLChuv || model == kColorModelLChab; }

QColor midGrey() { return LWNamedGreys::grayColor(); }

// Keeps a NaN or infinite value from reaching a coordinate; it is drawn as 0, on the base line.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Expects y to grow upward with the strip at 0 to 8, so a value from 0 to 1 lands between the
// strip's upper edge and the top of the graph.
void drawLines(QPainter& p, const LWSpectrumGraphInput& in, const LWColorGamut& gamut) {
  const double width = in.size.width(), height = in.size.height();
  const double w = width / double(kLChSpectrumBandCount);
  const double H = height - kSpectrumStripHeight;
  const bool lch = isLCh(in.colorSpaceModel);
  // Separate segments, not one joined path: Qt strokes a long zigzag path with joins hundreds of
  // times slower, and the square caps close the corners all the same.
  std::vector<QLineF> minimum, mean, maximum, gamutLine;
  for (auto* series : {&minimum, &mean, &maximum, &gamutLine}) series->reserve(size_t(in.count));
  QPointF last[4];
  // Stops one short of the count: with 361 bands the lines cover hues 0 to 359 and leave out the
  // neutral band.
  for (uint64_t i = 0; i + 1 < in.count; ++i) {
    const LChSpectrumBand& b = in.bands[i];
    double vMin = 0, vMean = 0, vMax = 0, vGamut = 0;
    if (in.graphType == kSpectrumGraphLightness) {
      const double d = lch ? 100.0 : 1.0;
      vMin = b.lightnessMin / d, vMean = b.lightnessMean / d, vMax = b.lightnessMax / d;
    } else {
      const double S = LWSpectrumStripChroma(i, in.colorSpaceModel, gamut);
      if (in.graphType == kSpectrumGraphChroma) {
        // In the LCh models a chroma of 220 fills the plot, so 110 reaches half its height.
        const double d = lch ? 220.0 : 1.0;
        vMin = b.chromaMin / d, vMean = b.chromaMean / d, vMax = b.chromaMax / d, vGamut = S / d;
      } else if (S > 0.0) {
        // Saturation is chroma as a share of the hue's largest chroma: 60 against 120 gives 0.5.
        // With S at 0 the values stay 0 and nothing is divided.
        vMin = b.chromaMin / S, vMean = b.chromaMean / S, vMax = b.chromaMax / S;
      }
    }
    // The column's centre, moved to the middle of a pixel so that a one-point line stays sharp at
    // ratio 1: at width 722, column 10 gives 20 + 1 = 21, then 21.5.
    const double x = std::floor(double(i) * w + w / 2.0 + 0.5) + 0.5;
    auto y = [&](double v) { return std::floor(kSpectrumStripHeight + finiteOrZero(v) * H + 0.5) + 0.5; };
    const QPointF points[4] = {QPointF(x, y(vMin)), QPointF(x, y(vMean)), QPointF(x, y(vMax)), QPointF(x, y(vGamut))};
    std::vector<QLineF>* series[4] = {&minimum, &mean, &maximum, &gamutLine};
    for (int k = 0; k < 4; ++k) {
      // The first band has no predecessor and only fills `last`.
      if (i > 0) series[k]->push_back(QLineF(last[k], points[k]));
      last[k] = points[k];
    }
  }
  auto stroke = [&](const std::vector<QLineF>& lines, const QColor& c) {
    p.setPen(QPen(c, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawLines(lines.data(), int(lines.size()));
  };
  switch (in.graphType) {
    case kSpectrumGraphLightness:
      stroke(minimum, LWNamedGreys::blackColor());
      stroke(maximum, LWNamedGreys::whiteColor());
      // The mean is stroked last so that it stays visible where the lines meet.
      stroke(mean, LWNamedGreys::grayColor());
      break;
    case kSpectrumGraphChroma:
      stroke(gamutLine, QColor::fromRgbF(0.67f, 0, 0));
      stroke(minimum, LWNamedGreys::grayColor());
      stroke(maximum, QColor::fromRgbF(0, 0, 1));
      stroke(mean, QColor::fromRgbF(0.5f, 0.5f, 1));
      break;
    default:
      stroke(minimum, LWNamedGreys::grayColor());
      stroke(maximum, QColor::fromRgbF(0, 0.67f, 0));
      stroke(mean, QColor::fromRgbF(0.5f, 0.67f, 0.5f));
      break;
  }
}

}  // namespace

QColor LWSpectrumStripColor(uint64_t i, int64_t model, const LWColorGamut& gamut, const LWDisplayColors& display) {
  if (i >= 360) return midGrey();
  // The HSB hue is counted in turns, the gamut's in radians: column 180 is 0.5 here and pi further
  // down.
  if (model == kColorModelHCL || model == kColorModelHSB || model == kColorModelHSL)
    return NSColorFromAnythingColor(colorForLightness(1.0, 1.0, LWDegreesToTurns(double(i)), 1.0, kAnythingColorHSB),
                                    display);
  if (!isLCh(model)) return midGrey();
  const ColorRecord m = gamut.maxChromaForHue(LWDegreesToRadians(double(i)));
  return NSColorFromAnythingColor(colorForLightness(m.c[0], m.c[1], m.c[2], 1.0, LWAnythingColorTagForModel(model)),
                                  display);
}

double LWSpectrumStripChroma(uint64_t i, int64_t model, const LWColorGamut& gamut) {
  if (!isLCh(model)) return 1.0;
  return gamut.maxChromaForHue(LWDegreesToRadians(double(i))).c[1];
}

QColor LWSpectrumBarColor(const LChSpectrumBand& b, uint64_t i, int64_t model, const LWColorGamut& gamut,
                          const LWDisplayColors& display) {
  if (model == kColorModelHCL || model == kColorModelHSB || model == kColorModelHSL)
    return NSColorFromAnythingColor(
        colorForLightness(b.lightnessMean, b.chromaMean, LWRadiansToTurns(b.hueMean), 1.0, model), display);
  if (!isLCh(model)) return midGrey();
  const double L = b.lightnessMean;
  // The limit is taken at the column's hue and the band's mean lightness, while the colour keeps
  // the mean hue. A mean chroma of 90 under a limit of 70 is drawn with 70.
  const double C = std::min(double(b.chromaMean), gamut.chromaForHue(LWDegreesToRadians(double(i)), L));
  return NSColorFromAnythingColor(colorForLightness(L, C, b.hueMean, 1.0, LWAnythingColorTagForModel(model)),
                                  display);
}

QSize LWSpectrumGraphPixelSize(QSizeF size, qreal dpr) {
  if (!(dpr > 0)) dpr = 1.0;
  auto side = [&](qreal points) {
    // The small offset keeps rounding noise from adding a pixel: 100 points at 1.25 give 125 even
    // when the product comes out a hair above. A NaN, empty or huge side fails the test below and
    // gives 0.
    const qreal v = points * dpr - 1e-6;
    return v > 0 && v < 1e6 ? qCeil(v) : 0;
  };
  return QSize(side(size.width()), side(size.height()));
}

QImage LWRenderSpectrumGraph(const LWSpectrumGraphInput& in) {
  const qreal dpr = in.devicePixelRatio > 0 ? in.devicePixelRatio : 1.0;
  const QSize pixels = LWSpectrumGraphPixelSize(in.size, dpr);
  const int Wd = pixels.width(), Hd = pixels.height();
  QImage image(Wd, Hd, QImage::Format_ARGB32_Premultiplied);
  // A side of 0 makes a null image, which must be returned before a painter is opened on it.
  if (image.isNull()) return image;
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  if (!in.gamut || !in.bands || in.count == 0 || Wd == 0 || Hd == 0) return image;
  const LWColorGamut& gamut = *in.gamut;
  const LWDisplayColors display(in.gamut);

  // Strip and bars in whole device pixels: column i covers [edge(i), edge(i + 1)).
  const double H = in.size.height() - kSpectrumStripHeight;
  // Neighbours share an edge, so rounding leaves neither gap nor overlap: 1000 pixels put the
  // first edges at 0, 3, 6 and 8, for columns 3, 3 and 2 wide.
  auto edge = [&](uint64_t i) { return int(std::lround(double(i) * double(Wd) / double(kLChSpectrumBandCount))); };
  const int stripRows = std::min(Hd, int(std::lround(kSpectrumStripHeight * dpr)));
  const int plotBottom = Hd - stripRows;  // first device row of the strip, y down
  const double maxValue = LWSpectrumMaxValue(in.bands, in.count, in.drawLog);
  const double yScale = LWSpectrumYScale(H, maxValue);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The image's ratio makes the painter count in points; this scale cancels it, so the
    // rectangles below are in device pixels.
    const QTransform deviceTransform = QTransform::fromScale(1.0 / dpr, 1.0 / dpr);
    p.setTransform(deviceTransform);
    const uint64_t columns = std::min<uint64_t>(in.count, kLChSpectrumBandCount);
    for (uint64_t i = 0; i < columns; ++i) {
      const int x0 = edge(i), x1 = edge(i + 1);
      // On an image narrower than 361 pixels some columns round to no width.
      if (x1 <= x0) continue;
      p.fillRect(QRect(x0, plotBottom, x1 - x0, stripRows), LWSpectrumStripColor(i, in.colorSpaceModel, gamut, display));
      if (in.graphType != kSpectrumGraphSpectrogram) continue;
      const LChSpectrumBand& b = in.bands[i];
      if (b.pixelCount == 0) continue;
      // The fullest band takes the whole plot: with 292 points, a peak of 1000 and ratio 2, a
      // count of 500 gives 146 points, or 292 rows. The cap keeps a rounded-up bar inside the
      // image.
      const int rows = std::min(plotBottom, int(std::lround(finiteOrZero(LWSpectrumBarValue(b, in.drawLog) * yScale) * dpr)));
      if (rows <= 0) continue;
      p.fillRect(QRect(x0, plotBottom - rows, x1 - x0, rows), LWSpectrumBarColor(b, i, in.colorSpaceModel, gamut, display));
    }
    p.resetTransform();
    if (in.graphType != kSpectrumGraphSpectrogram) {
      p.setRenderHint(QPainter::Antialiasing, true);
      LWFlippedPainter flip(p, in.size.height());
      drawLines(p, in, gamut);
    }
    // The label, 4 points below the top, centred.
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(in.font);
    p.setPen(in.labelColor);
    const QFontMetricsF metrics(in.font);
    p.drawText(QRectF(0, 4, in.size.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
               LWSpectrumGraphLabel(in.graphType, in.drawLog));
  }
  return image;
}
