// Read-out formatting with the C locale's decimal point (QString::asprintf), as the columns are
// read side by side with the sliders' own numbers.
#include "PixelReadout.h"

#include "LWColorGamut.h"
#include "LWColorMath.h"
#include "LWTransferCurves.h"

#include <cmath>

namespace {



double degreesOfRadians(double h) { return LWWrapDegrees360(LWRadiansToDegrees(h)); }
double degreesOfTurns(double h) { return LWWrapDegrees360(h * 360.0); }

unsigned sample(const EverythingColor& p, int i) { return p.bitsPerSample == 16 ? p.rgba16[i] : p.rgba8[i]; }

double lchSaturation(double chroma, double hue, const LWColorGamut* gamut) {
  if (!(chroma > 0.0)) return 0.0;
  const double m = gamut ? gamut->maxChromaForHue(hue)[1] : 0.0;
  if (chroma > m) return 1.0;
  return chroma / m;
}

struct Columns {
  PixelReadout r;
  void row(const QString& h, const QString& a, const QString& b, const QString& c) {
    r.header += h;
    r.column1 += a;
    r.column2 += b;
    r.column3 += c;
  }
};

QString f(const char* format, double v) { return QString::asprintf(format, v); }

}  // namespace

PixelReadout restingPixelReadout() { return {QStringLiteral("x,y\nOp\nr'g'b'\nrgb"), {}, {}, {}}; }

double normalizedHueForColorModel(const EverythingColor& c, int64_t model) {
  switch (model) {
    case kColorModelLChab: return LWRadiansToTurns(c.lchab[2]);
    case kColorModelHCL: return c.linearHCL.hue;
    case kColorModelHSB: return c.linearHSB[0];
    case kColorModelHSL: return c.linearHSL[0];
    default: return LWRadiansToTurns(c.lchuv[2]);
  }
}

SliderComponents sliderComponents(const EverythingColor& c, int64_t model, const LWColorGamut* gamut) {
  switch (model) {
    case kColorModelHCL: return {c.linearHCL.hue, c.linearHCL.saturation, c.linearHCL.luma};
    case kColorModelHSB: return {c.linearHSB[0], c.linearHSB[1], c.linearHSB[2]};
    case kColorModelHSL: return {c.linearHSL[0], c.linearHSL[1], c.linearHSL[2]};
    default: break;
  }
  const ColorRecord& lch = model == kColorModelLChab ? c.lchab : c.lchuv;
  return {LWRadiansToTurns(lch[2]), lchSaturation(lch[1], lch[2], gamut), lch[0] / 100.0};
}

PixelReadout pixelReadout(int64_t x, int64_t y, const EverythingColor& p, int64_t model, const LWColorGamut* gamut) {
  Columns t;
  t.row("x,y", QString::asprintf("%ld", long(x)), QString::asprintf("%ld", long(y)), QString());
  t.row("\nOp", QString::asprintf("\n%u", sample(p, 3)), f("\n%.1f%%", p.linearRGBA[3] * 100.0), "\n");
  t.row("\nr'g'b'", QString::asprintf("\n%u", sample(p, 0)), QString::asprintf("\n%u", sample(p, 1)),
        QString::asprintf("\n%u", sample(p, 2)));
  t.row("\nrgb", f("\n%.3f", p.linearRGBA[0]), f("\n%.3f", p.linearRGBA[1]), f("\n%.3f", p.linearRGBA[2]));
  switch (model) {
    case kColorModelHCL:
      t.row("\nhcl", f("\n%.1f°", degreesOfTurns(p.linearHCL.hue)), f("\n%.3f", p.linearHCL.chroma),
            f("\n%.3f", p.linearHCL.luma));
      t.row("\nSat", f("\n%.3f", p.linearHCL.saturation), QString(), QString());
      break;
    case kColorModelHSB:
      t.row("\nhsb", f("\n%.1f°", degreesOfTurns(p.linearHSB[0])), f("\n%.3f", p.linearHSB[1]),
            f("\n%.3f", p.linearHSB[2]));
      t.row("\nh's'b'", f("\n%.1f°", degreesOfTurns(p.hsb[0])), f("\n%.3f", p.hsb[1]), f("\n%.3f", p.hsb[2]));
      break;
    case kColorModelHSL:
      t.row("\nhsl", f("\n%.1f°", degreesOfTurns(p.linearHSL[0])), f("\n%.3f", p.linearHSL[1]),
            f("\n%.3f", p.linearHSL[2]));
      t.row("\nh's'l'", f("\n%.1f°", degreesOfTurns(p.hsl[0])), f("\n%.3f", p.hsl[1]), f("\n%.3f", p.hsl[2]));
      break;
    default: {
      const bool ab = model == kColorModelLChab;
      const ColorRecord& cie = ab ? p.lab : p.luv;
      const ColorRecord& lch = ab ? p.lchab : p.lchuv;
      t.row(ab ? "\nLab" : "\nLuv", f("\n%.2f", cie[0]), f("\n%.2f", cie[1]), f("\n%.2f", cie[2]));
      t.row(ab ? "\nLChab" : "\nLChuv", f("\n%.2f", lch[0]), f("\n%.2f", lch[1]), f("\n%.1f°", degreesOfRadians(lch[2])));
      t.row("\nSat", f("\n%.1f%%", lchSaturation(lch[1], lch[2], gamut) * 100.0), QString(), QString());
      break;
    }
  }
  return t.r;
}

HoverIndicators hoverIndicators(const EverythingColor& s, const EverythingColor& d, int64_t model,
                                const LWColorGamut* gamut, double displayGamma) {
  HoverIndicators out;
  const SliderComponents sc = sliderComponents(s, model, gamut);
  const SliderComponents dc = sliderComponents(d, model, gamut);
  if (d.lchuv[1] >= 0.01) out.targetHue = dc.hue;
  if (s.lchuv[1] >= 0.01) {
    out.hue = sc.hue;
    out.saturation = sc.saturation;
  }
  out.brightness = sc.brightness;
  out.targetCurve = LWPowGamma(dc.brightness, 1.0 / displayGamma);
  return out;
}
