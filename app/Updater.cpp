// The update check over Qt Network, and its answers as message boxes.
// Only web addresses are fetched, never redirected to a less safe one, and the answer's size is capped.
#include "Updater.h"

#include "UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QVersionNumber>

namespace {
// Fetches a small JSON feed, decides whether it names a newer version and reports the verdict.
// Both public checks run through start(), which refuses an unusable address, lets one request run
// at a time and hands its outcome to finish(). That emits checkFinished and then calls the
// replaceable presenter, by default the message boxes. The feed address is read from the settings
// on each use, so a change takes effect without a restart.
constexpr qint64 kMaxFeedBytes = 64 * 1024;
constexpr int kTimeoutMs = 15000;
QString tr(const char* text) { return QCoreApplication::translate("Updater", text); }
}  // namespace

bool isWebURL(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() && (url.scheme() == "https" || url.scheme() == "http");
}

UpdateCheckResult evaluateUpdateFeed(const QByteArray& feed, const QString& currentVersion) {
  UpdateCheckResult r;
  // Malformed is set up front, so each early return below only has to add its message.
  r.outcome = UpdateCheckResult::Malformed;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(feed, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    r.message = tr("The update information could not be read.");
    return r;
  }
  const QJsonObject o = doc.object();
  const QString version = o.value("version").toString();
  qsizetype end = 0;
  const QVersionNumber latest = QVersionNumber::fromString(version, &end);
  // The whole text must be a version: "2.1beta" parses as 2.1 but stops at index 3 of 7, so it is
  // rejected. A missing or non-string value arrives as an empty string and gives a null version.
  if (latest.isNull() || end != version.size()) {
    r.message = tr("The update information names no version.");
    return r;
  }
  r.latestVersion = latest.toString();
  // Segments compare as numbers, so 1.10 is newer than 1.9. The page is examined only after this,
  // so a feed that offers nothing newer needs no usable url.
  if (latest <= QVersionNumber::fromString(currentVersion)) {
    r.outcome = UpdateCheckResult::UpToDate;
    return r;
  }
  const QUrl page(o.value("url").toString());
  if (!isWebURL(page)) {
    r.message = tr("The update information gives no web page to download from.");
    return r;
  }
  r.outcome = UpdateCheckResult::UpdateAvailable;
  r.downloadPage = page;
  return r;
}

Updater::Updater(UserDefaults& defaults, QString currentVersion, QObject* parent)
    : QObject(parent), defaults_(defaults), currentVersion_(std::move(currentVersion)),
      network_(new QNetworkAccessManager(this)), presenter_(&Updater::showDialogs) {
  // Only the address decides whether checks can run; changes to other settings are ignored here.
  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == kFeedURLKey) emit configurationChanged();
  });
}

Updater::~Updater() {
  if (reply_) reply_->abort();
}

void Updater::registerDefaults(UserDefaults& defaults) {
  defaults.registerDefaults({{kFeedURLKey, QString()}, {kAutomaticKey, false}});
}

QUrl Updater::feedURL() const { return QUrl(defaults_.stringForKey(kFeedURLKey).trimmed()); }
bool Updater::isConfigured() const { return isWebURL(feedURL()); }
bool Updater::automaticallyChecksForUpdates() const { return defaults_.boolForKey(kAutomaticKey); }

// The empty string means checks can run, which also clears the menu item's tips when refresh()
// passes it on.
QString Updater::disabledReason() const {
  if (isConfigured()) return QString();
  if (defaults_.stringForKey(kFeedURLKey).trimmed().isEmpty())
    return tr("No update address is set: this copy of Tintamar is updated with the system’s packages.");
  return tr("The update address is not an http or https address.");
}

QAction* Updater::makeMenuAction(QObject* parent) {
  auto* a = new QAction(tr("Check for Updates…"), parent);
  a->setMenuRole(QAction::ApplicationSpecificRole);
  auto refresh = [this, a] {
    a->setEnabled(isConfigured());
    a->setToolTip(disabledReason());
    a->setStatusTip(disabledReason());
  };
  refresh();
  // The action is the connection's context, so the captured pointer is no longer used once the
  // action is destroyed.
  connect(this, &Updater::configurationChanged, a, refresh);
  connect(a, &QAction::triggered, this, &Updater::checkForUpdates);
  return a;
}

