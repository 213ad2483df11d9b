// The parameter block: the default block against IEEE-754 bit patterns computed independently,
// the gamma at single precision, round trips of every setting, and malformed blocks refused.
#include "ParameterBlock.h"
#include "ControllerFixture.h"

#include <cmath>
#include <limits>

namespace {

// The hex of one block, by character offset: a four-letter tag at 0, the version at 4, the gamma
// at 6, four two-digit fields at 22 to 28 (model, preserve hue, blend, mask), three target doubles
// from 30, eleven curve points from 78, and the hue, saturation and brightness ranges at 254, 318
// and 382. A double takes 16 digits, highest first. The gamma is held as its reciprocal:
// 3FDD1745D1745D17 is 1/2.2.
const char* kDefaultBlock =
    "lark01"
    "3FDD1745D1745D17"
    "00000000"
    "3FE0000000000000" "0000000000000000" "0000000000000000"
    "0000000000000000" "3FB999999999999A" "3FC999999999999A" "3FD3333333333333" "3FD999999999999A"
    "3FE0000000000000" "3FE3333333333333" "3FE6666666666666" "3FE999999999999A" "3FECCCCCCCCCCCCD"
    "3FF0000000000000"
    "3FAC71C71C71C71C" "3F9C71C71C71C71C" "BF9C71C71C71C71C" "BFAC71C71C71C71C"
    "3FF0000000000000" "3FF0000000000000" "0000000000000000" "0000000000000000"
    "3FF0000000000000" "3FF0000000000000" "0000000000000000" "0000000000000000";

TEST(ParameterBlock, DefaultSettingsGiveTheGoldenBlock) {
  const QString block = parameterBlockFromSettings(TintamarSettings{});
  // 30 characters of header, then 26 doubles of 16 digits, make 446.
  EXPECT_EQ(block.size(), kParameterBlockLength);
  EXPECT_EQ(block.toStdString(), kDefaultBlock);
}

TEST_F(ControllerTest, GammaSetThroughTheControlIsStoredAtSinglePrecision) {
  EXPECT_EQ(vc->hexEncodedStringFromHueShiftParameters().toStdString(), kDefaultBlock);
  vc->setProperty("displayGamma", 2.2);
  // The nearest single-precision number to 2.2 is 2.2000000476837158, so its reciprocal differs
  // from the default block's in the lower digits.
  EXPECT_EQ(vc->hexEncodedStringFromHueShiftParameters().mid(6, 16).toStdString(), "3FDD1745C6E043B8");
  EXPECT_EQ(vc->displayGamma(), 2.2000000476837158);
}

TEST_F(ControllerTest, EverySettingSurvivesWriteReadApply) {
  load();
  vc->setDisplayGamma(1.8);
  vc->setColorSpaceModel(3);
  vc->setPreserveHue(true);
  vc->setBlendToFalloffHues(true);
  vc->setTargetHue(0.3125);
  vc->setTargetSat(-0.25);
  vc->setTargetBri(0.75);
  BrightnessCurve curve{0.0, 0.05, 0.15, 0.3, 0.45, 0.5, 0.55, 0.7, 0.85, 0.95, 1.0};
  vc->setTargetBriTenVals(dictionaryFromCurve(curve));
  // Values run from upper falloff through upper, middle and lower to lower falloff. The middle 0.0
  // given here is not halfway between the bounds, so reading back gives (-0.05 + 0.1) / 2 = 0.025
  // instead.
  vc->setSourceHueValues(dictionaryFromRange({0.15, 0.1, 0.0, -0.05, -0.125}));
  vc->setSourceSatValues(dictionaryFromRange({0.9, 0.8, 0.0, 0.2, 0.1}));
  vc->setSourceBriValues(dictionaryFromRange({1.0, 0.7, 0.0, 0.3, 0.25}));
  vc->setMaskToShow(1);  // the highlight display: the block still holds the stored target settings
  const QString block = vc->hexEncodedStringFromHueShiftParameters();
  const TintamarSettings written = vc->settings();

  TintamarVC other(nullptr, fake.builders(), defaults.get());
  ASSERT_TRUE(other.setHueShiftParametersFromHexEncodedString(block));
  const TintamarSettings& read = other.settings();
  EXPECT_EQ(read.displayGamma, written.displayGamma);
  EXPECT_EQ(read.colorSpaceModel, 3);
  EXPECT_TRUE(read.preserveHue);
  EXPECT_TRUE(read.blendToFalloffHues);
  EXPECT_EQ(read.maskToShow, 1);
  EXPECT_EQ(read.targetHue, 0.3125);
  EXPECT_EQ(read.targetSat, -0.25);
  EXPECT_EQ(read.targetBri, 0.75);
  EXPECT_EQ(read.targetBriTenVals, curve);
  EXPECT_EQ(read.sourceHueValues.lower, -0.05);
  EXPECT_EQ(read.sourceHueValues.lowerFalloff, -0.125);
  EXPECT_EQ(read.sourceHueValues.upper, 0.1);
  EXPECT_NEAR(read.sourceHueValues.middle, 0.025, 1e-15);  // not stored: the middle of lower and upper
  EXPECT_EQ(read.sourceSatValues.upperFalloff, 0.9);
  EXPECT_EQ(read.sourceBriValues.lowerFalloff, 0.25);
  // Writing again gives the same text although the hue middle changed, because no middle is part
  // of it.
  EXPECT_EQ(other.hexEncodedStringFromHueShiftParameters(), block);
}

// The block stores no middle: a bar range collapsed at an end must reopen where it was, not with
// its middle wrapped to the other end of the bar.
TEST(ParameterBlock, RangesCollapsedAtAnEndKeepTheirMiddle) {
  // The third number of each range never reaches the block; the expected middle is worked out from
  // the bounds alone, as (1.0 + 0.8) / 2 = 0.9 in the last case.
  struct Case { RangeValues range; double middle; };
  const Case cases[] = {
      {{1.0, 1.0, 1.0, 1.0, 1.0}, 1.0},
      {{0.0, 0.0, 0.0, 0.0, 0.0}, 0.0},
      {{1.0, 1.0, 0.9, 0.8, 0.7}, 0.9},
  };
  for (const Case& c : cases) {
    TintamarSettings s;
    s.sourceSatValues = c.range;
    s.sourceBriValues = c.range;
    const auto read = settingsFromParameterBlock(parameterBlockFromSettings(s));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->sourceSatValues.middle, c.middle);
    EXPECT_EQ(read->sourceBriValues.middle, c.middle);
    EXPECT_EQ(read->sourceSatValues.lower, c.range.lower);
    EXPECT_EQ(read->sourceSatValues.upper, c.range.upper);
  }
}

