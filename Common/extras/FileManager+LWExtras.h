// File-system helpers: existence tests, making sure a directory path exists, claiming a free
// file name in a folder, listing subfolders, symbolic-link aliases and the Trash test.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// A leading "~" or "~/" expanded to the home folder, then "." and ".." segments and doubled
// slashes removed (no links followed); empty stays empty. Every path below goes through it.
QString LWStandardizedPath(const QString& path);

bool directoryExistsAtPath(const QString& path);    // symbolic links followed
bool regularFileExistsAtPath(const QString& path);  // exists and is not a directory

// Creates every missing directory of the path, one level at a time, with mode (before umask).
// A directory that another process creates meanwhile counts as success. Logs and returns false
// when a component is not a directory or cannot be created.
bool assertDirectoryAtPath(const QString& path, mode_t mode = 0777);

// A name free in folder, claimed by creating an empty file there exclusively (so no other
// writer can take it between this call and the caller's write): name.ext, name-1.ext, ...,
// name-9999.ext. nullopt for a missing folder, an empty name, a name with "/" or NUL, "." or
// "..", or when the file cannot be created; after 10,000 taken names an alert says so.
// The caller writes over the claimed file (or removes it when it is not needed).
std::optional<QString> uniqueFilenameFromFilename(const QString& filename, const QString& folder);

// Full paths of the folders (or links to folders) directly under path, hidden ones included,
// in directory order; empty when path is not a directory.
QStringList foldersDirectlyUnderPath(const QString& path);

// Aliases here are symbolic links.
bool isAlias(const QString& path);
// The final target of a chain of links (or the path itself when it is no link); nullopt when
// the target does not exist. Resolution never shows any interface, so interact changes nothing.
std::optional<QString> resolveFinderAlias(const QString& path, bool interact = true);
// A link in folder, named like the item, pointing at the item's absolute path.
bool createFinderAliasFromPath(const QString& itemPath, const QString& folderPath);

// Inside a freedesktop.org Trash: the home trash ($XDG_DATA_HOME/Trash) or a volume's
// .Trash-$uid or .Trash/$uid folder. False when the path does not exist.
bool isInTrash(const QString& path);
