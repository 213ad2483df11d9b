// List helpers: runs shared by two lists, common string prefixes and reversal.
// Prefixes are cut back to a whole character where a surrogate pair would be split.
#include "Array+LWExtras.h"

#include <algorithm>

// Compares lists of variants from either end and reverses them, returning new lists and leaving
// the arguments unchanged. The two intersection functions mirror each other: nullopt means no
// shared run, so a list they return holds at least one element.
QVariant firstObject(const QVariantList& array) { return array.isEmpty() ? QVariant() : array.first(); }

std::optional<QVariantList> intersectionFromFirstWithArray(const QVariantList& array, const QVariantList& other) {
  if (array.isEmpty() || other.isEmpty() || array.first() != other.first()) return std::nullopt;
  QVariantList run;
  for (qsizetype i = 0; i < std::min(array.size(), other.size()) && array[i] == other[i]; ++i) run << array[i];
  return run;
}

std::optional<QVariantList> intersectionFromLastWithArray(const QVariantList& array, const QVariantList& other) {
  if (array.isEmpty() || other.isEmpty() || array.last() != other.last()) return std::nullopt;
  qsizetype n = 0;
  while (n < std::min(array.size(), other.size()) && array[array.size() - 1 - n] == other[other.size() - 1 - n]) ++n;
  // n counted matches from the back; [1,2,3] and [9,2,3] give n = 2 and the result [2,3].
  return array.mid(array.size() - n);
}

QString longestCommonPrefixForStrings(const QVariantList& array) {
  if (array.isEmpty()) return {};
  for (const QVariant& v : array)
    if (v.metaType().id() != QMetaType::QString) return {};
  const QString first = array.first().toString();
  qsizetype length = first.size();
  // The length can only shrink: "flower", "flow", "flight" take it from 6 to 4 to 2, giving "fl".
  for (qsizetype i = 1; i < array.size(); ++i) {
    const QString s = array[i].toString();
    qsizetype k = 0;
    while (k < length && k < s.size() && s[k] == first[k]) ++k;
    length = k;
  }
  // A single string is returned unchanged, even if it ends in a lone high surrogate.
  if (array.size() > 1 && length > 0 && first[length - 1].isHighSurrogate()) --length;
  return first.left(length);
}

QVariantList reversedMutableArray(const QVariantList& array) {
  QVariantList reversed(array.crbegin(), array.crend());
  return reversed;
}

QVariantList reversedArray(const QVariantList& array) { return reversedMutableArray(array); }
