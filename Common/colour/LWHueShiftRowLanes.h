// The LCh shift of 16-bit pixels four at a time in vector lanes (AVX2 and FMA, chosen at run
// time), for the row worker: pixels near one of the shift's edges are left to the one-pixel way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HueShiftParameters.h"
#include "LWColorRecords.h"
#include "LWHueShiftSelection.h"
#include "LWMatrix3x3.h"

// What the lanes need of one shift, found once: the record's bounds and modifiers, the gamut's
// tables, the matrices and the destination's gamma.
struct LWRowLanes {
  bool lab = false;  // LCh(ab), else LCh(uv)
  double toXyz[9]{}, fromXyz[9]{};
  double hue[4]{}, sat[4]{}, bri[4]{};  // lower falloff, lower, upper, upper falloff
  // Which bounds a value may not come near without the one-pixel way: where the weight or the
  // blend's start hue jumps (hue: lower, upper; saturation and brightness: lower, upper).
  bool hueEdge[2]{}, satEdge[2]{}, briEdge[2]{};
  // The hue range as a sector of the (u', v') plane around the white point, a little wider than
  // the range, for turning unselected pixels away before their LCh conversion.
  bool sector = false;
  bool sectorWide = false;  // wider than half a turn
  double sectorFrom[2]{}, sectorTo[2]{};  // unit vectors of its two edges
  const double* chromas = nullptr;
  const ColorRecord* maxChromas = nullptr;
  bool targetFinite = false;
  double targetX = 0.0;  // the target hue on the gamut's grid
  double targetHue = 0.0, cosTarget = 1.0, sinTarget = 0.0;
  // The gamut's chromas at the target hue by lightness step, weighted for the hue interpolation
  // as LWColorGamut::chromaAt weights them: lower row x (1 - f) and upper row x f, or the one row
  // when the target falls on a step.
  bool targetOnStep = false;
  double targetLower[201]{}, targetUpper[201]{};
  double briModifier = 0.0, satModifier = 0.0, gamma = 1.0, chromaFactor = 1.0, lightnessFactor = 1.0;
  double curve[11]{};
  // The curve is the identity: through it and back a lightness stays within rounding of itself.
  bool identityCurve = false;
  bool preserveHue = false, blendToFalloffHues = false;
  double destinationGamma = 1.0;
  // The encoding x^destinationGamma for x in [2^-64, 1] (a gamma in (0, 1]): 2^(e gamma) for
  // the binade 2^e by -e, times a cubic in the mantissa m in [1, 2) on 256 segments (Taylor
  // coefficients at each segment's middle). Its error, below 1e-12 relative, is far inside the
  // rounding check that sends samples near a rounding edge the one-pixel way.
  bool encodeByTable = false;
  alignas(32) double encodeCubic[256][4]{};
  double encodeBinade[65]{};
};

// Fills *l for one shift; false when the lanes cannot take it (no AVX2 and FMA, no gamut, not an
// LCh model, display modes other than the shifted image).
bool LWMakeRowLanes(LWRowLanes* l, const HueShiftParameters& p, const LWHueShiftConstants& k, const Matrix3x3& rgbToXyz,
                    const Matrix3x3& xyzToRgb, double destinationGamma);

enum : uint8_t {
  kRowLaneUnselected = 0,  // weight 0: the pixel keeps the source's samples
  kRowLaneWritten = 1,     // out holds its samples
  kRowLaneExact = 2,       // near an edge: shift it the one-pixel way
};

// Up to kCapacity pixels: linear, straight RGBA and the exclusion mask's factor (1 free) in;
// state and, when written, the destination's samples out.
struct LWRowLanesBatch {
  static constexpr size_t kCapacity = 64;
  size_t count = 0;
  alignas(32) double r[kCapacity], g[kCapacity], b[kCapacity], a[kCapacity], mask[kCapacity];
  uint16_t out[kCapacity][4];
  uint8_t state[kCapacity];
};
void LWShiftRowLanes(const LWRowLanes& l, LWRowLanesBatch* b);

// out[i] = in[i]^destinationGamma as the lanes encode it, for values in [0, 1] (n a multiple of 4).
void LWEncodeInRowLanes(const LWRowLanes& l, const double* in, double* out, size_t n);
