// Tintamar's entry point: the application object, then the delegate, which opens the files named
// on the command line (one window each) or one untitled document.
#include "AppDelegate.h"
#include "DecoderProcess.h"

#include <QApplication>
#include <malloc.h>

int main(int argc, char** argv) {
  // Image-sized buffers come straight from the system and go back to it when freed: a closed
  // photograph or a replaced result returns its memory instead of staying in the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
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
