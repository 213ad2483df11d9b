// The work behind one window's shifts, replaceable for tests: building the gamut and the colour
// table with its spectrum, starting that work off the GUI thread, and the hue shift itself.
#pragma once

#include "BitmapImageRep.h"
#include "ColorSpace.h"
#include "HueShiftParameters.h"
#include "LChColorTable.h"
#include "LWColorGamut.h"

#include <functional>
#include <memory>

struct TableAndSpectrum {
  LChColorTable table;
  LChSpectrum spectrum;
};

struct TintamarBuilders {
  std::function<std::shared_ptr<const LWColorGamut>(const std::shared_ptr<const ColorSpace>& space, int64_t model)>
      buildGamut;
  std::function<TableAndSpectrum(const std::shared_ptr<BitmapImageRep>& source, double imageGamma, int64_t model)>
      buildTable;
  // Runs a builder job somewhere off the GUI thread (the global thread pool by default).
  std::function<void(std::function<void()> job)> start;
  // One shift; runs on the controller's shift thread.
  std::function<std::shared_ptr<BitmapImageRep>(const std::shared_ptr<BitmapImageRep>& source,
                                                const HueShiftParameters& parameters)>
      shift;

  // The engine's own builders and shift.
  static TintamarBuilders standard();
};
