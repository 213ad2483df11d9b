// Colour-space extras: the calibrated Lab spaces with D50 and D65 whites, and the main
// screen's colour space (the X server's _ICC_PROFILE, else sRGB).
#pragma once

#include <memory>

#include "ColorSpace.h"

struct xcb_connection_t;

// The CIELAB spaces (white Y = 1 from the illuminant table, black 0, a and b -128..128), made on first
// use and kept by a process-wide cache that owns them; every call returns the same object. nullptr
// (and nothing cached) when Little CMS cannot make the profile.
std::shared_ptr<const ColorSpace> calibratedD50LabColorSpace();
std::shared_ptr<const ColorSpace> calibratedD65LabColorSpace();
// The same spaces, owned by the cache (callers never release them).
const ColorSpace* LWCreateD50LabColorSpace();
const ColorSpace* LWCreateD65LabColorSpace();

// The profile the X server publishes for the main screen (the _ICC_PROFILE property of the root window,
// after the X ICC profile convention) when the application runs on X; sRGB otherwise, and when there is
// no such property or it holds no valid profile.
std::shared_ptr<const ColorSpace> colorSpaceForMainScreen();
// The profile in _ICC_PROFILE of the first screen's root window on that connection; nullptr when there
// is none or it does not parse.
std::shared_ptr<const ColorSpace> LWColorSpaceFromXRootWindow(xcb_connection_t* connection);
