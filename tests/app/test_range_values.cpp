// Range dictionaries as settings and presets read them: the slider's own middle where the
// dictionary has none, and non-finite numbers kept for the controller to refuse.
#include "LWCircularSlider.h"
#include "RangeValues.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(RangeValues, ReadsTheSlidersDictionaryWithItsOwnRulesForBadEntries) {
  const double inf = std::numeric_limits<double>::infinity();
  // What the slider writes reads back and is written again unchanged.
  const QVariantMap written = LWCircularSlider::dictionaryFromValues({0.45, 0.4, 0.3, 0.2, 0.15});
  EXPECT_EQ(dictionaryFromRange(rangeFromDictionary(written)), written);
  EXPECT_EQ(rangeFromDictionary(written), (RangeValues{0.45, 0.4, 0.3, 0.2, 0.15}));

  struct Case {
    const char* what;
    QVariantMap dictionary;
    RangeValues expected;
  } cases[] = {
      {"no middle: halfway from lower up to upper", {{"upper", 0.6}, {"lower", 0.2}}, {0, 0.6, 0.4, 0.2, 0}},
      {"no middle, lower above upper: across the wrap", {{"upper", 0.1}, {"lower", 0.7}}, {0, 0.1, 0.9, 0.7, 0}},
      {"a middle that is no number counts as none", {{"upper", 0.6}, {"middle", "x"}, {"lower", 0.2}},
       {0, 0.6, 0.4, 0.2, 0}},
      {"any other entry that is no number reads 0", {{"upperFalloff", "x"}, {"upper", 0.6}, {"middle", 0.4}},
       {0, 0.6, 0.4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rangeFromDictionary(c.dictionary), c.expected);
  }

  // An infinite bound stays infinite, so the range is refused rather than read as 0.
  const RangeValues r = rangeFromDictionary({{"upper", inf}, {"middle", 0.3}, {"lower", 0.2}});
  EXPECT_EQ(r.upper, inf);
  EXPECT_FALSE(rangeIsFinite(r));
  EXPECT_TRUE(rangeIsFinite(rangeFromDictionary(written)));
}
