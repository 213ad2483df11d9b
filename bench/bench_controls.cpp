// The sliders' costs: the hue wheel of a 200 x 200 ring at pixel ratio 2, one repaint of a ring,
// bar or curve slider during a drag (background cached), a 1,000-move drag through a binding, and
// two repaints of an empty image pane (as the progress spinner's ticks cause while a file opens).
#include "Bindings.h"
#include "LWCircularSlider.h"
#include "LWColorGamut.h"
#include "LWHueBackground.h"
#include "LWImageEditorView.h"
#include "LWTenSegmentSlider.h"
#include "LWWorkingSpaces.h"
#include "UndoManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QUndoStack>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// A settings holder as the view controller has one: every changed range one undo registration.
class Settings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap range READ range WRITE setRange NOTIFY rangeChanged)
 public:
  QVariantMap range() const { return range_; }
  void setRange(const QVariantMap& r) {
    if (r == range_) return;
    ++writes;
    if (undo) undo->registerPropertyChange(this, "range", range_, r);
    range_ = r;
    emit rangeChanged();
  }
  int writes = 0;
  UndoManager* undo = nullptr;
 signals:
  void rangeChanged();

 private:
  QVariantMap range_;
};

const std::shared_ptr<const LWColorGamut>& gamut() {
  static const std::shared_ptr<const LWColorGamut> g = LWColorGamut::makeDefault();
  return g;
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, uint64_t t) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  e.setTimestamp(t);
  QCoreApplication::sendEvent(w, &e);
}

QPointF ringPoint(double turns, double radius) {
  return QPointF(100 + radius * std::cos(6.283185307179586 * turns), 100 - radius * std::sin(6.283185307179586 * turns));
}

// The wheel of a 200 x 200 ring (its slot, 170 points across) at ratio 2, in each LCh model and HSB.
void BM_HueWheelImage200Ratio2(benchmark::State& state) {
  const int64_t model = state.range(0);
  // The sRGB gamut in the model's own LCh (HSB takes the LCh(uv) one and uses none of it).
  static const std::shared_ptr<const LWColorGamut> luv = gamut();
  static const std::shared_ptr<const LWColorGamut> lab =
      LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], 1);
  const LWColorGamut* use = model == 1 ? lab.get() : luv.get();
  for (auto _ : state) {
    QImage img = LWHueBackgroundImage(use, model, QSize(340, 340), 2.0, LWHueBackgroundShape::Ring);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetLabel(model == 0 ? "LCh(uv)" : model == 1 ? "LCh(ab)" : "HSB");
}
BENCHMARK(BM_HueWheelImage200Ratio2)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// One repaint of a drag step into an image of ratio 2 (the slot layer is cached): the pointer
// moves the middle thumb, then the slider paints.
void BM_RepaintDuringDragRatio2(benchmark::State& state) {
  const bool ring = state.range(0) == 0;
  LWCircularSlider slider(ring ? QSize(200, 200) : QSize(300, 34));
  slider.setColorGamut(gamut());
  QImage img(slider.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Qt::transparent);
  slider.render(&img);  // builds the caches
  const auto at = [&](double f) { return ring ? ringPoint(f, 82) : QPointF(13 + f * 274, 20.5); };
  uint64_t t = 1000;
  sendMouse(&slider, QEvent::MouseButtonPress, at(0.3), t);
  double f = 0.3;
  for (auto _ : state) {
    f = f > 0.9 ? 0.3 : f + 0.001;
    sendMouse(&slider, QEvent::MouseMove, at(f), t += 2);
    QPainter p(&img);
    slider.render(&p);
  }
  sendMouse(&slider, QEvent::MouseButtonRelease, at(f), t += 2);
  state.SetLabel(ring ? "ring 200 x 200" : "bar 300 x 34");
}
BENCHMARK(BM_RepaintDuringDragRatio2)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One repaint of the curve slider while a thumb is dragged, at ratio 2.
void BM_TenSegmentRepaintDuringDragRatio2(benchmark::State& state) {
  LWTenSegmentSlider slider;
  slider.resize(300, 34);
  QImage img(slider.size() * 2, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(2);
  img.fill(Qt::transparent);
  slider.render(&img);
  double v = 0.3;
  for (auto _ : state) {
    v = v > 0.7 ? 0.3 : v + 0.001;
    slider.takeValue(v, &slider.model().thumb(5));
    QPainter p(&img);
    slider.render(&p);
  }
}
BENCHMARK(BM_TenSegmentRepaintDuringDragRatio2)->Unit(benchmark::kMicrosecond);

// 1,000 moves of one press, twice round the ring, written back through the binding.
void BM_DragThroughBinding1000Moves(benchmark::State& state) {
  UndoManager undo;
  Settings settings;
  settings.undo = &undo;
  LWCircularSlider ring(QSize(200, 200));
  ring.setUndoManager(&undo);
  bind(&ring, "values", &settings, "range");
  int writes = 0, steps = 0, echoes = 0;
  uint64_t t = 1000;
  for (auto _ : state) {
    QCoreApplication::processEvents();
    undo.removeAllActions();
    settings.writes = 0;
    int changes = 0;
    const QMetaObject::Connection c = QObject::connect(&ring, &LWCircularSlider::valuesChanged, [&] { ++changes; });
    sendMouse(&ring, QEvent::MouseButtonPress, ringPoint(0.5, 82), t += 1000);
    const int writesAtPress = settings.writes;
    changes = 0;
    for (int i = 1; i <= 1000; ++i) sendMouse(&ring, QEvent::MouseMove, ringPoint(0.5 + 2.0 * i / 1000, 82), t += 2);
    const int changesInDrag = changes;
    sendMouse(&ring, QEvent::MouseButtonRelease, ringPoint(2.5, 82), t += 2);
    QObject::disconnect(c);
    writes = settings.writes - writesAtPress;
    steps = undo.stack()->count();
    echoes = changesInDrag - 1000;
  }
  state.counters["write_backs"] = writes;
  state.counters["undo_steps"] = steps;
  state.counters["echoes"] = echoes;
}
BENCHMARK(BM_DragThroughBinding1000Moves)->Unit(benchmark::kMillisecond);

// An empty 1000 x 700 pane shown in its window, repainted twice with nothing changed.
void BM_EmptyPaneTwoRepaints(benchmark::State& state) {
  LWImageEditorView view;
  view.resize(1000, 700);
  view.setPrimaryColor(QColor(0xef, 0xef, 0xef));
  view.setMessage("Drop the original image here");
  view.show();
  QApplication::processEvents();
  for (auto _ : state) {
    view.repaint();
    view.repaint();
  }
  state.counters["ratio"] = view.devicePixelRatioF();
}
BENCHMARK(BM_EmptyPaneTwoRepaints)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "bench_controls.moc"
