// Colour extras on QColor: fill and stroke through QPainter, hex text, brightness and hue,
// a contrasting black or white, Lab colours through Little CMS and pattern brushes.
#pragma once

#include <QBrush>
#include <QColor>
#include <QString>

#include <optional>

class ColorSpace;
class QPainter;

// The painter's brush, its pen colour, or both. CMYK colours stay CMYK; every other colour is set
// as RGB.
void setCGFill(const QColor& color, QPainter* painter);
void setCGStroke(const QColor& color, QPainter* painter);
void setCGFillAndStroke(const QColor& color, QPainter* painter);

// "FF8000", "#FF8000" or "0xFF8000": red bits 16-23, green 8-15, blue 0-7, each / 255; alpha 1.
// Bits above 23 are ignored; text without hex digits (or null text) gives black.
QColor colorFromHexRGB(const QString& hex);

// HSB brightness: the largest of red, green and blue.
double brightness(const QColor& color);
// HSB hue as a fraction of a turn in [0, 1); 0 for a grey (which has no hue).
double hueComponent(const QColor& color);
// White for a colour whose brightness is below 0.73, black otherwise; alpha plays no part.
QColor contrastingBlackOrWhite(const QColor& color);

// A colour from CIELAB components relative to the D50 or D65 white, through Little CMS into sRGB
// (clamped to its gamut); black when the transform cannot be made.
QColor colorWithCalibratedD50L(double L, double a, double b, double alpha);
QColor colorWithCalibratedD65L(double L, double a, double b, double alpha);

// A colour from components in a colour space (taking as many as the space has, then alpha; the rest
// are ignored), converted into sRGB. Grey and RGB components run 0..1, CMYK 0..1 as well, Lab as is
// (relative to the D50 connection space, as Little CMS reads every Lab profile).
// nullopt for a space of more than four components or when no transform can be made.
std::optional<QColor> colorWithColorSpace(const ColorSpace& space, double c0, double c1 = 0, double c2 = 0,
                                          double c3 = 0, double c4 = 0);

// Pattern brushes of a 2w x 2w tile, y growing upward: the checkerboard has first at the lower left and
// upper right; the horizontal lines have first in the lower half; the vertical lines first in the left
// half. A width that is not finite or below 0.5 gives a plain brush of the first colour; tiles are at
// most 4096 pixels wide.
QBrush checkerboardColorWithFirstColor(const QColor& first, const QColor& second, double squareWidth);
QBrush horizontalLinesColorWithFirstColor(const QColor& first, const QColor& second, double lineWidth);
QBrush verticalLinesColorWithFirstColor(const QColor& first, const QColor& second, double lineWidth);
