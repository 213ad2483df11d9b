// The direct Luv inverse and LCh interpolation; the per-colour conversions are
// inline in the header.
#include "LWCIEConversions.h"

ColorRecord LWLuvToXYZDirect(ColorRecord luv) {
  const double L = luv.c[0];
  // Written as a negated comparison so that a NaN lightness also gives black.
  if (!(L > 0.0)) return ColorRecord{{0.0, 0.0, 0.0, luv.c[3]}};
  const double fy = (L + 16.0) / 116.0;
  const double Y = L > 8.0 ? fy * fy * fy : L / kLWCIEKappa;
  // With u' = u / 13L + u'n and v' likewise, a is (4 / u' - 1) / 3 and d is Y (3 / v' - 5). X then
  // reduces to 9 u' Y / 4 v', as in LWLuvToXYZ.
  const double a = (52.0 * L / (luv.c[1] + 13.0 * L * kLWReferenceWhiteUPrime) - 1.0) / 3.0;
  const double b = -5.0 * Y;
  const double d = Y * (39.0 * L / (luv.c[2] + 13.0 * L * kLWReferenceWhiteVPrime) - 5.0);
  const double X = (d - b) / (a + 1.0 / 3.0);
  return ColorRecord{{X, Y, X * a + b, luv.c[3]}};
}

ColorRecord LWInterpolateLCh(int mode, ColorRecord a, ColorRecord b, double t) {
  ColorRecord out;
  out.c[0] = a.c[0] + (b.c[0] - a.c[0]) * t;
  out.c[3] = a.c[3] + (b.c[3] - a.c[3]) * t;
  const double ca = a.c[1], cb = b.c[1], ha = a.c[2], hb = b.c[2];
  if (mode == 1) {
    const double xa = ca * std::cos(ha), ya = ca * std::sin(ha);
    const double xb = cb * std::cos(hb), yb = cb * std::sin(hb);
    const double x = xa + (xb - xa) * t, y = ya + (yb - ya) * t;
    out.c[1] = std::hypot(x, y);
    out.c[2] = LWFastAtan2(y, x);  // left in (-pi, pi]
  } else if (mode == 0) {
    const double s = ca + cb;
    // The path runs down to grey at the first hue and up again at the second. For chromas 30 and
    // 10, t = 0.5 gives 10 at ha and t = 0.9 gives 6 at hb. Two greys make 0 / 0, which fails the
    // test and yields chroma 0.
    if (ca / s > t) {
      out.c[1] = ca - s * t;
      out.c[2] = ha;
    } else {
      out.c[1] = cb - (1.0 - t) * s;
      out.c[2] = hb;
    }
  } else {
    out.c[1] = ca + (cb - ca) * t;
    out.c[2] = ha + LWSignedHueDelta(ha, hb, kLWTwoPi) * t;
  }
  return out;
}
