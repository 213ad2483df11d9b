// File-system helpers over POSIX calls where atomicity matters (exclusive create, mkdir with
// EEXIST) and QFileInfo elsewhere.
#include "FileManager+LWExtras.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned long kMaxAttempts = 10000;

// Links are followed, so a link to a directory passes. Any stat failure, including a lack of
// permission, reads as false.
bool isDirectory(const QByteArray& path) {
  struct stat st;
  return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A message box needs a QApplication and its GUI thread. On a worker thread or in a console
// program the same text goes to the log instead. On the GUI thread the caller waits in exec()
// until the box is dismissed.
void tooManyAttempts(const QString& lastCandidate) {
  QString app = QGuiApplication::applicationDisplayName();
  if (app.isEmpty()) app = QCoreApplication::applicationName();
  const QString title = QStringLiteral("%1 made too many attempts to generate a unique file name.").arg(app);
  const QString message =
      QStringLiteral(
          "Something must be wrong and we don't want to keep trying. For some reason, after %1 attempts, we still "
          "can't generate a unique filename. Our last attempted file name was...\n\n%2")
          .arg(kMaxAttempts)
          .arg(lastCandidate);
  auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (gui && QThread::currentThread() == gui->thread()) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok);
    box.setText(title);
    box.setInformativeText(message);
    box.exec();
  } else {
    qWarning().noquote() << title << message;
  }
}

}  // namespace

QString LWStandardizedPath(const QString& path) {
  QString p = path;
  // mid(1) keeps the slash, so with the home folder "/home/u" the path "~/a" becomes "/home/u/a".
  // A form such as "~name" stays as it is.
  if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/"))) p = QDir::homePath() + p.mid(1);
  return p.isEmpty() ? p : QDir::cleanPath(p);
}

bool directoryExistsAtPath(const QString& path) {
  const QString p = LWStandardizedPath(path);
  return !p.isEmpty() && QFileInfo(p).isDir();
}

bool regularFileExistsAtPath(const QString& path) {
  const QString p = LWStandardizedPath(path);
  if (p.isEmpty()) return false;
  const QFileInfo info(p);
  // Sockets, pipes and devices pass too, since only directories are ruled out. exists() follows
  // links, so a dangling link gives false.
  return info.exists() && !info.isDir();
}

bool assertDirectoryAtPath(const QString& path, mode_t mode) {
  const QString p = LWStandardizedPath(path);
  if (p.isEmpty() || directoryExistsAtPath(p)) return true;
  const QStringList components = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  // For "/a/b/c" partial grows through "/a", "/a/b" and "/a/b/c". A relative path starts empty, so
  // its levels are made under the current directory.
  QString partial = p.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  for (const QString& component : components) {
    if (!partial.isEmpty() && !partial.endsWith(QLatin1Char('/'))) partial += QLatin1Char('/');
    partial += component;
    const QByteArray native = QFile::encodeName(partial);
    if (isDirectory(native)) continue;
    if (::mkdir(native.constData(), mode) == 0) continue;
    // errno is saved at once because the stat call inside isDirectory may overwrite it.
    const int error = errno;
    if (isDirectory(native)) continue;  // made by someone else meanwhile
    // isDirectory has just said no, so EEXIST means that something other than a directory holds
    // the name.
    if (error == EEXIST) {
      qWarning().noquote() << QStringLiteral("Unable to assert path \"%1\" because \"%2\" is not a directory").arg(path, partial);
    } else {
      qWarning().noquote() << QStringLiteral("Unable to assert path \"%1\" because directory at path: \"%2\" cannot be created")
                                  .arg(path, partial);
    }
    return false;
  }
  return true;
}

