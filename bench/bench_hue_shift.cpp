// Speed of the hue shift on the 17.9-megapixel photograph, each figure also as a ratio
// ("x_memcpy") to one memcpy of the same 8-bit pixel buffer measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BitmapImageRep+ColorTable.h"
#include "BitmapImageRep+HueShift.h"
#include "ImageFile.h"
#include "LWColorGamut.h"
#include "photo.h"

namespace {

constexpr double kGamma = 1.0 / 2.2;

struct Photo {
  std::shared_ptr<BitmapImageRep> rep8, rep16;
  std::shared_ptr<const LWColorGamut> gamut;
  LChColorTable table;
};

// The photograph at 8 bits with its gamut and LCh(uv) colour table, and the same at 16 bits.
const Photo* photo() {
  static const std::unique_ptr<Photo> ph = []() -> std::unique_ptr<Photo> {
    const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
    if (path.empty()) return nullptr;
    ImageFileResult r = readImageFile(path);
    if (!r.ok()) return nullptr;
    auto ph = std::make_unique<Photo>();
    ph->rep8 = r.images.front();
    BitmapImageRep::Layout l = ph->rep8->layout();
    l.bitsPerSample = 16;
    l.bytesPerRow = 0;
    ph->rep16 = BitmapImageRep::create(l, ph->rep8->colorSpace());
    const uint8_t* s = ph->rep8->bitmapData();
    auto* d = reinterpret_cast<uint16_t*>(ph->rep16->bitmapData());
    for (uint64_t i = 0; i < ph->rep8->totalBytes(); ++i) d[i] = uint16_t(s[i] * 257);
    ph->gamut = LWColorGamut::fromColorSpace(ph->rep8->colorSpace(), 0);
    ph->table = createLChColorTableWithImageGamma(*ph->rep8, kGamma, 0);
    return ph;
  }();
  return ph.get();
}

// The mean of several copies of the 8-bit pixel buffer into a buffer already in use, in seconds.
double memcpySeconds() {
  static const double seconds = [] {
    const BitmapImageRep* rep = photo()->rep8.get();
    std::vector<uint8_t> dst(rep->totalBytes(), 1);
    double total = 0;
    const int runs = 30;
    for (int i = 0; i < runs; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(dst.data(), rep->bitmapData(), dst.size());
      benchmark::DoNotOptimize(dst.data());
      benchmark::ClobberMemory();
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return total / runs;
  }();
  return seconds;
}

enum class Selection { WholeCircle, Range60 };

HueShiftParameters parameters(const Photo& ph, const BitmapImageRep& rep, Selection sel, int mode) {
  HueShiftParameters p;
  p.imageGamma = kGamma;
  p.colorSpaceModel = 0;
  p.colorGamut = ph.gamut.get();
  p.targetHue = 0.55;
  p.targetSatModifier = 0.2;
  p.chromaFactor = 1.5;
  p.maskToShow = mode;
  if (sel == Selection::WholeCircle) {
    p.hueLowerFalloff = 0.0, p.hueLower = 0.0, p.hueUpper = 1.0, p.hueUpperFalloff = 1.0;
  } else {
    // 20 to 80 degrees (the photograph's browns), 20-degree falloffs.
    p.hueLowerFalloff = 0.0, p.hueLower = 20.0 / 360, p.hueUpper = 80.0 / 360, p.hueUpperFalloff = 100.0 / 360;
  }
  p.satLowerFalloff = 0.0, p.satLower = 0.0, p.satUpper = 1.0, p.satUpperFalloff = 1.0;
  p.briLowerFalloff = 0.0, p.briLower = 0.0, p.briUpper = 1.0, p.briUpperFalloff = 1.0;
  if (rep.bitsPerSample() == 8) {
    LWSetHueShiftColorTable(&p, ph.table, rep, kGamma);
  }
  return p;
}

void BM_MemcpyPhotoPixels(benchmark::State& state) {
  const Photo* ph = photo();
  if (!ph) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  const BitmapImageRep* rep = ph->rep8.get();
  std::vector<uint8_t> dst(rep->totalBytes(), 1);
  for (auto _ : state) {
    std::memcpy(dst.data(), rep->bitmapData(), dst.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["x_memcpy"] = 1.0;
}

// One shift as the view controller runs it: a new destination every time.
void runShift(benchmark::State& state, int depth, Selection sel, int mode,
              HueShiftTableWrites writes = HueShiftTableWrites::Automatic) {
  const Photo* ph = photo();
  if (!ph) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  const std::shared_ptr<BitmapImageRep>& src = depth == 8 ? ph->rep8 : ph->rep16;
  const HueShiftParameters p = parameters(*ph, *src, sel, mode);
  const double c = memcpySeconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::shared_ptr<BitmapImageRep> out = hueShiftWithOptions(src, p, nullptr, HueShiftOptions{0, writes});
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!out) return state.SkipWithError("the shift failed");
    benchmark::DoNotOptimize(out->bitmapData());
    state.PauseTiming();
    out.reset();  // freeing is the caller's business, not the shift's
    state.ResumeTiming();
  }
  state.counters["x_memcpy"] = total / double(state.iterations()) / c;
}

void BM_HueShift8_WholeCircle(benchmark::State& s) { runShift(s, 8, Selection::WholeCircle, 0); }
void BM_HueShift8_Range60(benchmark::State& s) { runShift(s, 8, Selection::Range60, 0); }
void BM_HueShift8_BlackMask(benchmark::State& s) { runShift(s, 8, Selection::Range60, 2); }
void BM_HueShift16_WholeCircle(benchmark::State& s) { runShift(s, 16, Selection::WholeCircle, 0); }
// The three ways of sharing the 8-bit writes, forced.
void BM_HueShift8_WholeCircle_Bands(benchmark::State& s) {
  runShift(s, 8, Selection::WholeCircle, 0, HueShiftTableWrites::Bands);
}
void BM_HueShift8_WholeCircle_ByEntry(benchmark::State& s) {
  runShift(s, 8, Selection::WholeCircle, 0, HueShiftTableWrites::ByEntry);
}
void BM_HueShift8_WholeCircle_ByPixel(benchmark::State& s) {
  runShift(s, 8, Selection::WholeCircle, 0, HueShiftTableWrites::ByPixel);
}
void BM_HueShift8_Range60_Bands(benchmark::State& s) { runShift(s, 8, Selection::Range60, 0, HueShiftTableWrites::Bands); }
void BM_HueShift8_Range60_ByEntry(benchmark::State& s) {
  runShift(s, 8, Selection::Range60, 0, HueShiftTableWrites::ByEntry);
}
void BM_HueShift8_Range60_ByPixel(benchmark::State& s) {
  runShift(s, 8, Selection::Range60, 0, HueShiftTableWrites::ByPixel);
}

BENCHMARK(BM_MemcpyPhotoPixels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_BlackMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift16_WholeCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle_ByEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle_ByPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60_ByEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60_ByPixel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Every worker prints a line to standard output: send those to /dev/null, the report to the
  // original standard output.
  std::cout.flush();
  const int saved = dup(STDOUT_FILENO);
  const int devnull = open("/dev/null", O_WRONLY);
  if (saved >= 0 && devnull >= 0) {
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
  }
  std::ofstream report("/proc/self/fd/" + std::to_string(saved));
  benchmark::ConsoleReporter console;
  console.SetOutputStream(saved >= 0 ? static_cast<std::ostream*>(&report) : &std::cout);
  console.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&console);
  benchmark::Shutdown();
  return 0;
}
