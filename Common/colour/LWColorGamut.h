// The largest in-gamut LCh chroma of an RGB colour space on a grid of 720 hues by
// 201 lightnesses, with each hue's maximum. Immutable once made; read without locks.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LWColorMath.h"
#include "LWColorRecords.h"
#include "LWWorkingSpaces.h"

class ColorSpace;

class LWColorGamut {
 public:
  static constexpr int kHueSteps = 720;        // half a degree each
  static constexpr int kLightnessSteps = 201;  // half a unit each, 0 to 100

  // Null when the space is not RGB, yields no invertible matrix, or the tables cannot
  // be allocated. Building takes a noticeable time: run it off the GUI thread.
  static std::shared_ptr<const LWColorGamut> fromColorSpace(const ColorSpace* space, int64_t model);
  static std::shared_ptr<const LWColorGamut> fromColorSpace(const std::shared_ptr<const ColorSpace>& space,
                                                            int64_t model) {
    return fromColorSpace(space.get(), model);
  }
  static std::shared_ptr<const LWColorGamut> fromColorSpaceChromaticities(const ColorSpaceChromaticities* cs,
                                                                          int64_t model);
  // The "sRGB" working space, LCh(uv).
  static std::shared_ptr<const LWColorGamut> makeDefault();

  LWColorGamut(const LWColorGamut&) = delete;
  LWColorGamut& operator=(const LWColorGamut&) = delete;

  // kColorModelLChab, or kColorModelLChuv for every other model value.
  int64_t colorSpaceModel() const { return colorSpaceModel_; }
  // "<<LWColorGamut: 0x...>> colorSpaceModel: N"
  std::string description() const;

  // Where a hue falls on the grid, for several look-ups at one hue: chromaAt(huePlace(h), L) is
  // chromaForHue(h, L) and maxChromaAt(huePlace(h)) is maxChromaForHue(h).
  struct HuePlace {
    bool finite = false;
    double x = 0.0;  // 2 * hue in degrees, wrapped into [0, 360)
  };
  static HuePlace huePlace(double hue) {
    if (!std::isfinite(hue)) return HuePlace{};
    return HuePlace{true, 2.0 * LWWrapDegrees360(LWRadiansToDegrees(hue))};
  }

  // Bilinear in hue (wrapping) and lightness; 0 at lightness <= 0 or >= 100 and for
  // non-finite input. Hue in radians.
  double chromaForHue(double hue, double lightness) const {
    if (!(lightness > 0.0 && lightness < 100.0) || !std::isfinite(hue)) return 0.0;
    return chromaAt(huePlace(hue), lightness);
  }
  double chromaAt(const HuePlace& place, double lightness) const {
    if (!(lightness > 0.0 && lightness < 100.0) || !place.finite) return 0.0;
    const double x = place.x;
    int i0 = int(x);  // x >= 0
    if (i0 >= kHueSteps) i0 = 0;
    int i1 = int(std::ceil(x));
    if (i1 >= kHueSteps) i1 = 0;
    const double y = 2.0 * lightness;
    const int j0 = int(y);
    const int j1 = int(std::ceil(y)) > kLightnessSteps - 1 ? kLightnessSteps - 1 : int(std::ceil(y));
    if (j1 == 0 || j0 >= kLightnessSteps - 1) return 0.0;
    const double fl = y - j0, fh = x - std::floor(x);
    const double* r0 = &chromas_[size_t(i0) * kLightnessSteps];
    const double* r1 = &chromas_[size_t(i1) * kLightnessSteps];
    if (i0 != i1) {
      if (j0 != j1)
        return r0[j0] * (1 - fh) * (1 - fl) + r1[j0] * fh * (1 - fl) + r0[j1] * (1 - fh) * fl + r1[j1] * fh * fl;
      return r0[j0] * (1 - fh) + r1[j0] * fh;
    }
    return r0[j0] * (1 - fl) + r0[j1] * fl;
  }

  // Asks for the table entries chromaAt(place, lightness) will read, so that a later look-up
  // does not wait for memory.
  void prefetchChromaAt(const HuePlace& place, double lightness) const {
    if (!(lightness > 0.0 && lightness < 100.0) || !place.finite) return;
    int i0 = int(place.x);
    if (i0 >= kHueSteps) i0 = 0;
    const int i1 = i0 + 1 >= kHueSteps ? 0 : i0 + 1;
    const int j = int(2.0 * lightness);
    __builtin_prefetch(&chromas_[size_t(i0) * kLightnessSteps + size_t(j)]);
    __builtin_prefetch(&chromas_[size_t(i1) * kLightnessSteps + size_t(j)]);
  }

  // The nearest hue step's (lightness, largest chroma, step hue, 1.0); its hue is the
  // step's, not the argument. A non-finite hue gives (0, 0, 0, 1).
  ColorRecord maxChromaForHue(double hue) const { return maxChromaAt(huePlace(hue)); }
  ColorRecord maxChromaAt(const HuePlace& place) const {
    if (!place.finite) return ColorRecord{{0.0, 0.0, 0.0, 1.0}};
    int i = int(std::floor(place.x + 0.5));
    if (i >= kHueSteps || i < 0) i = 0;
    return maxChromas_[size_t(i)];
  }

  // The raw tables, for look-ups in vector lanes: kHueSteps rows of kLightnessSteps chromas, and
  // kHueSteps maximum-chroma records.
  const double* chromaTable() const { return chromas_.data(); }
  const ColorRecord* maxChromaTable() const { return maxChromas_.data(); }

  void copy_RGB_to_XYZ_matrix(Matrix3x3* out) const { *out = M_; }
  void copy_XYZ_to_RGB_matrix(Matrix3x3* out) const { *out = MI_; }

  // Diagnostics to standard error: every table entry with its RGB, every hue's maximum.
  void testChromaLUT() const;
  void testMaxChromaLUT() const;

 private:
  LWColorGamut() = default;
  static std::shared_ptr<const LWColorGamut> fromMatrix(const Matrix3x3& M, int64_t model);
  bool buildChromaLUTsExact();
  double LabChromaIterationForHue(double hue, double lightness) const;
  double LuvChromaIterationForHue(double hue, double lightness) const;
  void LabMatrixPrecalc();
  void LuvMatrixPrecalc();

  std::vector<ColorRecord> maxChromas_;  // kHueSteps
  std::vector<double> chromas_;          // kHueSteps rows of kLightnessSteps
  Matrix3x3 M_{};                        // linear RGB to XYZ
  Matrix3x3 MI_{};                       // XYZ to linear RGB
  double precalc_[3][3]{};               // MI folded with the model's algebra
  int64_t colorSpaceModel_ = kColorModelLChuv;
};

