// The brightness curve between its eleven values and its dictionary form.
// A missing or non-numeric key keeps the default curve value at that point.
#include "TintamarSettings.h"

QString curveKey(int index) { return QStringLiteral("thumb_%1").arg(index * 10, 3, 10, QLatin1Char('0')); }

QVariantMap dictionaryFromCurve(const BrightnessCurve& curve) {
  QVariantMap d;
  for (int i = 0; i < 11; ++i) d.insert(curveKey(i), curve[size_t(i)]);
  return d;
}

BrightnessCurve curveFromDictionary(const QVariantMap& d) {
  BrightnessCurve curve = TintamarSettings{}.targetBriTenVals;
  for (int i = 0; i < 11; ++i) {
    const auto it = d.constFind(curveKey(i));
    if (it == d.constEnd()) continue;
    bool ok = false;
    const double v = it->toDouble(&ok);
    if (ok) curve[size_t(i)] = v;
  }
  return curve;
}
