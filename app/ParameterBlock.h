// The parameter block of a native document: every setting as 446 characters, "lark", a version
// byte, the image gamma, four bytes and 26 doubles in hexadecimal, most significant byte first.
#pragma once

#include "TintamarSettings.h"

#include <QString>
#include <optional>

inline constexpr int kParameterBlockLength = 446;
inline constexpr char kParameterBlockMarker[] = "lark";

// The block of the stored settings (a transient display mode 4 is written as 0).
QString parameterBlockFromSettings(const TintamarSettings& settings);

// The settings a block holds, or nullopt (with *error set) unless it is exactly 446 characters of
// "lark" and hexadecimal digits, version 01, every double finite, the image gamma inside the
// engine's range, model and mode 0..4, flags 0 or 1, modifiers in [-1, 1] and curve values in
// [0, 1]. The display gamma is 1 / the stored image gamma; a stored mode 4 reads as 0.
std::optional<TintamarSettings> settingsFromParameterBlock(const QString& block, QString* error = nullptr);

// Whether text begins with the marker (what makes a TIFF's Artist text a candidate block).
bool beginsWithParameterBlockMarker(const QString& text);
