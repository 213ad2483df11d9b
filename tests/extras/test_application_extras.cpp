// Tests of the application and screen extras: the application menu, the event-loop kick,
// the login item as an autostart entry, and screens by index and identifier.
#include "Application+LWExtras.h"
#include "Screen+LWExtras.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Installed on the application object, this filter is shown the events of the main thread's other
// objects too, so it compares the receiver as well as the type before counting.
class KickCounter : public QObject {
 public:
  int kicks = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == kickEventType()) ++kicks;
    // False lets the event travel on to its receiver, so counting does not swallow the kick.
    return false;
  }
};

// Points the user's configuration folder at a temporary one for the test's lifetime.
class ScopedConfigHome {
 public:
  // The old value and the flag are read in the initialisers, before the body overwrites the
  // variable. The flag is needed because an unset variable and an empty one both read back as an
  // empty array.
  explicit ScopedConfigHome(const QString& path) : old_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", path.toUtf8());
  }
  // Also runs when a failed ASSERT leaves the test early, so the next test finds the former
  // environment.
  ~ScopedConfigHome() {
    if (had_)
      qputenv("XDG_CONFIG_HOME", old_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

 private:
  QByteArray old_;
  bool had_;
};

}  // namespace

TEST(ApplicationExtras, ApplicationMenuIsTheFirstMenuOfTheBar) {
  QMainWindow window;
  EXPECT_EQ(applicationMenu(&window), nullptr);
  EXPECT_EQ(window.menuWidget(), nullptr);  // looking did not create a bar
  // menuBar() creates the bar on its first call, so the checks for a window without one have to
  // come before it.
  QMenuBar* bar = window.menuBar();
  EXPECT_EQ(applicationMenu(bar), nullptr);
  bar->addAction("plain action");
  EXPECT_EQ(applicationMenu(bar), nullptr);
  QMenuBar other;
  QMenu* first = other.addMenu("Tintamar");
  other.addMenu("File");
  EXPECT_EQ(applicationMenu(&other), first);
  // The cast gives the null a type, which selects the menu bar form rather than the one taking a
  // window.
  EXPECT_EQ(applicationMenu(static_cast<const QMenuBar*>(nullptr)), nullptr);
}

TEST(ApplicationExtras, KickWakesTheEventLoop) {
  KickCounter counter;
  qApp->installEventFilter(&counter);
  kickEventLoop(*qApp);
  // A kick that is posted rather than sent reaches the filter only when the queue is processed, so
  // the filter must stay installed until after this call.
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(counter.kicks, 1);
}

TEST(ApplicationExtras, LoginItemIsAnAutostartEntry) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  // Declared after the folder, so it is destroyed first: the environment is restored before the
  // folder is deleted. The path below depends on it being in place.
  ScopedConfigHome scoped(config.path());
  const QGuiApplication& app = *qGuiApp;
  const QString path = autostartEntryPath(app);
  EXPECT_TRUE(path.startsWith(config.filePath("autostart/")));
  EXPECT_TRUE(path.endsWith(".desktop"));

  EXPECT_FALSE(launchAtLogin(app));
  ASSERT_TRUE(setLaunchAtLogin(app, true));
  EXPECT_TRUE(launchAtLogin(app));
  QFile entry(path);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray text = entry.readAll();
  entry.close();
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  // The leading newline ties the key to the start of a line, so a longer key ending in the same
  // letters would not match.
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nExec="));

  // Switched off by the desktop's own settings tool.
  ASSERT_TRUE(entry.open(QIODevice::Append));
  // In a desktop entry, Hidden=true means the entry counts as deleted. The file still exists here,
  // so launchAtLogin has to read its contents and not just test for its presence.
  entry.write("Hidden=true\n");
  entry.close();
  EXPECT_FALSE(launchAtLogin(app));

  ASSERT_TRUE(setLaunchAtLogin(app, false));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(setLaunchAtLogin(app, false));  // nothing to remove is fine
}

TEST(ScreenExtras, ScreensByIndexAndIdentifier) {
  const qsizetype count = QGuiApplication::screens().size();
  ASSERT_GT(count, 0);
  // The count is one past the last valid index: with one screen, index 1 gives null and identifier
  // 0. Since 0 stands for no screen throughout, each real screen must have a nonzero identifier.
  EXPECT_EQ(screenAtIndex(uint64_t(count)), nullptr);
  EXPECT_EQ(displayIdAtIndex(uint32_t(count)), 0u);
  EXPECT_EQ(screenForDisplayId(0), nullptr);
  EXPECT_EQ(primaryScreen(), QGuiApplication::primaryScreen());
  for (qsizetype i = 0; i < count; ++i) {
    QScreen* s = screenAtIndex(uint64_t(i));
    EXPECT_NE(displayId(s), 0u);
    EXPECT_EQ(screenForDisplayId(displayId(s)), s);
    EXPECT_EQ(displayIdAtIndex(uint32_t(i)), displayId(s));
  }
  EXPECT_NE(mainDisplayId(), 0u);
  EXPECT_EQ(displayId(nullptr), 0u);
  const std::optional<QVariantList> info = infoForActiveDisplays();
  ASSERT_TRUE(info.has_value());
  ASSERT_EQ(info->size(), count);
  const QVariantMap first = info->first().toMap();
  EXPECT_EQ(first["id"].toUInt(), displayIdAtIndex(0));
  // Holds only while the first screen in the list is the primary one.
  EXPECT_EQ(first["width"].toInt(), displayPixelsWide(primaryScreen()));
  EXPECT_GT(first["width"].toInt(), 0);
}

TEST(ScreenExtras, DisplayListsLogTheOnlineThenTheActiveScreens) {
  QScreen* s = primaryScreen();
  ASSERT_TRUE(s);
  const std::string line = "online display 0 => id:" + std::to_string(displayId(s)) + " " +
                           std::to_string(displayPixelsWide(s)) + " x " + std::to_string(displayPixelsHigh(s)) +
                           " px external\n";
  testing::internal::CaptureStderr();
  LWLogDisplayLists();
  const std::string out = testing::internal::GetCapturedStderr();
  ASSERT_EQ(QGuiApplication::screens().size(), 1) << "the offscreen platform has one screen";
  // Each list ends with a blank line. With a single screen the second list repeats the first word
  // for word, including "online".
  EXPECT_EQ(out, line + "\n" + line + "\n");
}
