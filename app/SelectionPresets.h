// The selection presets: the eighteen built-in named sets of hue, saturation and brightness
// ranges, and the selection-set dictionary {"hue", "saturation", "lightness"} of range dictionaries.
#pragma once

#include "RangeValues.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct SelectionSet {
  RangeValues hue, saturation, lightness;
};

// "000° Red" ... "340° Raspberry" to their sets.
QVariantMap builtInSelectionSets();
// The name a built-in set is stored under: "%03d° %@" of its hue in degrees and its name.
QString builtInSelectionSetName(int degrees, const QString& name);

QVariantMap dictionaryFromSelectionSet(const SelectionSet& set);
SelectionSet selectionSetFromDictionary(const QVariantMap& dictionary);
// Names as the pop-up lists them: compared as strings.
QStringList sortedSelectionSetNames(const QVariantMap& sets);
