// Building the colour table and spectrum of a 17.9-megapixel photograph, against one
// memcpy of the same pixel buffer measured in the same run (target: at most 20 times).
#include "BitmapImageRep+ColorTable.h"
#include "ImageFile.h"
#include "photo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

const BitmapImageRep* photo() {
  static const std::shared_ptr<BitmapImageRep> rep = [] {
    const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
    if (path.empty()) return std::shared_ptr<BitmapImageRep>();
    ImageFileResult r = readImageFile(path);
    return r.ok() ? r.images.front() : std::shared_ptr<BitmapImageRep>();
  }();
  return rep.get();
}

// The best of several copies of the photograph's pixel buffer, in seconds.
double memcpySeconds() {
  static const double seconds = [] {
    const BitmapImageRep* rep = photo();
    std::vector<uint8_t> dst(rep->totalBytes());
    double best = 1e9;
    for (int i = 0; i < 15; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(dst.data(), rep->bitmapData(), dst.size());
      benchmark::DoNotOptimize(dst.data());
      benchmark::ClobberMemory();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

void BM_MemcpyPhotoPixels(benchmark::State& state) {
  const BitmapImageRep* rep = photo();
  if (!rep) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  std::vector<uint8_t> dst(rep->totalBytes());
  for (auto _ : state) {
    std::memcpy(dst.data(), rep->bitmapData(), dst.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(BM_MemcpyPhotoPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Table and spectrum, as the background builder makes them; "x_memcpy" is the mean time of
// one build over the best memcpy time.
void BM_ColorTableAndSpectrum(benchmark::State& state) {
  const BitmapImageRep* rep = photo();
  if (!rep) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  const int64_t model = state.range(0);
  const double reference = memcpySeconds();
  double total = 0;
  uint64_t colours = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    LChColorTable table = createLChColorTableWithImageGamma(*rep, 1 / 2.2, model);
    LChSpectrum spectrum = createLChSpectrumFromLChColorTable(table);
    benchmark::DoNotOptimize(spectrum.bands);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!table.built()) return state.SkipWithError(table.error.c_str());
    colours = table.count;
  }
  state.counters["colours"] = double(colours);
  state.counters["x_memcpy"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_ColorTableAndSpectrum)->ArgName("model")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
