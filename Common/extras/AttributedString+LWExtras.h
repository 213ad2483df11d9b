// Shortening a label to a width with an ellipsis at its start or end, one whole
// user-perceived character (grapheme cluster) at a time.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>

// The text itself when it is drawn no wider than `width` points in the font; otherwise a copy whose
// first (location 0) or last (any other location) character is an ellipsis "…", with the characters
// next to the ellipsis removed until it fits or only the ellipsis is left.
QString truncatedStringForWidth(const QString& text, const QFont& font, int64_t width, int64_t location);
