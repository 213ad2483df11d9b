// Facts about the running application and small services around it: its name and icon,
// the application menu, waking the event loop, the login item and a call-site logger.
#include "Application+LWExtras.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

// Answers questions about the process from Qt's static application state and manages one login
// entry on disk. The login functions share autostartEntryPath, which builds on autostartId, so
// reading, writing and removing address the same file as long as the desktop file name and
// application name stay the same. setLaunchAtLogin writes keys in the form launchAtLogin parses.
// Apart from these, logStack inspects its own call stack and sends the result to qInfo.
QString name(const QGuiApplication&) { return QGuiApplication::applicationDisplayName(); }

QIcon icon(const QGuiApplication&) {
  const QIcon own = QGuiApplication::windowIcon();
  if (!own.isNull()) return own;
  QString entry = QGuiApplication::desktopFileName();
  // The suffix has eight characters, so "viewer.desktop" is looked up in the theme as "viewer".
  if (entry.endsWith(".desktop")) entry.chop(8);
  if (!entry.isEmpty() && QIcon::hasThemeIcon(entry)) return QIcon::fromTheme(entry);
  return QIcon::fromTheme("application-x-executable");
}

bool isFrontProcess(const QGuiApplication&) { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

QEvent::Type kickEventType() {
  // registerEventType() hands out a new number on each call; the static keeps one value, so
  // receivers can compare against it.
  static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
  return type;
}

// The event must be on the heap because postEvent takes ownership and deletes it after delivery.
void kickEventLoop(QCoreApplication& app) { QCoreApplication::postEvent(&app, new QEvent(kickEventType())); }

namespace {

// The result becomes a file name, so each character outside the listed set turns into a hyphen:
// "My App/2" gives "My-App-2". An empty id becomes "application", and ".tool" becomes
// "application.tool", which keeps the entry from being a hidden file.
QString autostartId() {
  QString id = QGuiApplication::desktopFileName();
  if (id.endsWith(".desktop")) id.chop(8);
  if (id.isEmpty()) id = QCoreApplication::applicationName();
  id.replace(QRegularExpression("[^A-Za-z0-9._-]"), "-");
  if (id.isEmpty() || id.startsWith('.')) id.prepend("application");
  return id;
}

// One argument of an Exec line, quoted as the desktop entry format asks.
QString quotedExecArgument(const QString& arg) {
  static const QRegularExpression reserved(R"([\s"'\\><~|&;$*?#()`])");
  QString out = arg;
  // A single percent sign starts a field code in an Exec line, so it is doubled even when no
  // quotes are needed.
  out.replace("%", "%%");
  if (!out.contains(reserved)) return out;
  QString quoted;
  for (QChar c : out) {
    // Inside double quotes these four characters still need a backslash; the other reserved ones
    // are covered by the quotes alone.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return '"' + quoted + '"';
}

// A string value of a desktop entry: backslashes are escapes there too.
QString escapedValue(const QString& value) {
  QString out = value;
  // Backslashes go first; otherwise the ones added for newline, tab and carriage return would be
  // doubled again.
  out.replace("\\", "\\\\");
  out.replace("\n", "\\n");
  out.replace("\t", "\\t");
  out.replace("\r", "\\r");
  return out;
}

}  // namespace

QString autostartEntryPath(const QGuiApplication&) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // An empty path tells setLaunchAtLogin to fail and makes the open in launchAtLogin fail, so
  // neither touches a file.
  if (config.isEmpty()) return {};
  return QDir(config).filePath("autostart/" + autostartId() + ".desktop");
}

bool launchAtLogin(const QGuiApplication& app) {
  QFile file(autostartEntryPath(app));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  bool inEntry = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith('[')) {
      // Keys count just inside this group; a later group, such as one for a desktop action, turns
      // reading off again.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) continue;
    // The split is at the first equals sign, so a value may contain more of them.
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  // Neither key is required: an entry that lacks both counts as switched on.
  return true;
}

bool setLaunchAtLogin(const QGuiApplication& app, bool launch) {
  const QString path = autostartEntryPath(app);
  if (path.isEmpty()) return false;
  // Switching off an entry that does not exist is a success, so the call can be repeated.
  if (!launch) return !QFile::exists(path) || QFile::remove(path);

  const QString program = QCoreApplication::applicationFilePath();
  if (program.isEmpty() || program.contains('\n') || program.contains('\r')) return false;
  const QString title = name(app).isEmpty() ? autostartId() : name(app);
  // The Exec value passes through two layers: "/a$b" is first quoted as "/a\$b", then its
  // backslash is doubled for the file. Both values go into one arg() call, which substitutes in a
  // single pass, so a title containing "%2" is not filled in by mistake.
  const QString text = QString(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=%1\n"
                           "Exec=%2\n"
                           "X-GNOME-Autostart-enabled=true\n")
                           .arg(escapedValue(title), escapedValue(quotedExecArgument(program)));
  // QSaveFile does not create folders, and a fresh account may have no autostart folder yet.
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile out(path);
  const QByteArray bytes = text.toUtf8();
  // The old entry is replaced at commit(); if an earlier step fails, the temporary file is dropped
  // and the old entry stays.
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

QMenu* applicationMenu(const QMenuBar* bar) {
  if (!bar || bar->actions().isEmpty()) return nullptr;
  return QMenu::menuInAction(bar->actions().first());
}

QMenu* applicationMenu(const QMainWindow* window) {
  // menuBar() would create a bar; only look.
  return window ? applicationMenu(qobject_cast<const QMenuBar*>(window->menuWidget())) : nullptr;
}

namespace {

// backtrace_symbols and __cxa_demangle return malloc memory, which must go to free, not delete.
// The strings of backtrace_symbols lie in the same block as its array, so one free releases both.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

// Frame 0 is this function and frame 1 its caller. Inlining would remove frame 0 and shift the
// report to the caller's caller, hence the attribute.
__attribute__((noinline)) void logStack() {
  void* frames[3];
  const int count = backtrace(frames, 3);
  if (count < 2) return;
  const std::unique_ptr<char*, FreeDeleter> symbols(backtrace_symbols(frames, count));
  if (!symbols) return;
  // A glibc line: "module(symbol+offset) [address]"; the symbol may be missing.
  const QString line = QString::fromLocal8Bit(symbols.get()[1]);
  // "./app(_ZN3Foo3barEv+0x1a) [0x4011d6]" splits into module "./app", the mangled symbol, "+0x1a"
  // and "0x4011d6"; the symbol then ends as class "Foo" and function "bar".
  static const QRegularExpression format(R"(^(.*?)\((.*?)(\+0x[0-9a-fA-F]+)?\)\s*\[(0x[0-9a-fA-F]+)\])");
  const QRegularExpressionMatch m = format.match(line);
  // Without a match the whole line stands in as the module and the other fields print as "?".
  QString module = line, symbol, offset, address;
  if (m.hasMatch()) module = m.captured(1), symbol = m.captured(2), offset = m.captured(3), address = m.captured(4);
  QString className, function = symbol;
  if (!symbol.isEmpty()) {
    int status = 0;
    const std::unique_ptr<char, FreeDeleter> demangled(
        abi::__cxa_demangle(symbol.toLatin1().constData(), nullptr, nullptr, &status));
    // A plain C symbol does not demangle and keeps its raw name.
    if (status == 0 && demangled) function = QString::fromLatin1(demangled.get());
    // Parameters are cut off before the scope search, so a "::" in a parameter type is not taken
    // for the class separator. A name that starts with a parenthesis is left whole instead of
    // being emptied.
    const qsizetype paren = function.indexOf('(');
    if (paren > 0) function.truncate(paren);
    const qsizetype scope = function.lastIndexOf("::");
    // The class part must be taken first, because the second assignment overwrites the string it
    // is cut from.
    if (scope >= 0) className = function.left(scope), function = function.mid(scope + 2);
  }
  auto orUnknown = [](const QString& s) { return s.isEmpty() ? QStringLiteral("?") : s; };
  qInfo().noquote() << "Stack = 1";
  qInfo().noquote() << "Framework =" << orUnknown(QFileInfo(module).fileName());
  qInfo().noquote() << "Memory address =" << orUnknown(address);
  qInfo().noquote() << "Class caller =" << orUnknown(className);
  qInfo().noquote() << "Function caller =" << orUnknown(function);
  qInfo().noquote() << "Line caller =" << orUnknown(offset);
}
