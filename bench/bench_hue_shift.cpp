// Speed of the hue shift on the 17.9-megapixel photograph and on two harder versions of it,
// each figure also as a ratio ("x_memcpy") to one memcpy of the 8-bit pixel buffer measured in
// the same run.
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
#include "DitheredCopies.h"
#include "ImageFile.h"
#include "LWColorGamut.h"
#include "photo.h"

namespace {

// The colour tables are built with this value and the shift parameters carry it too, so both sides
// must keep reading it from here.
constexpr double kGamma = 1.0 / 2.2;

// One instance is built by photo() and kept until the process ends. The parameters made from it
// hold a raw pointer to its gamut, so it must outlive every shift.
struct Photo {
  std::shared_ptr<BitmapImageRep> rep8, rep16;
  // Colour-rich: ±3 of noise on every 8-bit sample (millions of distinct colours).
  std::shared_ptr<BitmapImageRep> rich8;
  // True 16 bits: the samples widened (x 257) with ±128 of dither, so the low bits all differ.
  std::shared_ptr<BitmapImageRep> dither16;
  std::shared_ptr<const LWColorGamut> gamut;
  // One table for each 8-bit image, built from that image's own pixels. The 16-bit images have
  // none.
  LChColorTable table, richTable;
};

// The photograph at 8 bits with its gamut and LCh(uv) colour table, the same at 16 bits, and
// the two harder versions.
const Photo* photo() {
  // The lambda runs once, on the first call, and its outcome is kept: after a missing or
  // unreadable file every later call returns null as well. Benchmarks call this before their
  // loops, so decoding and table building stay out of the timings.
  static const std::unique_ptr<Photo> ph = []() -> std::unique_ptr<Photo> {
    const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
    if (path.empty()) return nullptr;
    ImageFileResult r = readImageFile(path);
    if (!r.ok()) return nullptr;
    auto ph = std::make_unique<Photo>();
    ph->rep8 = r.images.front();
    // Widened with a dither of 0, against 128 for the next one.
    ph->rep16 = dithered::sixteenBitCopy(*ph->rep8, 0);
    ph->dither16 = dithered::sixteenBitCopy(*ph->rep8, 128);
    ph->rich8 = dithered::noisyCopy(*ph->rep8, 3);
    // The closing 0 is the colour model. The gamut, both tables and colorSpaceModel in
    // parameters() must all name the same one.
    ph->gamut = LWColorGamut::fromColorSpace(ph->rep8->colorSpace(), 0);
    ph->table = createLChColorTableWithImageGamma(*ph->rep8, kGamma, 0);
    ph->richTable = createLChColorTableWithImageGamma(*ph->rich8, kGamma, 0);
    return ph;
  }();
  return ph.get();
}

// The mean of several copies of the 8-bit pixel buffer into a buffer already in use, in seconds.
double memcpySeconds() {
  // Measured once and shared by all the ratios of a run. The photograph is dereferenced without a
  // test, so callers must first have seen photo() return non-null.
  static const double seconds = [] {
    const BitmapImageRep* rep = photo()->rep8.get();
    // Filling with 1 touches every page of the buffer, so the first timed copy does not pay for
    // page faults.
    std::vector<uint8_t> dst(rep->totalBytes(), 1);
    double total = 0;
    const int runs = 30;
    for (int i = 0; i < runs; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(dst.data(), rep->bitmapData(), dst.size());
      // Nothing reads the copy, so without these two calls the compiler could drop the memcpy and
      // the time would fall towards zero.
      benchmark::DoNotOptimize(dst.data());
      benchmark::ClobberMemory();
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    return total / runs;
  }();
  return seconds;
}

enum class Selection { WholeCircle, Range60 };

// Hue limits are fractions of a turn. The result borrows the gamut of ph, and rep must be one of
// the images held by ph, because the table is chosen by address.
HueShiftParameters parameters(const Photo& ph, const BitmapImageRep& rep, Selection sel, int mode) {
  HueShiftParameters p;
  p.imageGamma = kGamma;
  p.colorSpaceModel = 0;
  p.colorGamut = ph.gamut.get();
  p.targetHue = 0.55;
  p.targetSatModifier = 0.2;
  p.chromaFactor = 1.5;
  p.maskToShow = mode;
  // Each falloff limit equals its neighbouring limit, so the range 0 to 1 has no soft edges.
  if (sel == Selection::WholeCircle) {
    p.hueLowerFalloff = 0.0, p.hueLower = 0.0, p.hueUpper = 1.0, p.hueUpperFalloff = 1.0;
  } else {
    // 20 to 80 degrees (the photograph's browns), 20-degree falloffs.
    p.hueLowerFalloff = 0.0, p.hueLower = 20.0 / 360, p.hueUpper = 80.0 / 360, p.hueUpperFalloff = 100.0 / 360;
  }
  // Saturation and brightness stay fully open in both selections, so hue alone decides which
  // pixels are selected.
  p.satLowerFalloff = 0.0, p.satLower = 0.0, p.satUpper = 1.0, p.satUpperFalloff = 1.0;
  p.briLowerFalloff = 0.0, p.briLower = 0.0, p.briUpper = 1.0, p.briUpperFalloff = 1.0;
  if (rep.bitsPerSample() == 8) {
    // The comparison is by object, not by content: a copy of rich8 would be given the plain
    // photograph's table.
    LWSetHueShiftColorTable(&p, &rep == ph.rich8.get() ? ph.richTable : ph.table, rep, kGamma);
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
  // Set to 1 by definition, as this is the unit. The ratios divide by memcpySeconds(), which is
  // timed separately.
  state.counters["x_memcpy"] = 1.0;
}

enum class Image { Photo8, Photo16, Rich8, Dither16 };

// One shift as the view controller runs it: a new destination every time.
void runShift(benchmark::State& state, Image image, Selection sel, int mode,
              HueShiftTableWrites writes = HueShiftTableWrites::Automatic) {
  const Photo* ph = photo();
  if (!ph) return state.SkipWithError("bench/photos/Elephants_5640x3172.jpg is missing: run bench/fetch-photos");
  // A reference to the pointer inside Photo, so parameters() sees the very object it compares with
  // rich8.
  const std::shared_ptr<BitmapImageRep>& src = image == Image::Photo8    ? ph->rep8
                                               : image == Image::Photo16 ? ph->rep16
                                               : image == Image::Rich8   ? ph->rich8
                                                                         : ph->dither16;
  const HueShiftParameters p = parameters(*ph, *src, sel, mode);
  // Fetched before the loop because the first call makes 30 copies, which would otherwise count as
  // shift time.
  const double c = memcpySeconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::shared_ptr<BitmapImageRep> out = hueShiftWithOptions(src, p, nullptr, HueShiftOptions{0, writes});
    // This separate clock stops before the null test and the release, so the ratio covers the
    // shift call alone.
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!out) return state.SkipWithError("the shift failed");
    benchmark::DoNotOptimize(out->bitmapData());
    // Without the pause, the destructor at the end of the loop body would free the image inside
    // the measured time.
    state.PauseTiming();
    out.reset();  // freeing is the caller's business, not the shift's
    state.ResumeTiming();
  }
  // Mean seconds per shift over seconds per copy: 10 shifts in 0.5 s with a 5 ms memcpy give 0.05
  // / 0.005 = 10.
  state.counters["x_memcpy"] = total / double(state.iterations()) / c;
}

void BM_HueShift8_WholeCircle(benchmark::State& s) { runShift(s, Image::Photo8, Selection::WholeCircle, 0); }
void BM_HueShift8_Range60(benchmark::State& s) { runShift(s, Image::Photo8, Selection::Range60, 0); }
// The one benchmark with mask mode 2; the others pass 0 and produce the shifted image.
void BM_HueShift8_BlackMask(benchmark::State& s) { runShift(s, Image::Photo8, Selection::Range60, 2); }
void BM_HueShift16_WholeCircle(benchmark::State& s) { runShift(s, Image::Photo16, Selection::WholeCircle, 0); }
void BM_HueShift8Rich_WholeCircle(benchmark::State& s) { runShift(s, Image::Rich8, Selection::WholeCircle, 0); }
void BM_HueShift8Rich_Range60(benchmark::State& s) { runShift(s, Image::Rich8, Selection::Range60, 0); }
void BM_HueShift16Dither_WholeCircle(benchmark::State& s) { runShift(s, Image::Dither16, Selection::WholeCircle, 0); }
void BM_HueShift16Dither_Range60(benchmark::State& s) { runShift(s, Image::Dither16, Selection::Range60, 0); }
// The ways of sharing the 8-bit writes, forced.
void BM_HueShift8_WholeCircle_Bands(benchmark::State& s) {
  runShift(s, Image::Photo8, Selection::WholeCircle, 0, HueShiftTableWrites::Bands);
}
void BM_HueShift8_WholeCircle_ByEntry(benchmark::State& s) {
  runShift(s, Image::Photo8, Selection::WholeCircle, 0, HueShiftTableWrites::ByEntry);
}
void BM_HueShift8_WholeCircle_ByPixel(benchmark::State& s) {
  runShift(s, Image::Photo8, Selection::WholeCircle, 0, HueShiftTableWrites::ByPixel);
}
void BM_HueShift8_Range60_Bands(benchmark::State& s) { runShift(s, Image::Photo8, Selection::Range60, 0, HueShiftTableWrites::Bands); }
void BM_HueShift8_Range60_ByEntry(benchmark::State& s) {
  runShift(s, Image::Photo8, Selection::Range60, 0, HueShiftTableWrites::ByEntry);
}
void BM_HueShift8_Range60_ByPixel(benchmark::State& s) {
  runShift(s, Image::Photo8, Selection::Range60, 0, HueShiftTableWrites::ByPixel);
}
void BM_HueShift8Rich_Range60_Bands(benchmark::State& s) {
  runShift(s, Image::Rich8, Selection::Range60, 0, HueShiftTableWrites::Bands);
}
void BM_HueShift8Rich_Range60_ByPixel(benchmark::State& s) {
  runShift(s, Image::Rich8, Selection::Range60, 0, HueShiftTableWrites::ByPixel);
}
void BM_HueShift8Rich_Range60_Patches(benchmark::State& s) {
  runShift(s, Image::Rich8, Selection::Range60, 0, HueShiftTableWrites::Patches);
}

// Wall-clock time is used because the shift spreads over worker threads, whose work the main
// thread's CPU time would miss.
BENCHMARK(BM_MemcpyPhotoPixels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_BlackMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift16_WholeCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8Rich_WholeCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8Rich_Range60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift16Dither_WholeCircle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift16Dither_Range60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle_ByEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_WholeCircle_ByPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60_ByEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8_Range60_ByPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8Rich_Range60_Bands)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8Rich_Range60_ByPixel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HueShift8Rich_Range60_Patches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so whatever is left is a mistyped option
  // and ends the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Every worker prints a line to standard output: send those to /dev/null, the report to the
  // original standard output.
  std::cout.flush();
  // The original output must be duplicated before dup2 replaces descriptor 1, or there would be no
  // way back to it.
  const int saved = dup(STDOUT_FILENO);
  const int devnull = open("/dev/null", O_WRONLY);
  if (saved >= 0 && devnull >= 0) {
    // Redirecting the descriptor itself silences printf and std::cout alike. If either call above
    // failed, standard output is left as it was.
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
  }
  // Opens the saved descriptor through its /proc path, which needs Linux. With saved at -1 this
  // stream fails to open, and the choice below falls back to std::cout.
  std::ofstream report("/proc/self/fd/" + std::to_string(saved));
  benchmark::ConsoleReporter console;
  console.SetOutputStream(saved >= 0 ? static_cast<std::ostream*>(&report) : &std::cout);
  console.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&console);
  benchmark::Shutdown();
  return 0;
}
