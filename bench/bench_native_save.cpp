// Saving the 17.9-megapixel photograph as a native document, step by step: the GUI thread's
// snapshot, encoding its four pages (through the image helper and in this process), the atomic
// write, the check, the whole save.
#include "AtomicFileWrite.h"
#include "DecoderProcess.h"
#include "ImageDecoder.h"
#include "ImageEncoder.h"
#include "ImageFile.h"
#include "NativeDocument.h"
#include "ParameterBlock.h"
#include "TIFFDirectories.h"
#include "TintamarSettings.h"
#include "photo.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The pages a user's save holds: the shifted image, the photograph and two painted masks.
struct Photo {
  NativeDocumentPages pages;
  std::vector<uint8_t> bytes;  // the encoded file
  std::string error;
};

std::shared_ptr<BitmapImageRep> paintedMask(const BitmapImageRep& source, int stroke) {
  BitmapImageRep::Layout l;
  l.pixelsWide = source.pixelsWide();
  l.pixelsHigh = source.pixelsHigh();
  l.samplesPerPixel = 1;
  l.hasAlpha = false;
  auto m = BitmapImageRep::create(l, ColorSpace::genericGray());
  // A soft round stroke across the middle, as the brush paints.
  const int64_t w = l.pixelsWide, h = l.pixelsHigh, r = 180;
  for (int64_t y = h / 2 - r + stroke * 400; y < h / 2 + r + stroke * 400 && y < h; ++y)
    for (int64_t x = w / 5; x < 4 * w / 5; ++x) {
      const int64_t d = std::abs(y - (h / 2 + stroke * 400));
      m->bitmapData()[y * m->bytesPerRow() + x] = uint8_t(255 - d * 255 / r);
    }
  return m;
}

const Photo& photo() {
  static const Photo p = [] {
    Photo p;
    const std::string path = bench::photoPath("Elephants_5640x3172.jpg");
    if (path.empty()) {
      p.error = "photo missing: run bench/fetch-photos";
      return p;
    }
    ImageFileResult r = readImageFileInProcess(path);
    if (!r.ok()) {
      p.error = r.error;
      return p;
    }
    p.pages.source = r.images.front();
    p.pages.result = BitmapImageRep::create(p.pages.source->layout(), p.pages.source->colorSpace());
    // A shifted image differs from its source but compresses alike.
    const uint8_t* s = p.pages.source->bitmapData();
    uint8_t* d = p.pages.result->bitmapData();
    for (uint64_t i = 0; i < p.pages.source->totalBytes(); ++i) d[i] = uint8_t(s[i] ^ ((i % 3 == 0) ? 0x20 : 0));
    p.pages.exMask = paintedMask(*p.pages.source, 0);
    p.pages.inMask = paintedMask(*p.pages.source, 1);
    p.pages.parameterBlock = parameterBlockFromSettings(TintamarSettings{});
    auto bytes = multiPageTIFFRepresentationWithMetadata(p.pages, &p.error);
    if (bytes) p.bytes = std::move(*bytes);
    return p;
  }();
  return p;
}

double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Through the helper, a spare helper is ready (the program starts one after each file it
// opens, seconds before a save), as in the program.
template <class Step>
void timed(benchmark::State& state, Step step, bool throughHelper = false) {
  const Photo& p = photo();
  if (p.bytes.empty()) {
    state.SkipWithError(p.error.c_str());
    return;
  }
  for (auto _ : state) {
    if (throughHelper) {
      prepareImageDecoder();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    const auto t0 = std::chrono::steady_clock::now();
    if (!step(p)) {
      state.SkipWithError("the step failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["MB"] = double(p.bytes.size()) / 1e6;
}

std::vector<const BitmapImageRep*> list(const Photo& p) {
  return {p.pages.result.get(), p.pages.source.get(), p.pages.exMask.get(), p.pages.inMask.get()};
}

ImageEncodeOptions nativeOptions() {
  ImageEncodeOptions o;
  o.type = ImageFileType::TIFF;
  o.lzw = true;
  o.attributes["Software"] = kNativeSoftware;
  return o;
}

// The document's bytes as the program makes them: the pages through the image helper.
void BM_EncodeNativeThroughHelper(benchmark::State& state) {
  timed(state, [](const Photo& p) { return multiPageTIFFRepresentationWithMetadata(p.pages).has_value(); }, true);
}

// The GUI thread's share of a save: the pages copied out for the helper (the rest runs on a worker).
void BM_SnapshotNativeDocument(benchmark::State& state) {
  timed(state, [](const Photo& p) { return snapshotNativeDocument(p.pages).has_value(); });
}

// The encoder's own share: the same pages encoded in this process.
void BM_EncodeNativeInProcess(benchmark::State& state) {
  timed(state, [](const Photo& p) { return encodeTIFFPagesInProcess(list(p), nativeOptions()).has_value(); });
}

// Writing the bytes atomically: temporary file, write, fsync, read back and compared, rename.
void BM_WriteAtomically(benchmark::State& state) {
  QTemporaryDir dir(QDir::tempPath() + "/bench-native-save-XXXXXX");
  const std::string path = dir.filePath("photo.tintamar.tiff").toStdString();
  timed(state, [&](const Photo& p) { return writeFileAtomically(path, p.bytes.data(), p.bytes.size()).ok; });
}

// The document's own check of the file written: its directories, pages and tags.
void BM_CheckWrittenFile(benchmark::State& state) {
  QTemporaryDir dir(QDir::tempPath() + "/bench-native-save-XXXXXX");
  const QString path = dir.filePath("photo.tintamar.tiff");
  const Photo& p0 = photo();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return state.SkipWithError("no temporary file");
    f.write(reinterpret_cast<const char*>(p0.bytes.data()), qint64(p0.bytes.size()));
  }
  timed(state, [&](const Photo&) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    const TIFFDirectories d =
        readTIFFDirectories(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    return d.valid && d.pageCount == 4 &&
           isNativeTIFFData(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
  });
}

// The whole save: encoding, the atomic write and the check.
void BM_SaveNativeDocument(benchmark::State& state) {
  QTemporaryDir dir(QDir::tempPath() + "/bench-native-save-XXXXXX");
  const std::string path = dir.filePath("photo.tintamar.tiff").toStdString();
  timed(state, [&](const Photo& p) { return writeNativeDocument(path, p.pages); }, true);
}

#define NATIVE_SAVE_BENCH(f)                                                                               \
  BENCHMARK(f)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)               \
      ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true)

NATIVE_SAVE_BENCH(BM_SnapshotNativeDocument);
NATIVE_SAVE_BENCH(BM_EncodeNativeThroughHelper);
NATIVE_SAVE_BENCH(BM_EncodeNativeInProcess);
NATIVE_SAVE_BENCH(BM_WriteAtomically);
NATIVE_SAVE_BENCH(BM_CheckWrittenFile);
NATIVE_SAVE_BENCH(BM_SaveNativeDocument);

}  // namespace

BENCHMARK_MAIN();
