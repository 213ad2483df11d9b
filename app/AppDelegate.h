// The application: its defaults, the document controller, the updater, launch (the files named on
// the command line, or one untitled document; the welcome assistant), and the application-wide
// menu items every document window carries.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class DocumentController;
class QMenu;
class QMenuBar;
class QWidget;
class Updater;
class UserDefaults;

// Contract:
// - Registers "showWelcomeWindow" (true), "lastShownWelcomeStep" (0), "homePageURL" (empty),
//   the updater's settings, and those of the window and view controllers, once.
// - applicationWillFinishLaunching(files): each file opens as its own document (a failure is
//   reported and the others still open); with no file, or none that opened, one untitled
//   document. Once the event loop runs: the welcome assistant while "showWelcomeWindow" is on,
//   and a background update check when automatic checks are on.
// - quit() asks about every changed document first; a Cancel keeps the application running.
class AppDelegate : public QObject {
  Q_OBJECT
 public:
  static inline const QString kHomePageURL = QStringLiteral("homePageURL");

  // defaults null: the standard user defaults.
  explicit AppDelegate(UserDefaults* defaults = nullptr, QObject* parent = nullptr);
  ~AppDelegate() override;

  static AppDelegate* shared();
  static void registerDefaults(UserDefaults& defaults);

  UserDefaults& defaults() const { return *defaults_; }
  DocumentController& documentController() const { return *documents_; }
  Updater& updater() const { return *updater_; }

  void applicationWillFinishLaunching(const QStringList& files);
  void applicationDidFinishLaunching();

  // Fills a document window's menu bar: File, Edit, View and Help, with the window's own items
  // supplied by the window (its actions are inserted where they belong).
  void addApplicationItemsToFileMenu(QMenu* file, QWidget* window);
  void addHelpMenu(QMenuBar* bar);

  bool canOpenHomeURL() const;

 public slots:
  void newDocument();
  void openDocument(QWidget* parent = nullptr);
  void openWelcomeAssistant();
  void openSampleImage();
  void openHomeURL();
  void quit();

 private:
  UserDefaults* defaults_;
  std::unique_ptr<DocumentController> documents_;
  Updater* updater_;
};
