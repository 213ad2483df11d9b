// LCh colour value: conversion to RGB, always through LCh(uv) whatever the
// model of the gamut it carries.
#include "LWLChColor.h"

#include "LWCIEConversions.h"

ColorRecord LWLChColor::rgbUsingMatrix(const Matrix3x3* xyzToRgb) const { return LWLChuvToRGB(xyzToRgb, lchColor()); }
