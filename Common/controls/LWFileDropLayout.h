// Where the drop view's empty-state picture goes: the dashed border, the arrow and the message,
// computed in the view's y-up points from its bounds and the message's measured size.
#pragma once

#include <QRectF>
#include <QSizeF>

struct LWFileDropLayout {
  QRectF border;        // R8: the bounds inset by 8; the dashed rounded rectangle
  bool drawBorder = false;
  double dashUnit = 0;  // u: the dash pattern is {4u, 12u}
  int dashPeriods = 0;  // n: whole dash periods along the outline
  QRectF inner;         // R32: the bounds inset by 32
  bool drawArrow = false;
  QRectF arrow;         // A, above the text
  QRectF text;          // T
};

// The border's outline length P, and n and u of its dash pattern (n = 0 when P is too short).
double dropBorderOutlineLength(const QRectF& border);
void dropBorderDash(double outlineLength, int* periods, double* unit);

LWFileDropLayout fileDropLayout(const QRectF& bounds, QSizeF textSize, bool showArrow);
