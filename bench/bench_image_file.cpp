// Opening the 17.9-megapixel photograph: decoded in this process, and through the decoder
// helper as the program opens files (a helper started ahead, pixels in shared memory).
#include "DecoderProcess.h"
#include "ImageDecoder.h"
#include "ImageFile.h"
#include "photo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

template <class Read>
void openPhoto(benchmark::State& state, Read read, bool spareFirst) {
  const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
  if (path.empty()) {
    state.SkipWithError("photo missing: run bench/fetch-photos");
    return;
  }
  for (auto _ : state) {
    if (spareFirst) {
      // A user opens files seconds apart: the helper started after the last file is ready.
      prepareImageDecoder();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    const auto t0 = std::chrono::steady_clock::now();
    ImageFileResult r = read(path);
    const auto t1 = std::chrono::steady_clock::now();
    if (!r.ok()) {
      state.SkipWithError(r.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(r.images.front()->bitmapData());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}

void BM_OpenPhotoInProcess(benchmark::State& state) {
  openPhoto(state, [](const std::string& p) { return readImageFileInProcess(p); }, false);
}
// Best and median of the repetitions: the machine's other work adds to single runs.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_OpenPhotoInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(6)
    ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

void BM_OpenPhotoThroughHelper(benchmark::State& state) {
  openPhoto(state, [](const std::string& p) { return readImageFile(p); }, true);
}
BENCHMARK(BM_OpenPhotoThroughHelper)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(6)
    ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
