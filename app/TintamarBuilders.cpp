// The engine's builders, which take turns, its shift, and the global thread pool as their starter.
// What a window uses outside tests; an image without a colour space is taken as sRGB.
#include "TintamarBuilders.h"

#include "BitmapImageRep+ColorTable.h"
#include "BitmapImageRep+HueShift.h"

#include <QThreadPool>

#include <mutex>

namespace {

// A gamut and a table are each built on every processor: two builds at once (a window's gamut
// beside its table, or two windows opening) slow each other more than they gain, so they take
// turns. Each holds the turn only while it builds.
std::mutex& buildTurn() {
  static std::mutex turn;
  return turn;
}

}  // namespace

TintamarBuilders TintamarBuilders::standard() {
  TintamarBuilders b;
  b.buildGamut = [](const std::shared_ptr<const ColorSpace>& space, int64_t model) {
    std::lock_guard<std::mutex> turn(buildTurn());
    return LWColorGamut::fromColorSpace(space ? space : ColorSpace::sRGB(), model);
  };
  b.buildTable = [](const std::shared_ptr<BitmapImageRep>& source, double gamma, int64_t model) {
    TableAndSpectrum r;
    if (!source) return r;
    std::lock_guard<std::mutex> turn(buildTurn());
    r.table = createLChColorTableWithImageGamma(*source, gamma, model);
    if (r.table.built() && r.table.count > 0) r.spectrum = createLChSpectrumFromLChColorTable(r.table);
    return r;
  };
  b.start = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
  b.shift = [](const std::shared_ptr<BitmapImageRep>& source, const HueShiftParameters& p) {
    return hueShift(source, p, nullptr);
  };
  return b;
}