std::optional<QString> uniqueFilenameFromFilename(const QString& filename, const QString& folder) {
  if (filename.isEmpty() || !directoryExistsAtPath(folder)) return std::nullopt;
  // A slash would let the name reach outside the folder. A NUL would end the C string given to
  // open early, so the claimed file would not match the returned name.
  if (filename.contains(QLatin1Char('/')) || filename.contains(QChar(0)) || filename == QLatin1String(".") ||
      filename == QLatin1String(".."))
    return std::nullopt;
  // The extension keeps its dot: "a.tar.gz" splits into "a.tar" and ".gz", while ".profile" is all
  // base.
  const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
  const bool hasExtension = dot > 0;  // a leading dot starts a hidden name, not an extension
  const QString base = hasExtension ? filename.left(dot) : filename;
  const QString extension = hasExtension ? filename.mid(dot) : QString();
  const QString directory = LWStandardizedPath(folder);
  QString candidate;
  for (unsigned long i = 0; i < kMaxAttempts; ++i) {
    candidate = i == 0 ? filename : QStringLiteral("%1-%2%3").arg(base).arg(i).arg(extension);
    const QByteArray native = QFile::encodeName(directory + QLatin1Char('/') + candidate);
    // O_CREAT with O_EXCL makes the test and the creation one step; a separate existence check
    // would leave a gap for another process. O_CLOEXEC keeps the descriptor out of programs
    // started meanwhile by other threads.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    const int error = errno;
    // Only a taken name is worth another number. Errors such as a read-only folder or a full disk
    // would just repeat, so they end the search.
    if (error != EEXIST) {
      qWarning().noquote() << QStringLiteral("Cannot create \"%1\" in \"%2\": %3")
                                  .arg(candidate, directory, QString::fromLocal8Bit(strerror(error)));
      return std::nullopt;
    }
  }
  tooManyAttempts(candidate);
  return std::nullopt;
}

QStringList foldersDirectlyUnderPath(const QString& path) {
  QStringList folders;
  if (!directoryExistsAtPath(path)) return folders;
  const QDir dir(LWStandardizedPath(path));
  const auto entries = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& info : entries) folders << info.absoluteFilePath();
  return folders;
}

bool isAlias(const QString& path) {
  const QString p = LWStandardizedPath(path);
  // This looks at the link itself, so a dangling link still counts as an alias although
  // resolveFinderAlias gives nullopt for it.
  return !p.isEmpty() && QFileInfo(p).isSymLink();
}

std::optional<QString> resolveFinderAlias(const QString& path, bool) {
  const QString p = LWStandardizedPath(path);
  if (p.isEmpty()) return std::nullopt;
  const QString target = QFileInfo(p).canonicalFilePath();
  if (target.isEmpty()) return std::nullopt;
  return target;
}

bool createFinderAliasFromPath(const QString& itemPath, const QString& folderPath) {
  const QString item = LWStandardizedPath(itemPath);
  if (item.isEmpty() || !QFileInfo::exists(item) || !directoryExistsAtPath(folderPath)) return false;
  const QFileInfo info(item);
  const QString link = LWStandardizedPath(folderPath) + QLatin1Char('/') + info.fileName();
  // An existing entry of that name is not replaced: link() fails and the result is false.
  return QFile::link(info.absoluteFilePath(), link);
}

bool isInTrash(const QString& path) {
  const QString p = LWStandardizedPath(path);
  if (p.isEmpty()) return false;
  const QString canonical = QFileInfo(p).canonicalFilePath();
  if (canonical.isEmpty()) return false;
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  // The XDG rules have a relative XDG_DATA_HOME ignored, so it is treated like an unset one.
  if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  QString homeTrash = QFileInfo(dataHome + QStringLiteral("/Trash")).canonicalFilePath();
  // Both sides are canonical, so a Trash reached through a link still matches. The added slash
  // keeps a sibling such as "Trash2" from matching, and the Trash folder itself does not count as
  // inside.
  if (!homeTrash.isEmpty() && canonical.startsWith(homeTrash + QLatin1Char('/'))) return true;
  const QString uid = QString::number(::getuid());
  // The walk starts at the parent and climbs to the root. For user 1000,
  // "/mnt/d/.Trash-1000/files/a.txt" tests "files", then matches at ".Trash-1000".
  QDir dir(QFileInfo(canonical).absolutePath());
  do {
    const QString name = dir.dirName();
    if (name == QStringLiteral(".Trash-") + uid) return true;
    if (name == uid && QFileInfo(dir.absolutePath()).dir().dirName() == QLatin1String(".Trash")) return true;
  } while (!dir.isRoot() && dir.cdUp());
  return false;
}
