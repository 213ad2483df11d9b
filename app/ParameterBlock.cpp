// Writing and reading the parameter block; a block is outside input (any TIFF's Artist tag), so
// reading accepts only a complete, well-formed block whose every value the engine can use.
#include "ParameterBlock.h"

#include "LWHexCodec.h"

#include <cmath>
#include <string>

namespace {

void appendByte(std::string* out, uint8_t v) {
  char buf[3];
  LWHexCStringFromUInt8(buf, v);
  out->append(buf, 2);
}

void appendDouble(std::string* out, double v) {
  char buf[17];
  LWHexCStringFromDouble(buf, v);
  out->append(buf, 16);
}

void appendRange(std::string* out, const RangeValues& r) {
  appendDouble(out, r.upperFalloff);
  appendDouble(out, r.upper);
  appendDouble(out, r.lower);
  appendDouble(out, r.lowerFalloff);
}

// Walks the block's text; every read must succeed, the text having been checked for hex digits.
struct Reader {
  const char* p;
  bool ok = true;
  uint8_t byte() {
    uint8_t v = 0;
    const unsigned n = LWUInt8FromHexCString(&v, p);
    ok &= n == 2;
    p += 2;
    return v;
  }
  double real() {
    double v = 0.0;
    const unsigned n = LWDoubleFromHexCString(&v, p);
    ok &= n == 16;
    p += 16;
    return v;
  }
  RangeValues range() {
    RangeValues r;
    r.upperFalloff = real();
    r.upper = real();
    r.lower = real();
    r.lowerFalloff = real();
    return r;
  }
};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::optional<TintamarSettings> refuse(QString* error, const QString& why) {
  if (error) *error = why;
  return std::nullopt;
}

bool inUnit(double v) { return v >= 0.0 && v <= 1.0; }
bool inModifierRange(double v) { return v >= -1.0 && v <= 1.0; }

}  // namespace

bool beginsWithParameterBlockMarker(const QString& text) {
  return text.startsWith(QLatin1String(kParameterBlockMarker));
}

QString parameterBlockFromSettings(const TintamarSettings& s) {
  std::string out = kParameterBlockMarker;
  out.reserve(kParameterBlockLength);
  appendByte(&out, 1);
  appendDouble(&out, 1.0 / s.displayGamma);
  appendByte(&out, uint8_t(s.colorSpaceModel & 0xFF));
  appendByte(&out, s.preserveHue ? 1 : 0);
  appendByte(&out, s.blendToFalloffHues ? 1 : 0);
  appendByte(&out, s.maskToShow == 4 ? 0 : uint8_t(s.maskToShow & 0xFF));
  appendDouble(&out, s.targetHue);
  appendDouble(&out, s.targetSat);
  appendDouble(&out, s.targetBri);
  for (double v : s.targetBriTenVals) appendDouble(&out, v);
  appendRange(&out, s.sourceHueValues);
  appendRange(&out, s.sourceSatValues);
  appendRange(&out, s.sourceBriValues);
  return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

std::optional<TintamarSettings> settingsFromParameterBlock(const QString& block, QString* error) {
  if (block.size() != kParameterBlockLength)
    return refuse(error, QStringLiteral("The parameter block has %1 characters instead of %2.")
                             .arg(block.size())
                             .arg(kParameterBlockLength));
  if (!beginsWithParameterBlockMarker(block)) return refuse(error, QStringLiteral("The parameter block has no marker."));
  const QByteArray ascii = block.toLatin1();
  for (qsizetype i = 4; i < ascii.size(); ++i) {
    if (block.at(i).unicode() > 0x7F || !isHexDigit(ascii.at(i)))
      return refuse(error, QStringLiteral("The parameter block holds a character that is not a hexadecimal digit."));
  }
  Reader r{ascii.constData() + 4};
  const uint8_t version = r.byte();
  if (version != 1) return refuse(error, QStringLiteral("The parameter block has the unknown version %1.").arg(version));

  TintamarSettings s;
  const double imageGamma = r.real();
  const uint8_t model = r.byte();
  const uint8_t preserve = r.byte();
  const uint8_t blend = r.byte();
  const uint8_t mode = r.byte();
  s.targetHue = r.real();
  s.targetSat = r.real();
  s.targetBri = r.real();
  for (double& v : s.targetBriTenVals) v = r.real();
  s.sourceHueValues = r.range();
  s.sourceSatValues = r.range();
  s.sourceBriValues = r.range();
  if (!r.ok) return refuse(error, QStringLiteral("The parameter block could not be decoded."));

  // 1/3 and 1 themselves, allowing for the rounding of an inverse written at single precision.
  const double slack = 1e-9;
  if (!std::isfinite(imageGamma) || imageGamma < 1.0 / kMaxDisplayGamma - slack ||
      imageGamma > 1.0 / kMinDisplayGamma + slack)
    return refuse(error, QStringLiteral("The parameter block's gamma is outside the usable range."));
  if (model > 4) return refuse(error, QStringLiteral("The parameter block names an unknown colour model."));
  if (mode > 4) return refuse(error, QStringLiteral("The parameter block names an unknown display mode."));
  if (preserve > 1 || blend > 1) return refuse(error, QStringLiteral("The parameter block holds a flag that is neither 0 nor 1."));
  if (!std::isfinite(s.targetHue))
    return refuse(error, QStringLiteral("The parameter block's target hue is not a number."));
  if (!inModifierRange(s.targetSat) || !inModifierRange(s.targetBri))
    return refuse(error, QStringLiteral("The parameter block's modifiers are outside -1 to 1."));
  for (double v : s.targetBriTenVals)
    if (!inUnit(v)) return refuse(error, QStringLiteral("The parameter block's brightness curve is outside 0 to 1."));
  if (!rangeIsFinite(s.sourceHueValues) || !rangeIsFinite(s.sourceSatValues) || !rangeIsFinite(s.sourceBriValues))
    return refuse(error, QStringLiteral("The parameter block's selection ranges are not numbers."));

  s.displayGamma = std::fmin(kMaxDisplayGamma, std::fmax(kMinDisplayGamma, 1.0 / imageGamma));
  s.colorSpaceModel = model;
  s.preserveHue = preserve == 1;
  s.blendToFalloffHues = blend == 1;
  s.maskToShow = mode == 4 ? 0 : mode;
  // The middle is not stored: the range conversion supplies it.
  for (RangeValues* range : {&s.sourceHueValues, &s.sourceSatValues, &s.sourceBriValues}) {
    QVariantMap d = dictionaryFromRange(*range);
    d.remove(QStringLiteral("middle"));
    *range = rangeFromDictionary(d);
  }
  return s;
}
