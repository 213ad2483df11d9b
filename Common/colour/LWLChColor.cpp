// LCh colour value: conversion to RGB through LCh(uv).
#include "LWLChColor.h"

#include "LWCIEConversions.h"

ColorRecord LWLChColor::rgbUsingMatrix(const Matrix3x3* xyzToRgb) const { return LWLChuvToRGB(xyzToRgb, lchColor()); }
