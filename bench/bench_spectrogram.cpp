// The spectrogram and swatch views' drawing at device pixel ratio 2: a repaint of a 1000 x 300
// spectrogram from its cached graph, building that graph from a new spectrum, and swatch-grid frames.
#include "BitmapImageRep+ColorTable.h"
#include "ImageFile.h"
#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWColorSwatchListView.h"
#include "LWLChSpectrumView.h"
#include "LWWorkingSpaces.h"
#include "photo.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<const LWColorGamut> srgbGamut(int64_t model) {
  static const auto luv =
      LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], kColorModelLChuv);
  static const auto lab =
      LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], kColorModelLChab);
  return model == kColorModelLChab ? lab : luv;
}

// Every one of the 361 bands holds pixels, with spread minima and maxima, as in a colourful photograph.
std::vector<LChSpectrumBand> fullSpectrum(int64_t model, unsigned seed) {
  std::vector<LChSpectrumBand> bands(kLChSpectrumBandCount);
  const bool lch = model == kColorModelLChuv || model == kColorModelLChab;
  const float scale = lch ? 1.0f : 0.01f;
  for (size_t i = 0; i < bands.size(); ++i) {
    LChSpectrumBand& b = bands[i];
    const unsigned r = (unsigned(i) * 2654435761u) ^ seed;
    b.pixelCount = 1 + (r % 100000);
    b.hueMin = b.hueMax = b.hueMean = float(LWDegreesToRadians(double(i % 360)));
    b.lightnessMin = 10 * scale, b.lightnessMax = 90 * scale, b.lightnessMean = float(30 + r % 40) * scale;
    b.chromaMin = 1 * scale, b.chromaMax = float(40 + r % 60) * scale, b.chromaMean = float(5 + r % 30) * scale;
    b.alphaMin = b.alphaMax = b.alphaMean = 1;
  }
  bands[360].chromaMin = bands[360].chromaMax = bands[360].chromaMean = 0;
  return bands;
}

LChSpectrum record(const std::vector<LChSpectrumBand>& bands) {
  LChSpectrum s;
  s.count = bands.size();
  s.bands = bands.data();
  return s;
}

// The photograph's own spectrum (model 0), or empty when it has not been fetched.
const std::vector<LChSpectrumBand>& photoSpectrum() {
  static const std::vector<LChSpectrumBand> bands = [] {
    const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
    if (path.empty()) return std::vector<LChSpectrumBand>();
    ImageFileResult r = readImageFile(path);
    if (!r.ok()) return std::vector<LChSpectrumBand>();
    const LChColorTable table = createLChColorTableWithImageGamma(*r.images.front(), 1 / 2.2, 0);
    const LChSpectrum s = createLChSpectrumFromLChColorTable(table);
    return std::vector<LChSpectrumBand>(s.bands, s.bands + s.count);
  }();
  return bands;
}

// A click with keys held: Ctrl for the next graph, Alt for the log axis.
void clickWith(LWLChSpectrumView& view, Qt::KeyboardModifiers keys) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(&view, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, keys);
  QCoreApplication::sendEvent(&view, &release);
}

