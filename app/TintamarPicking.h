// The eyedropper picks and the hover read-out as changes of a view controller's settings: the
// pixel under the pointer read in every colour form, its hue in the current model, and the
// selection range moved, widened or narrowed by the nearer-edge rule.
#pragma once

#include "BitmapImageRep.h"

#include <QPointF>

class TintamarVC;

// x and y are the pick point's bitmap coordinates, truncated.
double pickedHue(const TintamarVC& vc, const BitmapImageRep& image, QPointF point);

// Tool 1: the middle of the selection hue range goes to the hue (the range keeps its widths).
void setSelectionHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point);
// Tools 2 and 3, and a Shift-click in the spectrogram (widen with the hue).
void addSelectionHue(TintamarVC& vc, double hue);
void subtractSelectionHue(TintamarVC& vc, double hue);
void addSelectionHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point);
void subtractSelectionHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point);
// Tool 4: the target hue becomes the hue.
void setTargetHueFromPick(TintamarVC& vc, const BitmapImageRep& image, QPointF point);
// Moves the whole hue range so that its middle is hue.
void setSelectionHueMiddle(TintamarVC& vc, double hue);

// Hovering: the read-out columns for the pixel of image (the source or the result) at point;
// nullptr image: the resting read-out.
void showReadoutForPick(TintamarVC& vc, const BitmapImageRep* image, QPointF point);
