// Building the colour table and spectrum of a 17.9-megapixel photograph, of a colour-rich
// version of it and of a true 16-bit one, against one memcpy of the same 8-bit pixel buffer
// measured in the same run; and the gamut built beside them, alone, and with the table at once or
// in turn.
#include "BitmapImageRep+ColorTable.h"
#include "ImageFile.h"
#include "LWColorGamut.h"
#include "photo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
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

// Seeded noise that every standard library gives alike (splitmix64), uniform in [-3, 3].
int noise3(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return int(z % 7) - 3;
}

// The photograph with ±3 of noise on every sample: millions of distinct colours, the table's
// worst case (the same image as the hue-shift benchmark's colour-rich one).
const BitmapImageRep* richPhoto() {
  static const std::shared_ptr<BitmapImageRep> rep = []() -> std::shared_ptr<BitmapImageRep> {
    const BitmapImageRep* plain = photo();
    if (!plain) return nullptr;
    std::shared_ptr<BitmapImageRep> rich = BitmapImageRep::create(plain->layout(), plain->colorSpace());
    uint64_t state = 8;
    const uint8_t* s = plain->bitmapData();
    uint8_t* d = rich->bitmapData();
    for (uint64_t i = 0; i < plain->totalBytes(); ++i) d[i] = uint8_t(std::clamp(s[i] + noise3(&state), 0, 255));
    return rich;
  }();
  return rep.get();
}

// The photograph widened to 16 bits with ±128 of noise on every sample (the hue-shift benchmark's
// true 16-bit case): the table keeps a colour lookup instead of an index of every pixel.
const BitmapImageRep* sixteenBitPhoto() {
  static const std::shared_ptr<BitmapImageRep> rep = []() -> std::shared_ptr<BitmapImageRep> {
    const BitmapImageRep* plain = photo();
    if (!plain) return nullptr;
    BitmapImageRep::Layout l = plain->layout();
    l.bitsPerSample = 16;
    l.bytesPerRow = 0;
    std::shared_ptr<BitmapImageRep> wide = BitmapImageRep::create(l, plain->colorSpace());
    if (!wide) return nullptr;
    uint64_t state = 16;
    const uint8_t* s = plain->bitmapData();
    for (int64_t y = 0; y < plain->pixelsHigh(); ++y) {
      auto* d = reinterpret_cast<uint16_t*>(wide->bitmapData() + y * wide->bytesPerRow());
      const uint8_t* row = s + y * plain->bytesPerRow();
      for (int64_t i = 0; i < plain->pixelsWide() * plain->samplesPerPixel(); ++i)
        d[i] = uint16_t(std::clamp(row[i] * 257 + noise3(&state) * 128 / 3, 0, 65535));
    }
    return wide;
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
void buildTableAndSpectrum(benchmark::State& state, const BitmapImageRep* rep) {
  if (!rep) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  const int64_t model = state.range(0);
  const double reference = memcpySeconds();
  double total = 0;
  uint64_t colours = 0, held = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    LChColorTable table = createLChColorTableWithImageGamma(*rep, 1 / 2.2, model);
    LChSpectrum spectrum = createLChSpectrumFromLChColorTable(table);
    benchmark::DoNotOptimize(spectrum.bands);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!table.built()) return state.SkipWithError(table.error.c_str());
    colours = table.count;
    // What the table holds once built: locations, entries, and the index or the lookup.
    held = table.locationCount * sizeof(uint32_t) + table.count * sizeof(color_table_lch_entry_info) +
           (table.entryOfPixel ? table.locationCount * sizeof(uint32_t) : 0) +
           (table.colorLookup ? 2 * LChColorLookup::kGroups * sizeof(uint32_t) + table.count * sizeof(uint32_t) : 0);
  }
  state.counters["colours"] = double(colours);
  state.counters["held_MB"] = double(held) / 1e6;
  state.counters["x_memcpy"] = total / double(state.iterations()) / reference;
}
void BM_ColorTableAndSpectrum(benchmark::State& state) { buildTableAndSpectrum(state, photo()); }
void BM_ColorTableAndSpectrumRich(benchmark::State& state) { buildTableAndSpectrum(state, richPhoto()); }
void BM_ColorTableAndSpectrum16Dither(benchmark::State& state) { buildTableAndSpectrum(state, sixteenBitPhoto()); }
BENCHMARK(BM_ColorTableAndSpectrum)->ArgName("model")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ColorTableAndSpectrumRich)->ArgName("model")->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorTableAndSpectrum16Dither)->ArgName("model")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The photograph's gamut, which the window builds while the table is built.
void BM_ColorGamut(benchmark::State& state) {
  const BitmapImageRep* rep = photo();
  if (!rep) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  for (auto _ : state) {
    std::shared_ptr<const LWColorGamut> gamut = LWColorGamut::fromColorSpace(rep->colorSpace(), state.range(0));
    if (!gamut) return state.SkipWithError("the photograph's colour space gives no gamut");
    benchmark::DoNotOptimize(gamut.get());
  }
}
BENCHMARK(BM_ColorGamut)->ArgName("model")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The table, spectrum and gamut of a new photograph: started at once on two threads, as a window
// starts them (at_once:1), or the gamut first and then the table (at_once:0); the time until all
// are built. "x_memcpy" as for the table alone.
void BM_ColorTableAndGamut(benchmark::State& state) {
  const BitmapImageRep* rep = photo();
  if (!rep) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  const int64_t model = state.range(0);
  const bool atOnce = state.range(1) != 0;
  const double reference = memcpySeconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::shared_ptr<const LWColorGamut> gamut;
    auto buildGamut = [&] { gamut = LWColorGamut::fromColorSpace(rep->colorSpace(), model); };
    std::thread beside;
    if (atOnce) beside = std::thread(buildGamut);
    else buildGamut();
    LChColorTable table = createLChColorTableWithImageGamma(*rep, 1 / 2.2, model);
    LChSpectrum spectrum = createLChSpectrumFromLChColorTable(table);
    if (beside.joinable()) beside.join();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!table.built() || !spectrum.bands || !gamut) return state.SkipWithError("the table or the gamut failed");
  }
  state.counters["x_memcpy"] = total / double(state.iterations()) / reference;
}
BENCHMARK(BM_ColorTableAndGamut)
    ->ArgNames({"model", "at_once"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
