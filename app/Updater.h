// "Check for Updates…": a small JSON feed fetched from an address held as a setting, its version
// compared with ours, and the download page offered. It never downloads or runs anything else.
#pragma once

#include <QMetaType>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QNetworkAccessManager;
class UserDefaults;

struct UpdateCheckResult {
  enum Outcome { UpdateAvailable, UpToDate, Malformed, Failed, NotConfigured };
  Outcome outcome = NotConfigured;
  QString latestVersion;
  QUrl downloadPage;
  QString message;  // for Malformed and Failed: what went wrong
};

Q_DECLARE_METATYPE(UpdateCheckResult)

// The feed is {"version": "x.y.z", "url": "https://…"}: newer than current gives UpdateAvailable
// with the page; equal or older UpToDate; anything else (no version, a page that is not http or
// https) Malformed.
UpdateCheckResult evaluateUpdateFeed(const QByteArray& feed, const QString& currentVersion);
// Only http and https addresses are fetched or opened.
bool isWebURL(const QUrl& url);

// Contract:
// - The feed address is the setting "updateFeedURL", empty by default; without a usable address
//   the menu item is disabled and its tool tip says why, and no check runs.
// - "automaticallyChecksForUpdates" (off by default) lets the application check at launch; a
//   background check speaks only when an update exists. A user's check always answers.
// - One check at a time; replies over 64 KiB, redirects away from http(s) and checks taking
//   longer than 15 s fail. Main thread only.
class Updater : public QObject {
  Q_OBJECT
 public:
  static inline const QString kFeedURLKey = QStringLiteral("updateFeedURL");
  static inline const QString kAutomaticKey = QStringLiteral("automaticallyChecksForUpdates");
  using Presenter = std::function<void(const UpdateCheckResult&, bool userInitiated)>;

  Updater(UserDefaults& defaults, QString currentVersion, QObject* parent = nullptr);
  ~Updater() override;

  // Registers the two settings' defaults.
  static void registerDefaults(UserDefaults& defaults);

  QUrl feedURL() const;
  bool isConfigured() const;
  QString disabledReason() const;
  bool automaticallyChecksForUpdates() const;
  bool isChecking() const { return reply_ != nullptr; }

  // Tests replace the dialogs.
  void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

  // "Check for Updates…", kept enabled and explained as the setting changes.
  QAction* makeMenuAction(QObject* parent);

 public slots:
  void checkForUpdates();
  void checkForUpdatesInBackground();

 signals:
  void checkFinished(const UpdateCheckResult& result, bool userInitiated);
  void configurationChanged();

 private:
  void start(bool userInitiated);
  void finish(const UpdateCheckResult& result, bool userInitiated);
  static void showDialogs(const UpdateCheckResult& result, bool userInitiated);

  UserDefaults& defaults_;
  QString currentVersion_;
  QNetworkAccessManager* network_;
  QPointer<QNetworkReply> reply_;
  Presenter presenter_;
};
