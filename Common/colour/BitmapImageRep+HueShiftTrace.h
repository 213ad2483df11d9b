// A diagnostic that follows one pixel through the hue shift and prints every intermediate
// colour to standard error. It changes no pixel.
#pragma once

#include <cstdint>

#include "BitmapImageRep.h"
#include "HueShiftParameters.h"

// p must already be normalised (LWNormalizeHueShiftParameters). A point outside the bitmap prints
// the zeroed colours the read-out gives there.
void debugHueShift(const BitmapImageRep& rep, const HueShiftParameters& p, uint64_t x, uint64_t y);
