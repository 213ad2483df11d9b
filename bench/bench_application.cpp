// The application's own speed and memory: start to the first window shown, opening the 17.9-
// megapixel photograph to its first result in the window, and the peak memory with that
// photograph open, shifted and a mask painted. Offscreen; the photograph from bench/fetch-photos.
#include "DecoderProcess.h"
#include "DocumentController.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "TintamarVC.h"
#include "UserDefaults.h"
#include "photo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <unistd.h>
#include <sys/resource.h>

namespace {

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// The resident memory now (libraries, Qt, and whatever is open).
double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The event loop as the program runs it, woken by each event, until done() (QTest::qWaitFor
// sleeps 10 ms between passes, which would be counted at each hand-over to the GUI thread).
template <typename Done>
bool runEventsUntil(Done done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  QTimer wake;  // so that a timeout is noticed with nothing else happening
  wake.start(50);
  while (!done()) {
    if (waited.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

struct Setup {
  QTemporaryDir dir;
  UserDefaults defaults{dir.filePath("s.ini")};
  DocumentController controller{[] { return new MainWindowDoc; }, defaults};
  ~Setup() {
    for (Document* d : controller.documents()) delete d;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

void BM_StartToFirstWindow(benchmark::State& state) {
  for (auto _ : state) {
    Setup s;
    auto* doc = qobject_cast<MainWindowDoc*>(s.controller.openUntitledDocument(true));
    QWidget* w = doc->windowController()->window();
    if (!QTest::qWaitForWindowExposed(w, 5000)) state.SkipWithError("no window");
    benchmark::DoNotOptimize(w);
    state.PauseTiming();
    doc->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPhotographToFirstResult(benchmark::State& state) {
  const std::string photo = bench::photoPath("Elephants_5640x3172.jpg");
  if (photo.empty()) {
    state.SkipWithError("run bench/fetch-photos first");
    return;
  }
  double peak = 0;
  const double before = residentMegabytes();
  // Open to first result alone, the first opening (its helper still loading its libraries, as at
  // the program's start) apart from the later ones.
  double firstMs = 0, laterMs = 0;
  int openings = 0;
  // The window of the previous opening closes untimed: only opening is measured.
  std::optional<Setup> previous;
  for (auto _ : state) {
    state.PauseTiming();
    previous.reset();
    state.ResumeTiming();
    Setup& s = previous.emplace();
    const auto opened = std::chrono::steady_clock::now();
    // As Open does: the window at once, the file read off the GUI thread.
    s.controller.openDocuments({QString::fromStdString(photo)});
    auto* doc = qobject_cast<MainWindowDoc*>(s.controller.documents().value(0));
    if (!doc) {
      state.SkipWithError("the photograph did not open");
      return;
    }
    MainWindowWC* wc = doc->windowController();
    if (!runEventsUntil([wc] { return wc->outputImageRep() != nullptr; }, 30000)) {
      state.SkipWithError("no result");
      return;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
    (openings++ == 0 ? firstMs : laterMs) += ms;
    state.PauseTiming();
    // Shifted and a mask painted: the peak memory of a working window.
    TintamarVC* vc = wc->tintamarVC();
    vc->setTargetHue(0.8);
    auto mask = vc->ensureExclusionMask();
    for (int64_t y = 0; y < mask->pixelsHigh() / 4; ++y) std::memset(mask->bitmapData() + y * mask->bytesPerRow(), 0, size_t(mask->pixelsWide() / 3));
    vc->exclusionMaskPainted();
    vc->waitForCurrentResult();
    QCoreApplication::processEvents();
    peak = std::max(peak, peakMegabytes());
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
  // What the process held before the first photograph: the rest of the peak is the photograph's.
  state.counters["before_MB"] = before;
  state.counters["first_open_ms"] = firstMs;
  if (openings > 1) state.counters["later_open_ms"] = laterMs / (openings - 1);
}
BENCHMARK(BM_OpenPhotographToFirstResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 20);  // as the program does
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  prepareImageDecoder();  // as the program does: helpers load their libraries while it starts
  QStandardPaths::setTestModeEnabled(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