// Mode 4 alone is checked here; mode 1 is kept as it is in the round trip above, and mode 7 is
// refused on reading.
TEST(ParameterBlock, TransientDisplayModeFourIsStoredAsZero) {
  TintamarSettings s;
  s.maskToShow = 4;
  EXPECT_EQ(parameterBlockFromSettings(s).mid(28, 2), QStringLiteral("00"));
}

// Overwrites as many characters as the text has, so the length stays right and a refusal comes
// from the field's content. The block is taken by value, leaving the caller's copy intact.
QString withField(QString block, int at, const QString& text) { return block.replace(at, text.size(), text); }

TEST_F(ControllerTest, MalformedBlocksChangeNothing) {
  const QString good = QString::fromLatin1(kDefaultBlock);
  struct Case {
    const char* what;
    QString block;
  };
  // Each case spoils one thing in an otherwise good block. The gamma cases hold reciprocals, so
  // the stored 1/10 means a gamma of 10, which is out of range. Offset 78 + 16 is the second curve
  // point and 382 + 48 the last brightness value, which shows that late fields are checked too.
  const Case cases[] = {
      {"445 characters", good.left(445)},
      {"447 characters", good + "0"},
      {"not hex", withField(good, 40, "G")},
      {"a blank", withField(good, 100, " ")},
      {"not ASCII", withField(good, 120, QString(QChar(0x00C9)))},
      {"version 02", withField(good, 4, "02")},
      {"NaN gamma", withField(good, 6, "7FF8000000000000")},
      {"gamma 0", withField(good, 6, "0000000000000000")},
      {"negative gamma", withField(good, 6, "BFDD1745D1745D17")},
      {"gamma 1/10", withField(good, 6, "3FB999999999999A")},
      {"model 9", withField(good, 22, "09")},
      {"preserve flag 2", withField(good, 24, "02")},
      {"blend flag 255", withField(good, 26, "FF")},
      {"mode 7", withField(good, 28, "07")},
      {"infinite hue", withField(good, 30, "7FF0000000000000")},
      {"saturation 1.5", withField(good, 46, "3FF8000000000000")},
      {"curve below 0", withField(good, 78 + 16, "BFB999999999999A")},
      {"infinite hue range", withField(good, 254, "FFF0000000000000")},
      {"NaN brightness range", withField(good, 382 + 48, "7FF8000000000001")},
  };
  // These differ from the good block's hue 0.5 and model 0, so a block applied in part before its
  // bad field was found would show in the comparison.
  vc->setTargetHue(0.25);
  vc->setColorSpaceModel(2);
  const TintamarSettings before = vc->settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    EXPECT_FALSE(vc->setHueShiftParametersFromHexEncodedString(c.block, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(vc->settings(), before);
  }
  // Not a block at all: nothing happens, and it is no error.
  EXPECT_TRUE(vc->setHueShiftParametersFromHexEncodedString(QString()));
  // The opening tag decides: this text is as long as the refused 447-character case, but does not
  // begin with the tag and is therefore ignored without an error.
  EXPECT_TRUE(vc->setHueShiftParametersFromHexEncodedString("x" + good));
  EXPECT_EQ(vc->settings(), before);
}

TEST(ParameterBlock, LowerCaseDigitsAndTheGammaBoundsAreAccepted) {
  const QString lower = QString::fromLatin1(kDefaultBlock).toLower().replace(0, 4, "lark");
  ASSERT_TRUE(settingsFromParameterBlock(lower).has_value());
  TintamarSettings s;
  s.displayGamma = 3.0;
  auto read = settingsFromParameterBlock(parameterBlockFromSettings(s));
  ASSERT_TRUE(read.has_value());
  // 3.0 is stored as a rounded 1/3 and inverted again on reading, hence a comparison that allows a
  // few units in the last place.
  EXPECT_DOUBLE_EQ(read->displayGamma, 3.0);
}

}  // namespace
