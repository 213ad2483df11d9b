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

// Hovering over image (the source, or else the result pane) at point: the read-out of that pixel
// in the current model and the sliders' indicators for it, remembered for the next result;
// nullptr image (the pointer left): the resting read-out and no indicators.
void showReadoutForPick(TintamarVC& vc, const BitmapImageRep* image, QPointF point);
// The same for the remembered hover, from the controller's current source and result.
void refreshHoverReadout(TintamarVC& vc);