void Updater::checkForUpdates() { start(true); }
void Updater::checkForUpdatesInBackground() { start(false); }

void Updater::start(bool userInitiated) {
  // The result keeps its default outcome, NotConfigured, and still goes through finish(), so
  // listeners hear of it even when a background check shows nothing.
  if (!isConfigured()) {
    UpdateCheckResult r;
    r.message = disabledReason();
    finish(r, userInitiated);
    return;
  }
  if (reply_) return;
  QNetworkRequest request(feedURL());
  request.setTransferTimeout(kTimeoutMs);
  // Redirects may go from http to https but not back.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(3);
  request.setHeader(QNetworkRequest::UserAgentHeader, "Tintamar/" + currentVersion_);
  QNetworkReply* reply = network_->get(request);
  reply_ = reply;
  // Stops an oversized answer while it is still arriving. The abort ends in the finished handler
  // as OperationCanceledError, which is reported there as too large.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaxFeedBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] {
    // The reply is still emitting its signal, so deletion waits for the event loop. reply_ is
    // cleared before finish(), so a listener or presenter can already start another check.
    reply->deleteLater();
    reply_ = nullptr;
    UpdateCheckResult r;
    if (reply->error() != QNetworkReply::NoError) {
      r.outcome = UpdateCheckResult::Failed;
      r.message = reply->error() == QNetworkReply::OperationCanceledError ? tr("The update information is too large.")
                                                                          : reply->errorString();
    } else if (!isWebURL(reply->url())) {
      r.outcome = UpdateCheckResult::Failed;
      r.message = tr("The update address sent the check elsewhere.");
    } else {
      // Asking for one byte over the cap tells a full answer from an oversized one: 65536 bytes
      // pass, 65537 fail.
      const QByteArray body = reply->read(kMaxFeedBytes + 1);
      if (body.size() > kMaxFeedBytes) {
        r.outcome = UpdateCheckResult::Failed;
        r.message = tr("The update information is too large.");
      } else {
        r = evaluateUpdateFeed(body, currentVersion_);
      }
    }
    finish(r, userInitiated);
  });
}

// The signal goes out before the presenter because a dialog blocks until it is closed. An empty
// presenter shows nothing.
void Updater::finish(const UpdateCheckResult& result, bool userInitiated) {
  emit checkFinished(result, userInitiated);
  if (presenter_) presenter_(result, userInitiated);
}

void Updater::showDialogs(const UpdateCheckResult& r, bool userInitiated) {
  // A background check stays silent about failures and about being up to date.
  if (!userInitiated && r.outcome != UpdateCheckResult::UpdateAvailable) return;
  const QString app = QCoreApplication::applicationName();
  switch (r.outcome) {
    case UpdateCheckResult::UpdateAvailable: {
      QMessageBox box(QMessageBox::Information, app, tr("A new version of %1 is available.").arg(app));
      box.setInformativeText(tr("Version %1 is available; you have %2.")
                                 .arg(r.latestVersion, QCoreApplication::applicationVersion()));
      QPushButton* open = box.addButton(tr("Open Download Page"), QMessageBox::AcceptRole);
      box.addButton(tr("Later"), QMessageBox::RejectRole);
      box.setDefaultButton(open);
      box.exec();
      // Closing the box or choosing Later opens nothing. The page already passed isWebURL() in
      // evaluateUpdateFeed().
      if (box.clickedButton() == open) QDesktopServices::openUrl(r.downloadPage);
      break;
    }
    case UpdateCheckResult::UpToDate:
      QMessageBox::information(nullptr, app, tr("You’re up to date."),
                               QMessageBox::Ok);
      break;
    // Covers Malformed, Failed and NotConfigured, whose message holds the reason.
    default:
      QMessageBox::warning(nullptr, app, tr("The check for updates did not succeed.") + "\n\n" + r.message);
      break;
  }
}
