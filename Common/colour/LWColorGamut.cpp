// Builds a colour space's LCh gamut tables by searching, for every hue and lightness
// of the grid, the largest chroma whose linear RGB lies strictly inside the unit cube.
#include "LWColorGamut.h"

#include <cstdio>
#include <new>

#include "LWCIEConversions.h"
#include "LWColorSpaceMatrices.h"
#include "LWMatrix3x3.h"
#include "LWParallel.h"

namespace {

// Luv inverse folded into MI: X = w (Xn L + a u), Y = w (L + b v), Z = w (Zn L - c u - d v)
// with w = Y(L) / (L + b v); the coefficients follow from the reference white.
constexpr double kLuvU = 9.0 / (52.0 * kLWReferenceWhiteVPrime);   // 0.369557...
constexpr double kLuvV = 1.0 / (13.0 * kLWReferenceWhiteVPrime);   // 0.164248...
constexpr double kLuvZU = 3.0 / (52.0 * kLWReferenceWhiteVPrime);  // 0.123186...
constexpr double kLuvZV = 20.0 / (52.0 * kLWReferenceWhiteVPrime); // 0.821238...

inline double luminanceOfLightness(double L) {
  const double fy = (L + 16.0) / 116.0;
  return L > 8.0 ? fy * fy * fy : L / kLWCIEKappa;
}

inline bool strictlyInside(const double c[3]) {
  return c[0] > 0.0 && c[1] > 0.0 && c[2] > 0.0 && c[0] < 1.0 && c[1] < 1.0 && c[2] < 1.0;
}
inline bool outside(const double c[3]) {
  return !(c[0] >= 0.0 && c[1] >= 0.0 && c[2] >= 0.0 && c[0] <= 1.0 && c[1] <= 1.0 && c[2] <= 1.0);
}

// A share's hues: a quarter of them, so at most four threads. A window builds its gamut beside
// its colour table, which wants every processor: four threads end the gamut well before the
// table (some 15 ms for sRGB LCh(uv), 40 for LCh(ab)) and slow the table less than all would.
constexpr size_t kHuesPerShare = 180;

// Growth in whole steps of start, then bisection down to 0.001; a bounded number of steps
// even for a matrix that never leaves the cube.
template <typename RGBAt>
double searchChroma(double start, RGBAt rgbAt) {
  double C = start, step = start;
  bool halving = false, lastOutside = false;
  for (int n = 0; n < 200; ++n) {
    double rgb[3];
    rgbAt(C, rgb);
    lastOutside = outside(rgb);
    if (strictlyInside(rgb)) {
      if (halving) step /= 2.0;
      C += step;
    } else {
      step /= 2.0;
      C -= step;
      halving = true;
    }
    if (step <= 0.001) break;
  }
  return lastOutside ? C - step : C;
}

// Bisects between an inside chroma lo and an outside hi; returns an inside chroma.
template <typename RGBAt>
double bisectInside(double lo, double hi, RGBAt rgbAt) {
  while (hi - lo > 0.001) {
    const double mid = 0.5 * (lo + hi);
    double rgb[3];
    rgbAt(mid, rgb);
    (strictlyInside(rgb) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace

void LWColorGamut::LabMatrixPrecalc() {
  for (int k = 0; k < 3; ++k) {
    precalc_[k][0] = kLWReferenceWhiteX * MI_.m[k][0];
    precalc_[k][1] = kLWReferenceWhiteY * MI_.m[k][1];
    precalc_[k][2] = kLWReferenceWhiteZ * MI_.m[k][2];
  }
}

void LWColorGamut::LuvMatrixPrecalc() {
  for (int k = 0; k < 3; ++k) {
    precalc_[k][0] = kLWReferenceWhiteX * MI_.m[k][0] + MI_.m[k][1] + kLWReferenceWhiteZ * MI_.m[k][2];
    precalc_[k][1] = kLuvU * MI_.m[k][0] - kLuvZU * MI_.m[k][2];
    precalc_[k][2] = kLuvV * MI_.m[k][1] - kLuvZV * MI_.m[k][2];
  }
}

double LWColorGamut::LabChromaIterationForHue(double hue, double lightness) const {
  const double L = lightness;
  if (!(L > 0.0 && L < 100.0)) return 0.0;
  const double ch = std::cos(hue), sh = std::sin(hue);
  const double fy = (L + 16.0) / 116.0;
  const double Y = luminanceOfLightness(L);
  const auto& p = precalc_;
  auto rgbAt = [&](double C, double rgb[3]) {
    const double fx = C * ch / 500.0 + fy;
    const double fz = fy - C * sh / 200.0;
    const double fx3 = fx * fx * fx, fz3 = fz * fz * fz;
    const double xr = fx3 > kLWCIEEpsilon ? fx3 : (116.0 * fx - 16.0) / kLWCIEKappa;
    const double zr = fz3 > kLWCIEEpsilon ? fz3 : (116.0 * fz - 16.0) / kLWCIEKappa;
    for (int k = 0; k < 3; ++k) rgb[k] = p[k][0] * xr + p[k][1] * Y + p[k][2] * zr;
  };
  const double found = searchChroma(64.0, rgbAt);
  // Lab's cube roots bend the hue ray, so the gamut need not be one stretch along it:
  // the first step of 64 can leap over an outside stretch. Walk up to the result in unit
  // steps and keep the first boundary.
  double last = 0.0;
  for (double c = 1.0; c < found; c += 1.0) {
    double rgb[3];
    rgbAt(c, rgb);
    if (!strictlyInside(rgb)) return bisectInside(last, c, rgbAt);
    last = c;
  }
  double rgb[3];
  rgbAt(found, rgb);
  if (strictlyInside(rgb) || found <= last) return found > 0.0 ? found : 0.0;
  return bisectInside(last, found, rgbAt);
}

double LWColorGamut::LuvChromaIterationForHue(double hue, double lightness) const {
  const double L = lightness;
  if (!(L > 0.0 && L < 100.0)) return 0.0;
  const double ch = std::cos(hue), sh = std::sin(hue);
  const double Y = luminanceOfLightness(L);
  const auto& q = precalc_;
  auto rgbAt = [&](double C, double rgb[3]) {
    const double u = C * ch, v = C * sh;
    const double den = kLuvV * v + L;
    if (!(den > 0.0)) {  // v' <= 0: no real colour
      rgb[0] = rgb[1] = rgb[2] = -1.0;
      return;
    }
    const double w = Y / den;
    for (int k = 0; k < 3; ++k) rgb[k] = w * (q[k][0] * L + q[k][1] * u + q[k][2] * v);
  };
  const double found = searchChroma(75.0, rgbAt);
  return found > 0.0 ? found : 0.0;
}

bool LWColorGamut::buildChromaLUTsExact() {
  try {
    maxChromas_.assign(kHueSteps, ColorRecord{{0.0, 0.0, 0.0, 0.0}});
    chromas_.assign(size_t(kHueSteps) * kLightnessSteps, 0.0);
  } catch (const std::bad_alloc&) {
    std::fputs("Memory allocation failed building lookup tables", stderr);
    maxChromas_ = {};
    chromas_ = {};
    return false;
  }
  std::fputs("Building chroma LUT...\n", stderr);
  const bool lab = colorSpaceModel_ == kColorModelLChab;
  if (lab) LabMatrixPrecalc();
  else LuvMatrixPrecalc();
  // Each hue's row is searched on its own: the hues are shared out among the engine's threads.
  LWParallelFor(size_t(kHueSteps), kHuesPerShare, [this, lab](size_t first, size_t end) {
    for (size_t i = first; i < end; ++i) {
      const double h = LWDegreesToRadians(double(i) * 0.5);
      ColorRecord best{{0.0, 0.0, h, 1.0}};
      double* row = &chromas_[i * kLightnessSteps];
      for (int j = 0; j < kLightnessSteps; ++j) {
        const double L = j * 0.5;
        const double c = lab ? LabChromaIterationForHue(h, L) : LuvChromaIterationForHue(h, L);
        row[j] = c;
        if (c > best.c[1]) best = ColorRecord{{L, c, h, 1.0}};
      }
      maxChromas_[i] = best;
    }
  });
  return true;
}

std::shared_ptr<const LWColorGamut> LWColorGamut::fromMatrix(const Matrix3x3& M, int64_t model) {
  std::shared_ptr<LWColorGamut> g;
  try {
    g.reset(new LWColorGamut);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  g->M_ = M;
  for (const auto& row : M.m)
    for (double v : row)
      if (!std::isfinite(v)) return nullptr;
  if (!LWInvertMatrix3x3(&g->MI_, &g->M_)) return nullptr;
  g->colorSpaceModel_ = uint64_t(model) == uint64_t(kColorModelLChab) ? kColorModelLChab : kColorModelLChuv;
  if (!g->buildChromaLUTsExact()) return nullptr;
  return g;
}

std::shared_ptr<const LWColorGamut> LWColorGamut::fromColorSpace(const ColorSpace* space, int64_t model) {
  Matrix3x3 M;
  if (!LWRGBToXYZMatrixFromColorSpace(&M, space)) return nullptr;
  return fromMatrix(M, model);
}

std::shared_ptr<const LWColorGamut> LWColorGamut::fromColorSpaceChromaticities(const ColorSpaceChromaticities* cs,
                                                                              int64_t model) {
  if (!cs) return nullptr;
  Matrix3x3 M;
  LWRGBToReferenceXYZMatrixFromChromaticities(&M, cs);
  return fromMatrix(M, model);
}

std::shared_ptr<const LWColorGamut> LWColorGamut::makeDefault() {
  return fromColorSpaceChromaticities(&LWWorkingSpaces[kLWWorkingSpaceSRGB], kColorModelLChuv);
}

std::string LWColorGamut::description() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "<<LWColorGamut: %p>> colorSpaceModel: %lu", static_cast<const void*>(this),
                (unsigned long)colorSpaceModel_);
  return buf;
}

void LWColorGamut::testChromaLUT() const {
  std::fputs("Testing chroma LUT values...\n", stderr);
  for (int i = 0; i < kHueSteps; ++i) {
    for (int j = 0; j < kLightnessSteps; ++j) {
      const double v = chromas_[size_t(i) * kLightnessSteps + j];
      const ColorRecord rgb = LWLChuvToRGB(&MI_, ColorRecord{{j * 0.5, v, LWDegreesToRadians(i * 0.5), 1.0}});
      std::fprintf(stderr, "chroma[%lu,%lu] = %f rgb: %f, %f, %f\n", (unsigned long)i, (unsigned long)j, v, rgb.c[0],
                   rgb.c[1], rgb.c[2]);
    }
  }
  std::fputs("Finished testing chroma LUT values.\n", stderr);
}

void LWColorGamut::testMaxChromaLUT() const {
  std::fputs("Testing maxChroma LUT values...\n", stderr);
  for (int i = 0; i < kHueSteps; ++i) {
    const ColorRecord m = maxChromas_[size_t(i)];
    const ColorRecord rgb = LWLChuvToRGB(&MI_, m);
    std::fprintf(stderr, "hue: %f rgb: %f, %f, %f\n", m.c[2], rgb.c[0], rgb.c[1], rgb.c[2]);
  }
  std::fputs("Finished testing maxChroma LUT values.\n", stderr);
}
