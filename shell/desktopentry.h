#pragma once

#include <QString>
#include <QStringList>

// The text of freedesktop desktop entries and menu files, the stand-ins for the
// Windows shortcut files. Nothing here touches the file system.
namespace desktopEntry {

// False when the text holds a character that no desktop entry value can carry:
// control characters other than tab, newline and carriage return, and the
// replacement character that marks a file name that was not valid UTF-8.
bool representable(const QString &text);

// A value of type string: backslash, newline, tab and carriage return escaped.
QString escapeString(const QString &value);

// One Exec argument, double-quoted with '"', '`', '$' and '\' escaped inside and
// '%' doubled so that no launcher takes it for a field code. The string-level
// escaping of escapeString still has to follow.
QString quoteArgument(const QString &argument);

// The value of an Exec key that runs exactly these arguments.
QString execValue(const QStringList &arguments);

// The folder part of an absolute path, without a trailing slash ("/" for the root).
QString folderOf(const QString &path);

// The file name of the entry with this display name.
QString fileName(const QString &name);
// The entry file with that display name in a folder.
QString entryPath(const QString &folder, const QString &name);

// An entry that starts the program file in its own folder.
QString programEntry(const QString &name, const QString &program, const QString &icon);

// An entry that starts an installed program, which finds its files wherever
// it starts: the desktop's launcher chooses the folder (the home folder).
QString installedProgramEntry(const QString &name, const QString &program, const QString &icon);

// An entry that opens a document with the desktop's default handler for it.
QString documentEntry(const QString &name, const QString &document, const QString &icon);

// The directory entry that names and draws a submenu.
QString directoryEntry(const QString &name, const QString &icon);

// A merge file for applications-merged that shows the listed desktop-file IDs
// as one submenu of the applications menu.
QString menuMergeFile(const QString &menuName, const QString &directoryFile,
                      const QStringList &desktopFileIds);

// The desktop-file ID of an entry below an applications folder: its relative
// path with '/' turned into '-'.
QString desktopFileId(const QString &applicationsFolder, const QString &entryPath);

} // namespace desktopEntry
