// The name an opened image's document gets: "beach.jpg" gives "beach (hue-shifted)", and a name
// already ending in "-shifted" or "-shifted-N" is counted on.
#pragma once

#include <QString>

// The file name without folder or extension, shifted: no "-shifted(-N)" at its end gives the
// name plus " (hue-shifted)"; "-shifted-N" becomes " (hue-shifted)-(N+1)"; a bare "-shifted"
// becomes " (hue-shifted)-1". N may have any number of digits.
QString shiftedFileNameForPath(const QString& path);
// The same with "." and extension appended (none when extension is empty).
QString shiftedFileNameForPath(const QString& path, const QString& extension);
