// The engine's builders and shift, and the global thread pool as their starter.
// What a window uses outside tests; an image without a colour space is taken as sRGB.
#include "TintamarBuilders.h"

#include "BitmapImageRep+ColorTable.h"
#include "BitmapImageRep+HueShift.h"

#include <QThreadPool>

TintamarBuilders TintamarBuilders::standard() {
  TintamarBuilders b;
  b.buildGamut = [](const std::shared_ptr<const ColorSpace>& space, int64_t model) {
    return LWColorGamut::fromColorSpace(space ? space : ColorSpace::sRGB(), model);
  };
  b.buildTable = [](const std::shared_ptr<BitmapImageRep>& source, double gamma, int64_t model) {
    TableAndSpectrum r;
    if (!source) return r;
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
