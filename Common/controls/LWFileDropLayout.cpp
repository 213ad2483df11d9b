// Where the drop view's empty-state picture goes: the dashed border, the arrow and the message,
// computed in the view's y-up points from its bounds and the message's measured size.
#include "LWFileDropLayout.h"

#include "LWGeometry.h"

#include <algorithm>
#include <cmath>

double dropBorderOutlineLength(const QRectF& r) {
  return 2 * r.width() + 2 * r.height() - 72 + 18 * M_PI;
}

void dropBorderDash(double p, int* periods, double* unit) {
  double n = std::fmod(p, 16.0) > 8 ? std::ceil(p / 16) : std::floor(p / 16);
  // A view so small that not one period fits gets no border rather than a division by zero.
  if (!(n >= 1) || !std::isfinite(p)) n = 0;
  *periods = int(std::min(n, 1e6));
  *unit = n >= 1 ? p / n / 16 : 0;
}

LWFileDropLayout fileDropLayout(const QRectF& bounds, QSizeF textSize, bool showArrow) {
  LWFileDropLayout l;
  l.border = bounds.adjusted(8, 8, -8, -8);
  if (!LWIsEmptyRect(l.border)) {
    dropBorderDash(dropBorderOutlineLength(l.border), &l.dashPeriods, &l.dashUnit);
    l.drawBorder = l.dashPeriods >= 1;
  }
  l.inner = bounds.adjusted(32, 32, -32, -32);
  // No message measures nothing (a default QSizeF is -1 by -1).
  const QSizeF ts = textSize.isValid() ? textSize : QSizeF(0, 0);
  const QRectF t(0, 0, ts.width(), ts.height());
  const QRectF& r = l.inner;
  if (showArrow && r.height() > t.height()) {
    const double a = std::min(90.0, r.height() - t.height());
    const double w = 2 * a / 3;
    l.text = QRectF(r.x() + (r.width() - t.width()) / 2, r.y() + (r.height() - (a + 8 + t.height())) / 2, t.width(),
                    t.height());
    l.arrow = QRectF(r.x() + (r.width() - w) / 2, l.text.y() + l.text.height() + 8, w, a);
    l.drawArrow = true;
  } else {
    l.text = LWCenterRectInRect(t, r, false);
  }
  return l;
}
