// The built-in presets: each a hue range of 10 degrees either side with 10 more of falloff, and
// half-centred full saturation and brightness ranges.
#include "SelectionPresets.h"

#include "LWColorMath.h"

#include <algorithm>

namespace {

// Turns a table of hues and names into preset dictionaries, and converts between such dictionaries
// and SelectionSet. Each row becomes a SelectionSet, which dictionaryFromSelectionSet nests as
// three range dictionaries; selectionSetFromDictionary reads the same three keys back. The map of
// presets is keyed by the padded name, which gives sortedSelectionSetNames its order.
struct BuiltIn {
  const char* name;
  int hue;
};

constexpr BuiltIn kBuiltIns[] = {
    {"Red", 0},         {"Rust", 20},       {"Orange", 40},     {"Tangerine", 60},  {"Yellow", 80},
    {"Lime", 100},      {"Green", 120},     {"Emerald", 140},   {"Aquamarine", 160}, {"Turquoise", 180},
    {"Cyan", 200},      {"Light Blue", 220}, {"Blue", 240},     {"Indigo", 260},    {"Purple", 280},
    {"Violet", 300},    {"Magenta", 320},   {"Raspberry", 340},
};

QVariantMap range(const RangeValues& r) { return dictionaryFromRange(r); }

}  // namespace

// Padding to three digits makes string order follow hue order: 20 gives "020° Rust", before "100°
// Lime", whereas a bare "20" would sort after "100".
QString builtInSelectionSetName(int degrees, const QString& name) {
  return QStringLiteral("%1\u00B0 %2").arg(degrees, 3, 10, QLatin1Char('0')).arg(name);
}

QVariantMap builtInSelectionSets() {
  QVariantMap sets;
  for (const BuiltIn& b : kBuiltIns) {
    SelectionSet s;
    const double h = b.hue;
    // For Rust, h = 20, the values from upper to lower falloff are 40, 30, 20, 10 and 0 degrees,
    // each converted to turns.
    s.hue = RangeValues{LWDegreesToTurns(h + 20), LWDegreesToTurns(h + 10), LWDegreesToTurns(h),
                        LWDegreesToTurns(h - 10), LWDegreesToTurns(h - 20)};
    s.saturation = RangeValues{1.0, 1.0, 0.5, 0.0, 0.0};
    s.lightness = s.saturation;
    sets.insert(builtInSelectionSetName(b.hue, QString::fromUtf8(b.name)), dictionaryFromSelectionSet(s));
  }
  return sets;
}

QVariantMap dictionaryFromSelectionSet(const SelectionSet& s) {
  return QVariantMap{{QStringLiteral("hue"), range(s.hue)},
                     {QStringLiteral("saturation"), range(s.saturation)},
                     {QStringLiteral("lightness"), range(s.lightness)}};
}

// A missing key reads as an empty map, so its range takes rangeFromDictionary's defaults instead
// of failing.
SelectionSet selectionSetFromDictionary(const QVariantMap& d) {
  SelectionSet s;
  s.hue = rangeFromDictionary(d.value(QStringLiteral("hue")).toMap());
  s.saturation = rangeFromDictionary(d.value(QStringLiteral("saturation")).toMap());
  s.lightness = rangeFromDictionary(d.value(QStringLiteral("lightness")).toMap());
  return s;
}

QStringList sortedSelectionSetNames(const QVariantMap& sets) {
  QStringList names = sets.keys();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
  return names;
}
