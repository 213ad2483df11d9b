// Shared pieces of the spectrogram and swatch tests: the sRGB gamuts of both LCh models, a
// hand-made spectrum, and a recorder of the colour-pick notifications.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "LChColorTable.h"
#include "LWColorGamut.h"
#include "LWColorSpaceMatrices.h"
#include "LWLChColorNotifications.h"
#include "LWNotificationCenter.h"
#include "LWWorkingSpaces.h"

namespace spectrum_fixtures {

inline std::shared_ptr<const LWColorGamut> srgbGamut(int64_t model) {
  static const auto luv =
      LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], kColorModelLChuv);
  static const auto lab =
      LWColorGamut::fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], kColorModelLChab);
  return model == kColorModelLChab ? lab : luv;
}

// 361 empty bands; band(i, count) fills one with a plain colour.
struct Spectrum {
  std::vector<LChSpectrumBand> bands = std::vector<LChSpectrumBand>(kLChSpectrumBandCount, LChSpectrumBand{});
  Spectrum& band(size_t i, uint64_t count, float L = 50, float C = 40, float hue = 0) {
    LChSpectrumBand& b = bands[i];
    b.pixelCount = count;
    b.lightnessMin = b.lightnessMean = b.lightnessMax = L;
    b.chromaMin = b.chromaMean = b.chromaMax = C;
    b.hueMin = b.hueMean = b.hueMax = hue;
    b.alphaMin = b.alphaMean = b.alphaMax = 1;
    return *this;
  }
  LChSpectrum record() const {
    LChSpectrum s;
    s.count = bands.size();
    s.bands = bands.data();
    return s;
  }
};

struct Pick {
  QString name;
  QObject* sender;
  LWLChColor color;
  QObject* window;
};

// Records every colour pick posted through the default centre while it lives.
class PickRecorder : public QObject {
 public:
  PickRecorder() {
    for (const QString& name : {kLWUserClickedOnLChColorNotification, kLWUserShiftClickedOnLChColorNotification})
      LWNotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const LWNotification& n) {
        picks.push_back(Pick{n.name, n.object.data(), LWLChColorFromUserInfo(n.userInfo).value_or(LWLChColor()),
                             LWWindowFromUserInfo(n.userInfo)});
      });
  }
  std::vector<Pick> picks;
};

}  // namespace spectrum_fixtures
