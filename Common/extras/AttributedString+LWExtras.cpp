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

  const QString ellipsis(QChar(0x2026));
  const bool atStart = location == 0;
  clusters[atStart ? 0 : clusters.size() - 1] = ellipsis;
  while (clusters.size() > 1 && metrics.horizontalAdvance(clusters.join(QString())) > limit)
    clusters.removeAt(atStart ? 1 : clusters.size() - 2);
  return clusters.join(QString());
}
