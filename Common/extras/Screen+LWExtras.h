// Screens by index and by display identifier, and their geometry, depth and refresh rate,
// over QScreen. Identifiers are never 0 (0 means none) and stay the same across runs.
#pragma once

#include <QRect>
#include <QVariantList>
#include <cstdint>
#include <optional>

class QScreen;

// The screen at that index of the application's screen list (the primary first); nullptr beyond it.
QScreen* screenAtIndex(uint64_t index);
QScreen* primaryScreen();
QScreen* secondaryScreen();

// The display identifier: a hash of the output's name (for example "HDMI-1"); 0 for no screen.
uint32_t displayId(const QScreen* screen);
uint32_t displayIdForScreen(const QScreen* screen);
// The first screen with that identifier; nullptr for 0 or when none has it.
QScreen* screenForDisplayId(uint32_t id);
// The identifier at that index of the screen list; 0 beyond its end.
uint32_t displayIdAtIndex(uint32_t index);
// The screen of the active window, else the primary screen.
uint32_t mainDisplayId();
uint32_t primaryDisplayId();
uint32_t secondaryDisplayId();

// One map per screen: "id", "width" and "height" (pixels); nullopt when there are no screens.
std::optional<QVariantList> infoForActiveDisplays();

// Colour depth of the screen in bits per pixel.
int bitsPerPixel(const QScreen* screen);
int displayBitsPerPixel(const QScreen* screen);
// Bounds in the virtual desktop (y down, as the windowing system has it), in device-independent points.
QRect displayBounds(const QScreen* screen);
int displayPointsWide(const QScreen* screen);
int displayPointsHigh(const QScreen* screen);
int displayPixelsWide(const QScreen* screen);
int displayPixelsHigh(const QScreen* screen);
double displayRefreshRate(const QScreen* screen);
// True when another screen shows the same part of the desktop (a mirrored output).
bool displayIsInMirrorSet(const QScreen* screen);

// Prints one line per online screen to standard error and a blank line, then the same for the
// active screens (one per mirror set).
void LWLogDisplayLists();
