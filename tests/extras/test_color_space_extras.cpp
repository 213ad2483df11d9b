// Tests of the main screen's colour space: the _ICC_PROFILE property of a real X server (an
// Xvfb started here) and the sRGB fallback on other platforms.
#include "ColorSpace+LWExtras.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "TestProfiles.h"

namespace {

// An Xvfb on a display it picks itself; stopped when the fixture ends.
class XvfbServer {
 public:
  // The server picks a free display and writes its number to descriptor 1, its standard output,
  // which is read here. If any step fails, display_ stays empty and the test skips itself.
  XvfbServer() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "64x64x24"});
    if (!server_.waitForStarted(5000)) return;
    // The number may arrive in pieces, so reading goes on until the newline. A timeout or an exit
    // of the server ends the loop as well.
    QByteArray out;
    while (!out.contains('\n') && server_.waitForReadyRead(10000)) out += server_.readAllStandardOutput();
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (ok) display_ = ":" + QByteArray::number(number);
  }
  // Asks the server to stop, and kills it only after five seconds. The last wait reaps the process
  // before QProcess is destroyed.
  ~XvfbServer() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(5000)) server_.kill();
      server_.waitForFinished(2000);
    }
  }
  const QByteArray& display() const { return display_; }

 private:
  QProcess server_;
  QByteArray display_;
};

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Publishes the bytes as the root window's profile. A failed ASSERT in here leaves only this
// function, not the calling test.
void setRootProperty(xcb_connection_t* c, const void* data, uint32_t length) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const char* name = "_ICC_PROFILE";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  ASSERT_NE(atom, nullptr);
  // Replace mode drops the former value, so no bytes of a longer profile remain behind a shorter
  // one. With format 8 the length counts bytes.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 8, length, data);
  std::free(atom);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: the change is in
}

TEST(ColorSpaceExtras, MainScreenIsSRGBWithoutAnXServer) {
  const auto space = colorSpaceForMainScreen();
  ASSERT_TRUE(space);
  EXPECT_EQ(*space, *ColorSpace::sRGB());
  EXPECT_EQ(LWColorSpaceFromXRootWindow(nullptr), nullptr);
}

TEST(ColorSpaceExtras, ReadsTheRootWindowProfileOfAnXServer) {
  // Declared before the connection, so the connection is closed before the server stops.
  XvfbServer server;
  if (server.display().isEmpty()) GTEST_SKIP() << "no Xvfb";
  std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(server.display().constData(), nullptr));
  // xcb_connect returns a connection object even on failure, so the error has to be asked for, and
  // the object still needs disconnecting.
  ASSERT_FALSE(xcb_connection_has_error(c.get()));

  EXPECT_EQ(LWColorSpaceFromXRootWindow(c.get()), nullptr);  // nothing published yet

  // A profile other than sRGB, so that a silent fallback to sRGB could not pass for a successful
  // read.
  const std::vector<uint8_t> icc = test_profiles::adobeRGB1998Bytes();
  setRootProperty(c.get(), icc.data(), uint32_t(icc.size()));
  const auto space = LWColorSpaceFromXRootWindow(c.get());
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->isRGB());
  EXPECT_EQ(*space, *ColorSpace::fromICC(icc));
  EXPECT_NE(*space, *ColorSpace::sRGB());

  const char junk[] = "not a profile at all";
  setRootProperty(c.get(), junk, sizeof junk);
  EXPECT_EQ(LWColorSpaceFromXRootWindow(c.get()), nullptr);
  // An ICC header alone takes 128 bytes, so 100 bytes end inside it.
  setRootProperty(c.get(), icc.data(), 100);  // truncated
  EXPECT_EQ(LWColorSpaceFromXRootWindow(c.get()), nullptr);
}

}  // namespace
