// Launch, the application-wide actions and quitting.
// Every part's defaults are registered here before the first window opens.
#include "AppDelegate.h"

#include "Artwork.h"
#include "DocumentController.h"
#include "DocumentTypes.h"
#include "ImageEncoder.h"
#include "Image+BitmapImageRep.h"
#include "LWWelcomeAssistant.h"
#include "MainWindowDoc.h"
#include "MainWindowWC.h"
#include "TintamarVC.h"
#include "Updater.h"
#include "UserDefaults.h"
#include "WelcomeSteps.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

namespace {
// A QPointer turns null by itself when the delegate is destroyed, so shared() then answers nullptr
// and not a dangling pointer. It does not own the delegate.
QPointer<AppDelegate> gDelegate;
}

AppDelegate* AppDelegate::shared() { return gDelegate.data(); }

void AppDelegate::registerDefaults(UserDefaults& d) {
  WelcomeSteps::registerDefaults(d);
  d.registerDefaults({{kHomePageURL, QString()}});
  Updater::registerDefaults(d);
  MainWindowWC::registerDefaults(d);
  TintamarVC::registerDefaults(d);
}

// A null store means the standard one. The store is kept by pointer and not owned, so it must
// outlive the delegate.
AppDelegate::AppDelegate(UserDefaults* defaults, QObject* parent)
    : QObject(parent), defaults_(defaults ? defaults : &UserDefaults::standardUserDefaults()) {
  // Comes before the controller and the updater are made, since both are handed this store.
  registerDefaults(*defaults_);
  documents_ = std::make_unique<DocumentController>([] { return new MainWindowDoc; }, *defaults_);
  DocumentController::setShared(documents_.get());
  // As a child of the delegate the updater is deleted by Qt along with it.
  updater_ = new Updater(*defaults_, QCoreApplication::applicationVersion(), this);
  gDelegate = this;
  QApplication::setWindowIcon(artworkIcon("tintamar"));
  // Quitting asks about changed documents; closing the last window ends the application.
  QApplication::setQuitOnLastWindowClosed(true);
}

AppDelegate::~AppDelegate() {
  // The documents go while the controller still exists: documents_ is a member and is destroyed
  // only after this body has run.
  for (auto* d : documents_->documents()) delete d;
  // The shared pointer is cleared only while it still names this controller, so one set later by
  // someone else stays in place.
  if (DocumentController::shared() == documents_.get()) DocumentController::setShared(nullptr);
}

void AppDelegate::applicationWillFinishLaunching(const QStringList& files) {
  // Without a file that opens, the application starts with one untitled document.
  if (files.isEmpty()) {
    documents_->openUntitledDocument(true);
  } else {
    // The callback may run after the delegate is gone, so it holds a guarded pointer and tests it
    // before use.
    QPointer<AppDelegate> self(this);
    documents_->openDocuments(files, [self](int opened) {
      // One opened file is enough to go without the untitled document: with three files of which
      // two fail, opened is 1 and nothing is added.
      if (self && opened == 0) self->documents_->openUntitledDocument(true);
    });
  }
  // A zero timer runs the second stage from the event loop, after this method has returned. It
  // does not wait for the callback of openDocuments.
  QTimer::singleShot(0, this, &AppDelegate::applicationDidFinishLaunching);
}

void AppDelegate::applicationDidFinishLaunching() {
  if (defaults_->boolForKey(WelcomeSteps::kShowWelcomeWindow)) openWelcomeAssistant();
  if (updater_->isConfigured() && updater_->automaticallyChecksForUpdates()) updater_->checkForUpdatesInBackground();
}

void AppDelegate::newDocument() { documents_->openUntitledDocument(true); }

void AppDelegate::openDocument(QWidget* parent) { documents_->openDocumentsWithDialog(parent); }

void AppDelegate::openWelcomeAssistant() { LWWelcomeAssistant::sharedAssistant(*defaults_); }

void AppDelegate::openSampleImage() {
  // The cast gives null both when no document was opened and when it is of another class.
  auto* doc = qobject_cast<MainWindowDoc*>(documents_->openUntitledDocument(true));
  if (!doc) return;
  // The sample is the application's own icon, encoded as TIFF in memory and handed to the
  // document's data reader, so no image file is needed.
  const auto rep = bitmapImageRep(applicationIconImage(1024));
  if (!rep) return;
  ImageEncodeOptions tiff;
  const auto bytes = encodeImage(*rep, tiff);
  if (!bytes) return;
  DocError ignored;
  // This QByteArray constructor copies the bytes, so the document does not depend on the encoder's
  // buffer, which ends with this method.
  doc->readFromData(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())),
                    DocumentTypes::kTIFF, &ignored);
}

bool AppDelegate::canOpenHomeURL() const { return isWebURL(QUrl(defaults_->stringForKey(kHomePageURL))); }

void AppDelegate::openHomeURL() {
  const QUrl url(defaults_->stringForKey(kHomePageURL));
  // The address is tested again because the menu item's state dates from when the menu was last
  // about to show, and the setting can change after that.
  if (isWebURL(url)) QDesktopServices::openUrl(url);
}

void AppDelegate::quit() {
  // Saves being written, and those the questions start, finish with the windows responsive.
  documents_->closeAllDocumentsAsync([](bool closed) {
    // With false the application keeps running.
    if (closed) QApplication::quit();
  });
}

void AppDelegate::addApplicationItemsToFileMenu(QMenu* file, QWidget* window) {
  QAction* n = file->addAction(tr("&New"));
  n->setShortcut(QKeySequence::New);
  connect(n, &QAction::triggered, this, &AppDelegate::newDocument);
  QAction* o = file->addAction(tr("&Open…"));
  o->setShortcut(QKeySequence::Open);
  // The window is captured as a plain pointer to serve as the dialog's parent, so the menu item
  // must not be used after the window is gone.
  connect(o, &QAction::triggered, this, [this, window] { openDocument(window); });
  QMenu* recent = file->addMenu(tr("Open &Recent"));
  // The list is refilled each time the submenu is about to show, so documents opened since then
  // appear. The direct call below fills it once at the start.
  connect(recent, &QMenu::aboutToShow, this, [this, recent] { documents_->fillRecentDocumentsMenu(recent); });
  documents_->fillRecentDocumentsMenu(recent);
  connect(file->addAction(tr("Open Sample Image")), &QAction::triggered, this, &AppDelegate::openSampleImage);
}

void AppDelegate::addHelpMenu(QMenuBar* bar) {
  QMenu* help = bar->addMenu(tr("&Help"));
  connect(help->addAction(tr("Welcome to Tintamar")), &QAction::triggered, this, &AppDelegate::openWelcomeAssistant);
  QAction* home = help->addAction(tr("Tintamar Home Page"));
  connect(home, &QAction::triggered, this, &AppDelegate::openHomeURL);
  // With the item as context, Qt drops this connection when the item is deleted, so the lambda
  // cannot reach a dead action. The call below sets the state before the menu is first shown.
  connect(help, &QMenu::aboutToShow, home, [this, home] { home->setEnabled(canOpenHomeURL()); });
  home->setEnabled(canOpenHomeURL());
  help->addSeparator();
  help->addAction(updater_->makeMenuAction(help));
}
