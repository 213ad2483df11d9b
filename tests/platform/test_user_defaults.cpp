// User defaults over an INI file: registered defaults, typed getters, the changed signal,
// dictionaries stored as one value, and non-finite numbers kept out.
#include "UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture and so an empty directory of its own; within one test path() stays
// the same, which lets a second object reopen the file.
class UserDefaultsTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath("settings.ini"); }
};

TEST_F(UserDefaultsTest, StoredValuesOverRegisteredDefaults) {
  UserDefaults defaults(path());
  defaults.registerDefaults({{"showWelcomeWindow", true}, {"lastShownWelcomeStep", 0}, {"gamma", 2.2}});
  EXPECT_TRUE(defaults.boolForKey("showWelcomeWindow"));
  EXPECT_EQ(defaults.integerForKey("lastShownWelcomeStep"), 0);
  defaults.setBool(false, "showWelcomeWindow");
  defaults.setInteger(3, "lastShownWelcomeStep");
  // The first object is still alive when the second opens the file, so the values have to be
  // written out now.
  defaults.synchronize();

  UserDefaults reopened(path());  // read back from the file, where numbers are text
  EXPECT_FALSE(reopened.boolForKey("showWelcomeWindow"));
  EXPECT_EQ(reopened.integerForKey("lastShownWelcomeStep"), 3);
  EXPECT_FALSE(reopened.objectForKey("gamma").isValid());  // defaults are never written
  reopened.removeObject("lastShownWelcomeStep");
  // This object registered no defaults, so a removed key reads as 0.
  EXPECT_EQ(reopened.integerForKey("lastShownWelcomeStep"), 0);
}

TEST_F(UserDefaultsTest, ChangedIsEmittedOncePerRealChange) {
  UserDefaults defaults(path());
  QSignalSpy spy(&defaults, &UserDefaults::changed);
  defaults.registerDefaults({{"zoom", 1.0}});
  defaults.setDouble(1.0, "zoom");  // same as the default
  defaults.setDouble(2.0, "zoom");
  defaults.setDouble(2.0, "zoom");
  defaults.removeObject("zoom");
  defaults.removeObject("zoom");
  // Repeating setDouble(2.0) or removeObject changes nothing and adds no signal. ASSERT stops the
  // test here, since at(0) needs a recorded signal.
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("zoom"));
}

TEST_F(UserDefaultsTest, DictionaryIsOneValueAndDoublesStayExact) {
  // Slashes separate groups in QSettings keys, so one inside a dictionary key must survive. One
  // third has no finite binary or decimal form, so rounded text would fail the exact comparison.
  const QVariantMap curve{{"thumb_000", 0.1}, {"thumb_010", 1.0 / 3.0}, {"name/with/slashes", "x"}};
  {
    // No synchronize() here: the end of the block must be enough to save the values.
    UserDefaults defaults(path());
    defaults.setObject(curve, "curve");
    defaults.setDouble(0.1, "gamma");
  }
  UserDefaults reopened(path());
  const QVariantMap back = reopened.dictionaryForKey("curve");
  EXPECT_EQ(back.keys(), curve.keys());
  EXPECT_EQ(back.value("thumb_010").toDouble(), 1.0 / 3.0);
  EXPECT_EQ(reopened.doubleForKey("gamma"), 0.1);
}

TEST_F(UserDefaultsTest, NonFiniteNumbersAreRefused) {
  UserDefaults defaults(path());
  defaults.registerDefaults({{"gamma", 2.2}});
  defaults.setDouble(NAN, "gamma");
  defaults.setDouble(INFINITY, "gamma");
  EXPECT_EQ(defaults.doubleForKey("gamma"), 2.2);
  // Stored as text, this passes by the number setter, so the getter has to reject it and fall back
  // to 2.2.
  defaults.setObject(QStringLiteral("nan"), "gamma");  // as a hand-edited file might hold
  EXPECT_EQ(defaults.doubleForKey("gamma"), 2.2);
  // Beyond the range of a double, about 1.8e308; with no default registered for this key the
  // answer is 0.
  defaults.setObject(QStringLiteral("1e400"), "other");
  EXPECT_EQ(defaults.doubleForKey("other"), 0.0);
}

}  // namespace
