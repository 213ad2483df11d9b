// One pixel in every colour form the program shows: stored bytes and components,
// device models, linear light and the CIE forms.
#pragma once

#include "LWColorRecords.h"

#include <cstdint>

struct EverythingColor {
  int64_t bitsPerSample = 0;
  uint8_t rgba8[4] = {0, 0, 0, 0};
  uint16_t rgba16[4] = {0, 0, 0, 0};
  // Stored components 0..1, no alpha or gamma handling.
  ColorRecord rgba{};
  ColorRecord hsb{};
  ColorRecord hsl{};
  HCLColorRecord hcl{};
  // Linear, unpremultiplied.
  ColorRecord linearRGBA{};
  ColorRecord linearHSB{};
  ColorRecord linearHSL{};
  HCLColorRecord linearHCL{};
  ColorRecord xyz{};
  ColorRecord lab{};
  ColorRecord lchab{};
  ColorRecord luv{};
  ColorRecord lchuv{};
  ColorRecord lshuv{};
};
