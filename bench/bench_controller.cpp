// One window's processing road on a 17.9-megapixel photograph: opening it to the first shown
// result, a setting change to the result handed to the window against the engine's own shift,
// and how long a setting change holds the GUI thread on a 16-bit version of the photograph.
#include "BitmapImageRep+HueShift.h"
#include "ImageFile.h"
#include "TintamarVC.h"
#include "UserDefaults.h"
#include "photo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

std::shared_ptr<BitmapImageRep> readPhoto() {
  const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
  if (path.empty()) return nullptr;
  ImageFileResult r = readImageFile(path);
  return r.ok() ? r.images.front() : nullptr;
}

const std::shared_ptr<BitmapImageRep>& photo() {
  static const std::shared_ptr<BitmapImageRep> rep = readPhoto();
  return rep;
}

// The photograph widened to 16 bits with a seeded dither, so the shift takes the per-pixel road.
const std::shared_ptr<BitmapImageRep>& photo16() {
  static const std::shared_ptr<BitmapImageRep> rep = []() -> std::shared_ptr<BitmapImageRep> {
    const auto& plain = photo();
    if (!plain) return nullptr;
    BitmapImageRep::Layout l = plain->layout();
    l.bitsPerSample = 16;
    l.bytesPerRow = 0;
    auto wide = BitmapImageRep::create(l, plain->colorSpace());
    uint64_t state = 16;
    for (int64_t y = 0; y < plain->pixelsHigh(); ++y) {
      const uint8_t* s = plain->bitmapData() + y * plain->bytesPerRow();
      auto* d = reinterpret_cast<uint16_t*>(wide->bitmapData() + y * wide->bytesPerRow());
      for (int64_t i = 0; i < plain->pixelsWide() * plain->samplesPerPixel(); ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        d[i] = uint16_t(std::clamp(s[i] * 257 + int(state >> 59) - 16, 0, 65535));
      }
    }
    return wide;
  }();
  return rep;
}

QTemporaryDir& settingsFolder() {
  static QTemporaryDir dir;
  return dir;
}

// A controller whose results the loop below waits for.
struct Window {
  UserDefaults defaults{settingsFolder().filePath("defaults.ini")};
  TintamarVC vc{nullptr, {}, &defaults};
  int results = 0;
  Window() { QObject::connect(&vc, &TintamarVC::imageProcessed, [this](auto) { ++results; }); }
  void waitForResults(int n) {
    while (results < n) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
};

void BM_OpenPhotographToFirstResult(benchmark::State& state) {
  if (!bench::photoPath("Elephants_5640x3172.jpg").size()) return state.SkipWithError("photograph not fetched");
  for (auto _ : state) {
    auto source = readPhoto();  // the read is part of opening
    Window w;
    w.vc.setImageReps({source});
    w.waitForResults(1);
  }
}
BENCHMARK(BM_OpenPhotographToFirstResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The parts of opening, one at a time (the gamut and the table are built side by side).
void BM_OpenPartRead(benchmark::State& state) {
  if (!photo()) return state.SkipWithError("photograph not fetched");
  for (auto _ : state) benchmark::DoNotOptimize(readPhoto());
}
BENCHMARK(BM_OpenPartRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpenPartGamut(benchmark::State& state) {
  if (!photo()) return state.SkipWithError("photograph not fetched");
  const TintamarBuilders b = TintamarBuilders::standard();
  for (auto _ : state) benchmark::DoNotOptimize(b.buildGamut(photo()->colorSpace(), 0));
}
BENCHMARK(BM_OpenPartGamut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OpenPartTable(benchmark::State& state) {
  if (!photo()) return state.SkipWithError("photograph not fetched");
  const TintamarBuilders b = TintamarBuilders::standard();
  for (auto _ : state) benchmark::DoNotOptimize(b.buildTable(photo(), 1 / 2.2, 0));
}
BENCHMARK(BM_OpenPartTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SettingChangeToResult(benchmark::State& state) {
  if (!photo()) return state.SkipWithError("photograph not fetched");
  Window w;
  w.vc.setImageReps({photo()});
  w.waitForResults(1);
  int n = 1;
  for (auto _ : state) {
    w.vc.setTargetHue(n % 2 ? 0.6 : 0.7);
    w.waitForResults(++n);
  }
}
BENCHMARK(BM_SettingChangeToResult)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The engine alone, with the record the controller builds.
void BM_EngineShiftAlone(benchmark::State& state) {
  if (!photo()) return state.SkipWithError("photograph not fetched");
  Window w;
  w.vc.setImageReps({photo()});
  w.waitForResults(1);
  w.vc.setTargetHue(0.6);
  w.waitForResults(2);
  const HueShiftParameters p = w.vc.hueShiftParameters();
  for (auto _ : state) benchmark::DoNotOptimize(hueShift(photo(), p, nullptr));
}
BENCHMARK(BM_EngineShiftAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The time the GUI thread spends inside one setting change (the shift itself runs elsewhere).
void BM_GuiThreadPerChange16Bit(benchmark::State& state) {
  if (!photo16()) return state.SkipWithError("photograph not fetched");
  Window w;
  w.vc.setImageReps({photo16()});
  w.waitForResults(1);
  int n = 1;
  double worst = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    w.vc.setTargetHue(n % 2 ? 0.6 : 0.7);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    worst = std::max(worst, s);
    w.waitForResults(++n);
  }
  state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_GuiThreadPerChange16Bit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ShiftTime16Bit(benchmark::State& state) {
  if (!photo16()) return state.SkipWithError("photograph not fetched");
  Window w;
  w.vc.setImageReps({photo16()});
  w.waitForResults(1);
  int n = 1;
  for (auto _ : state) {
    w.vc.setTargetHue(n % 2 ? 0.6 : 0.7);
    w.waitForResults(++n);
  }
}
BENCHMARK(BM_ShiftTime16Bit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
