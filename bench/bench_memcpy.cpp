// The reference every speed target is stated against: one memcpy of an image's
// pixel buffer (17.9 megapixels, 8-bit RGB).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void BM_MemcpyPhotoBuffer(benchmark::State& state) {
  const size_t bytes = size_t(5640) * 3172 * 3;
  std::vector<unsigned char> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyPhotoBuffer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
