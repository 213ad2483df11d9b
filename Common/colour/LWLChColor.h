// One LCh colour (hue in radians) with the gamut it belongs to: the swatch and
// spectrogram colours and the read-outs.
#pragma once

#include <memory>

#include "LWColorGamut.h"
#include "LWColorRecords.h"

class LWLChColor {
 public:
  LWLChColor() = default;
  LWLChColor(double lightness, double chroma, double hue, double alpha)
      : lightness_(lightness), chroma_(chroma), hue_(hue), alpha_(alpha) {}

  ColorRecord lchColor() const { return ColorRecord{{lightness_, chroma_, hue_, alpha_}}; }
  // Always through LCh(uv), whatever the gamut's model.
  ColorRecord rgbUsingMatrix(const Matrix3x3* xyzToRgb) const;

  double lightness() const { return lightness_; }
  void setLightness(double v) { lightness_ = v; }
  double chroma() const { return chroma_; }
  void setChroma(double v) { chroma_ = v; }
  double hue() const { return hue_; }
  void setHue(double v) { hue_ = v; }
  double alpha() const { return alpha_; }
  void setAlpha(double v) { alpha_ = v; }
  // Null until the owner attaches one.
  const std::shared_ptr<const LWColorGamut>& gamut() const { return gamut_; }
  void setGamut(std::shared_ptr<const LWColorGamut> g) { gamut_ = std::move(g); }

 private:
  double lightness_ = 0, chroma_ = 0, hue_ = 0, alpha_ = 0;
  std::shared_ptr<const LWColorGamut> gamut_;
};
