// Facts about the running application and small services around it: its name and icon,
// the application menu, waking the event loop, the login item and a call-site logger.
#pragma once

#include <QEvent>
#include <QIcon>
#include <QString>

class QCoreApplication;
class QGuiApplication;
class QMainWindow;
class QMenu;
class QMenuBar;

// The display name, else the application name.
QString name(const QGuiApplication& app);

// The window icon the application set; else the desktop theme's icon named after the desktop
// entry; else the theme's generic program icon (null when the theme has none).
QIcon icon(const QGuiApplication& app);

// True while one of the application's windows is active.
bool isFrontProcess(const QGuiApplication& app);

// The event type posted by kickEventLoop (registered once).
QEvent::Type kickEventType();
// Posts an event of kickEventType() at the end of the queue, so a waiting event loop wakes.
void kickEventLoop(QCoreApplication& app);

// The login item is an XDG autostart entry: "<id>.desktop" in "autostart" under the user's
// configuration folder, where id is the desktop file name (else the application name).
QString autostartEntryPath(const QGuiApplication& app);
// True when the entry exists and is neither hidden nor switched off.
bool launchAtLogin(const QGuiApplication& app);
// Writes the entry (atomically) for this executable, or removes it; false when that fails.
bool setLaunchAtLogin(const QGuiApplication& app, bool launch);

// The first menu of a window's menu bar, which plays the application menu; nullptr when there
// is no bar, no first item or the first item has no menu.
QMenu* applicationMenu(const QMenuBar* bar);
QMenu* applicationMenu(const QMainWindow* window);

// Logs the caller's stack frame split into fields: "Stack = ", "Framework = ", "Memory address = ",
// "Class caller = ", "Function caller = ", "Line caller = " (the offset into the function).
void logStack();