QImage target(const QWidget& w) {
  const qreal dpr = w.devicePixelRatioF();
  QImage image((QSizeF(w.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  return image;
}

// One repaint of the view (its paint event into a window-sized image) with the graph cached.
void BM_SpectrogramRepaintCached(benchmark::State& state) {
  const int64_t graph = state.range(0);
  const auto bands = fullSpectrum(0, 1);
  LWLChSpectrumView view;
  view.resize(1000, 300);
  view.setColorGamut(srgbGamut(0));
  view.setSpectrum(record(bands));
  for (int64_t k = 0; k < graph; ++k) clickWith(view, Qt::ControlModifier);
  QImage image = target(view);
  view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());  // builds the cache
  for (auto _ : state) {
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["ratio"] = view.devicePixelRatioF();
}
BENCHMARK(BM_SpectrogramRepaintCached)->ArgName("graph")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A new spectrum handed to the view, to its cached graph ready to paint.
void BM_SpectrogramBuildGraph(benchmark::State& state) {
  const int64_t model = state.range(0);
  const bool log = state.range(1) != 0;
  const std::vector<LChSpectrumBand> a = fullSpectrum(model, 1), b = fullSpectrum(model, 2);
  LWLChSpectrumView view;
  view.resize(1000, 300);
  view.setColorGamut(srgbGamut(model));
  view.setColorSpaceModel(model);
  if (log) clickWith(view, Qt::AltModifier);
  bool flip = false;
  for (auto _ : state) {
    view.setSpectrum(record(flip ? a : b));
    flip = !flip;
    benchmark::DoNotOptimize(view.graphImage().constBits());
  }
  state.counters["ratio"] = view.devicePixelRatioF();
}
BENCHMARK(BM_SpectrogramBuildGraph)->ArgNames({"model", "log"})->ArgsProduct({{0, 1, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The same for the lightness, chroma and saturation lines.
void BM_SpectrogramBuildLineGraph(benchmark::State& state) {
  const int64_t graph = state.range(0);
  const std::vector<LChSpectrumBand> a = fullSpectrum(0, 1), b = fullSpectrum(0, 2);
  LWLChSpectrumView view;
  view.resize(1000, 300);
  view.setColorGamut(srgbGamut(0));
  for (int64_t k = 0; k < graph; ++k) clickWith(view, Qt::ControlModifier);
  bool flip = false;
  for (auto _ : state) {
    view.setSpectrum(record(flip ? a : b));
    flip = !flip;
    benchmark::DoNotOptimize(view.graphImage().constBits());
  }
}
BENCHMARK(BM_SpectrogramBuildLineGraph)->ArgName("graph")->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// The photograph's spectrum: a repaint from the cache, or a new spectrum built and painted.
void BM_SpectrogramPhoto(benchmark::State& state) {
  const auto& bands = photoSpectrum();
  if (bands.empty()) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  LWLChSpectrumView view;
  view.resize(1000, 300);
  view.setColorGamut(srgbGamut(0));
  QImage image = target(view);
  const bool rebuild = state.range(0) != 0;
  for (int64_t k = 0; k < state.range(1); ++k) clickWith(view, Qt::ControlModifier);
  view.setSpectrum(record(bands));
  for (auto _ : state) {
    if (rebuild) view.setSpectrum(record(bands));
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_SpectrogramPhoto)->ArgNames({"rebuild", "graph"})->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// One frame of scrolling the swatch grid (361 colours): the scroll and the viewport's repaint.
void BM_SwatchGridScrollFrame(benchmark::State& state) {
  const int64_t model = state.range(0);
  std::vector<LWLChColor> colors;
  const auto bands = fullSpectrum(model, 3);
  for (size_t i = 0; i < bands.size(); ++i) {
    LWLChColor c(bands[i].lightnessMean, bands[i].chromaMean, bands[i].hueMean, i % 17 == 3 ? 0.0 : 1.0);
    c.setGamut(srgbGamut(model));
    colors.push_back(c);
  }
  LWColorSwatchListView grid;
  grid.resize(420, 300);
  grid.setColors(colors, model);
  grid.show();
  QCoreApplication::processEvents();
  QWidget* viewport = grid.viewport();
  QImage image = target(*viewport);
  QScrollBar* bar = grid.verticalScrollBar();
  int value = 0, step = 7;
  for (auto _ : state) {
    value += step;
    if (value >= bar->maximum() || value <= 0) step = -step;
    bar->setValue(value);
    viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["ratio"] = viewport->devicePixelRatioF();
  state.counters["range"] = bar->maximum();
}
BENCHMARK(BM_SwatchGridScrollFrame)->ArgName("model")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen at device pixel ratio 2 unless the caller chose otherwise.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("QT_SCALE_FACTOR")) setenv("QT_SCALE_FACTOR", "2", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
