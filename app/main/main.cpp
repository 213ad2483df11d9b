// Tintamar's entry point: the application object, then the delegate, which opens the files named
// on the command line (one window each) or one untitled document.
#include "AppDelegate.h"
#include "DecoderProcess.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Decoder helpers load their libraries while the window comes up, not when the first file opens.
  prepareImageDecoder();
  QApplication::setOrganizationName("larkworks");
  QApplication::setApplicationName("Tintamar");
  QApplication::setApplicationVersion(TINTAMAR_VERSION);
  QApplication::setDesktopFileName("tintamar");
  AppDelegate delegate;
  delegate.applicationWillFinishLaunching(app.arguments().mid(1));
  return app.exec();
}
