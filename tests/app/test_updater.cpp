// The update check against feeds served on loopback: newer, equal, malformed, missing, too large;
// the menu item disabled without an address.
#include "Updater.h"
#include "UserDefaults.h"

#include <QAction>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers every request with one canned HTTP response.
class FeedServer : public QTcpServer {
 public:
  // The text after "HTTP/1.1", read together with the body when a request is answered, so a test
  // can change either between two checks on one server.
  QByteArray status = "200 OK";
  QByteArray body;
  int requests = 0;
  FeedServer() {
    // One signal may stand for several waiting connections, so the loop takes them until
    // nextPendingConnection returns null.
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          if (!s->readAll().contains("\r\n\r\n")) return;
          ++requests;
          // Content-Length is computed from the body, so even the oversized feed is announced with
          // its true length.
          s->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          // Closes only after the bytes still queued by write have gone out, so the reply is not
          // cut short.
          s->disconnectFromHost();
        });
        // The socket is the sender of this signal, so it is deleted later from the event loop and
        // not inside its own emission.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    // With no port given the system picks a free one; url() has to ask serverPort() for it.
    listen(QHostAddress::LocalHost);
  }
  QString url() const { return QString("http://127.0.0.1:%1/feed.json").arg(serverPort()); }
};

struct UpdaterFixture : ::testing::Test {
  QTemporaryDir dir;
  // Member order matters: the directory must exist before the settings file in it, and the updater
  // refers to these defaults, so it is declared last and destroyed first.
  UserDefaults defaults{dir.filePath("s.ini")};
  Updater updater{defaults, "1.2.0"};
  std::vector<std::pair<UpdateCheckResult, bool>> shown;
  void SetUp() override {
    Updater::registerDefaults(defaults);
    // Stands in for the dialogs: each presented result is recorded with the flag telling whether
    // the user asked for it.
    updater.setPresenter([this](const UpdateCheckResult& r, bool user) { shown.push_back({r, user}); });
  }
  // Runs one check to its end and returns its result. The spy is attached before the check starts
  // because checkFinished may be emitted during the call itself; waiting then would look for a
  // second signal and run into the timeout. If nothing arrives within 10 seconds the expectation
  // fails and a default result is returned.
  UpdateCheckResult check(bool user = true) {
    QSignalSpy spy(&updater, &Updater::checkFinished);
    user ? updater.checkForUpdates() : updater.checkForUpdatesInBackground();
    if (spy.isEmpty()) {
      EXPECT_TRUE(spy.wait(10000));
    }
    return spy.isEmpty() ? UpdateCheckResult{} : spy.takeFirst().at(0).value<UpdateCheckResult>();
  }
};

}  // namespace

// The installed version is 1.2.0 throughout. "1.3" counts as newer although it has fewer parts,
// and 1.1.9 is up to date even without a url. A newer version whose url is a file or javascript
// address is malformed, as is a version that is not purely numeric, a top-level array or an empty
// feed.
TEST(UpdateFeed, Evaluation) {
  struct Case {
    const char* feed;
    UpdateCheckResult::Outcome outcome;
  } cases[] = {
      {R"j({"version":"1.3","url":"https://example.org/tintamar"})j", UpdateCheckResult::UpdateAvailable},
      {R"j({"version":"1.2.0","url":"https://example.org/"})j", UpdateCheckResult::UpToDate},
      {R"j({"version":"1.1.9"})j", UpdateCheckResult::UpToDate},
      {R"j({"version":"2.0","url":"file:///bin/sh"})j", UpdateCheckResult::Malformed},
      {R"j({"version":"2.0","url":"javascript:alert(1)"})j", UpdateCheckResult::Malformed},
      {R"j({"version":"two","url":"https://example.org/"})j", UpdateCheckResult::Malformed},
      {R"j({"version":"2.0beta","url":"https://example.org/"})j", UpdateCheckResult::Malformed},
      {R"j([1,2,3])j", UpdateCheckResult::Malformed},
      {"", UpdateCheckResult::Malformed},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluateUpdateFeed(c.feed, "1.2.0").outcome, c.outcome) << c.feed;
}

TEST_F(UpdaterFixture, WithoutAnAddressTheItemIsDisabledAndSaysWhy) {
  QObject owner;
  QAction* item = updater.makeMenuAction(&owner);
  EXPECT_EQ(item->text(), "Check for Updates…");
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(item->toolTip().isEmpty());
  EXPECT_FALSE(updater.automaticallyChecksForUpdates());
  EXPECT_EQ(check().outcome, UpdateCheckResult::NotConfigured);
  // An address is not enough: with an ftp one the item stays disabled. The same action is enabled
  // below once the address is http, so it follows the setting without being made again.
  defaults.setObject("ftp://example.org/feed", Updater::kFeedURLKey);
  EXPECT_FALSE(item->isEnabled());
  FeedServer server;
  defaults.setObject(server.url(), Updater::kFeedURLKey);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(item->statusTip().isEmpty());  // the tool tip falls back to the title
}

TEST_F(UpdaterFixture, ChecksAgainstAFeedOnLoopback) {
  FeedServer server;
  ASSERT_TRUE(server.isListening());
  defaults.setObject(server.url(), Updater::kFeedURLKey);

  server.body = R"j({"version":"1.4.1","url":"https://example.org/download"})j";
  UpdateCheckResult r = check();
  EXPECT_EQ(r.outcome, UpdateCheckResult::UpdateAvailable);
  EXPECT_EQ(r.latestVersion, "1.4.1");
  EXPECT_EQ(r.downloadPage, QUrl("https://example.org/download"));

  server.body = R"j({"version":"1.2.0","url":"https://example.org/download"})j";
  EXPECT_EQ(check().outcome, UpdateCheckResult::UpToDate);
  // In the background an up-to-date answer is shown to nobody by the dialogs; the presenter hears it.
  EXPECT_EQ(check(false).outcome, UpdateCheckResult::UpToDate);
  EXPECT_FALSE(shown.back().second);

  server.body = "not json";
  EXPECT_EQ(check().outcome, UpdateCheckResult::Malformed);

  server.status = "404 Not Found";
  server.body = "missing";
  EXPECT_EQ(check().outcome, UpdateCheckResult::Failed);

  server.status = "200 OK";
  // Leading blanks are legal in JSON, so this feed would parse and offer 9.0 if it were read
  // whole. Failed, not Malformed, shows that the 204800 blanks ran into the size limit.
  server.body = QByteArray(200 * 1024, ' ') + R"j({"version":"9.0","url":"https://example.org/"})j";
  EXPECT_EQ(check().outcome, UpdateCheckResult::Failed);
  // Six checks have run by now; at least five must have reached the server, so the answers cannot
  // come from a cache.
  EXPECT_GE(server.requests, 5);
}
