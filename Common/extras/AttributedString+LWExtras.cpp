// Shortening a label to a width with an ellipsis at its start or end, one whole
// user-perceived character (grapheme cluster) at a time.
#include "AttributedString+LWExtras.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextBoundaryFinder>

QString truncatedStringForWidth(const QString& text, const QFont& font, int64_t width, int64_t location) {
  const QFontMetricsF metrics(font);
  const double limit = double(width);
  if (text.isEmpty() || metrics.horizontalAdvance(text) <= limit) return text;

  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype start = 0, end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary())
    clusters.append(text.mid(start, end - start));
  if (clusters.isEmpty()) return text;

  // The ellipsis replaces the first (or last) cluster, then clusters next to it go until the rest
  // fits. The width grows with the clusters kept, so the most that fit is found by bisection:
  // a handful of measurements instead of one per cluster (which made long texts take minutes).
  const QString ellipsis(QChar(0x2026));
  const bool atStart = location == 0;
  const qsizetype available = clusters.size() - 1;
  const auto candidate = [&](qsizetype kept) {
    return atStart ? ellipsis + clusters.mid(clusters.size() - kept).join(QString())
                   : clusters.mid(0, kept).join(QString()) + ellipsis;
  };
  qsizetype lo = 0, hi = available;  // candidate(lo) is the answer when nothing longer fits
  while (lo < hi) {
    const qsizetype mid = lo + (hi - lo + 1) / 2;
    if (metrics.horizontalAdvance(candidate(mid)) <= limit)
      lo = mid;
    else
      hi = mid - 1;
  }
  return candidate(lo);
}
