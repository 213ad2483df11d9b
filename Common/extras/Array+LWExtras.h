// List and map helpers: first element, deep copies, common leading and trailing runs, the
// longest common prefix of strings and reversed lists.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

// Element 0, nil for an empty list.
QVariant firstObject(const QVariantList& array);

// Qt's containers and QVariant are values: a copy shares nothing that a change could reach, so
// the deep copies (mutable or not) are plain copies.
inline QVariantList deepCopy(const QVariantList& array) { return array; }
inline QVariantList deepMutableCopy(const QVariantList& array) { return array; }
inline QVariantMap deepCopy(const QVariantMap& dictionary) { return dictionary; }
inline QVariantMap deepMutableCopy(const QVariantMap& dictionary) { return dictionary; }

// The leading run of elements equal at the same indices; nullopt when the first elements differ
// or either list is empty.
std::optional<QVariantList> intersectionFromFirstWithArray(const QVariantList& array, const QVariantList& other);
// The trailing run equal when both are read from their ends, in array's order; nullopt when the
// last elements differ or either list is empty.
std::optional<QVariantList> intersectionFromLastWithArray(const QVariantList& array, const QVariantList& other);

// "" for an empty list; the element itself for one string; otherwise the longest UTF-16 prefix
// that all the strings share, never ending between the two halves of a surrogate pair
// ("" when any element is not a string).
QString longestCommonPrefixForStrings(const QVariantList& array);

QVariantList reversedMutableArray(const QVariantList& array);
QVariantList reversedArray(const QVariantList& array);
