// The image pane on a 17.9-megapixel photograph: painting at fit zoom, scroll and zoom steps at
// 1:1 and 8:1, showing a new result of the same size, and one 200-pixel brush stamp.
// Run with --ratio=2 for a screen of device pixel ratio 2.
#include "ImageFile.h"
#include "LWBrush.h"
#include "LWCanvas.h"
#include "LWImageEditorView.h"
#include "TandemScrollView.h"
#include "photo.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

std::shared_ptr<BitmapImageRep> photo() {
  static const std::shared_ptr<BitmapImageRep> rep = [] {
    const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
    if (path.empty()) return std::shared_ptr<BitmapImageRep>();
    ImageFileResult r = readImageFile(path);
    return r.ok() ? r.images.front() : std::shared_ptr<BitmapImageRep>();
  }();
  return rep;
}

// A pane of 1600 x 1000 points showing the photograph.
struct Pane {
  TandemScrollView area;
  LWImageEditorView* view = new LWImageEditorView;
  Pane() {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setEditorView(view);
    area.resize(1600, 1000);
    area.show();
    QApplication::processEvents();
    view->setImageReps({photo()});
  }
  // Paints what the viewport shows of the view, or only `strip` of it (viewport points), into
  // the window's backing store as a frame would.
  void paint(const QRect& strip = QRect()) {
    const QRect visible = view->visibleWidgetRect().toAlignedRect() & view->rect();
    const QRect part = strip.isNull() ? visible : strip.translated(visible.topLeft()) & visible;
    view->repaint(part);
  }
};

bool ready(benchmark::State& state) {
  if (photo()) return true;
  state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  return false;
}

void BM_PaintAtFit(benchmark::State& state) {
  if (!ready(state)) return;
  Pane pane;
  pane.paint();  // the scaled copy is made once per zoom
  for (auto _ : state) pane.paint();
  state.counters["zoom"] = pane.view->currentZoomFactor();
  state.counters["ratio"] = pane.view->devicePixelRatioF();
}

void BM_ScrollStep(benchmark::State& state) {
  if (!ready(state)) return;
  Pane pane;
  pane.view->zoomToFactor(double(state.range(0)), QPointF(photo()->width() / 2, photo()->height() / 2));
  QScrollBar* bar = pane.area.verticalScrollBar();
  int direction = 1;
  for (auto _ : state) {
    // One wheel step (three lines of 20 points): the scroll area moves what it shows and
    // repaints only the strip that comes into view.
    if (bar->value() + 60 * direction > bar->maximum() || bar->value() + 60 * direction < 0) direction = -direction;
    bar->setValue(bar->value() + 60 * direction);
    pane.paint(direction > 0 ? QRect(0, 940, 1600, 60) : QRect(0, 0, 1600, 60));
  }
}

void BM_ZoomStep(benchmark::State& state) {
  if (!ready(state)) return;
  Pane pane;
  const double from = double(state.range(0)) / 100;
  const QPointF centre(photo()->width() / 2, photo()->height() / 2);
  pane.view->zoomToFactor(from, centre);
  pane.paint();
  bool in = true;
  for (auto _ : state) {
    if (in)
      pane.view->zoomInAnchoredPoint(centre);
    else
      pane.view->zoomOutAnchoredPoint(centre);
    in = !in;
    pane.paint();
  }
}

void BM_NewResultAtFit(benchmark::State& state) {
  if (!ready(state)) return;
  Pane pane;
  pane.paint();
  // Two results of the photograph's size, shown in turn as a shift would hand them over.
  std::shared_ptr<BitmapImageRep> results[2] = {photo()->copy(), photo()->copy()};
  int i = 0;
  for (auto _ : state) {
    pane.view->setImageReps({results[i]});
    i ^= 1;
    pane.paint();
  }
}

void BM_BrushStamp200(benchmark::State& state) {
  if (!ready(state)) return;
  auto canvas = LWCanvas::create(photo()->pixelsWide(), photo()->pixelsHigh());
  LWBrush brush;
  brush.setDiameter(200);
  const BrushBitmap& bitmap = brush.brushBitmap();
  double x = 1000.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(canvas->stampAt(bitmap, QPointF(x, 1500.5)));
    x = x > 4000 ? 1000.25 : x + 3.3;
  }
}

// What a repaint costs before the pane draws anything: a widget of the same size that fills
// itself with one colour, in the same kind of window (the platform's share of every figure).
void BM_RepaintBaseline(benchmark::State& state) {
  QWidget widget;
  widget.setAutoFillBackground(true);
  widget.resize(1600, 1000);
  widget.show();
  QApplication::processEvents();
  for (auto _ : state) widget.repaint();
  state.counters["ratio"] = widget.devicePixelRatioF();
}

}  // namespace

BENCHMARK(BM_RepaintBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAtFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Arg(100)->Arg(800)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultAtFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushStamp200)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ratio=2") == 0)
      setenv("QT_SCALE_FACTOR", "2", 1);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
