#pragma once

#include <QString>

class QByteArray;
class QWidget;

// The few operating-system services the windows use directly. None of them
// reports a failure: the windows carry on whatever happens.
namespace shell {

// Opens a web or mailto: address with the desktop's default handler. The owner
// is the window whose link or menu item was used.
void openAddress(QWidget *owner, const QString &address);

// What a shortcut does with its target.
enum class ShortcutKind {
    Program,          // starts the program file, in the folder that holds it
    InstalledProgram, // starts an installed program file, which needs no folder
    Document,         // opens the file with the desktop's default handler for it
};

// Writes the desktop entry "<name>.desktop" into folder, making the folder when
// it is missing and replacing an entry of that name. The icon is an icon-theme
// name. A target that no desktop entry can carry (control characters, a name
// that is not valid UTF-8) leaves nothing written.
void createShortcut(const QString &folder, const QString &name, const QString &target,
                    ShortcutKind kind, const QString &icon);

// Writes a file whole, making its folder when missing.
void writeFile(const QString &path, const QByteArray &content);
// Copies a resource file to path unless a file is there already.
void installCopy(const QString &resource, const QString &path);
// Deletes path only when it holds exactly the resource's bytes, so that a file
// someone else put there survives.
void removeCopy(const QString &resource, const QString &path);

// Creates a folder and any missing folders above it; an existing one is fine.
void createFolder(const QString &path);
// Deletes a file; a missing one is fine.
void deleteFile(const QString &path);
// Removes a folder only when it is empty.
void removeFolder(const QString &path);
// True when exactly this path names a normal file.
bool fileExists(const QString &path);

// The process's current folder, read afresh at each call, without a trailing slash.
QString currentFolder();
// A file of that name in the current folder ("/config.ini" in the root folder).
QString inCurrentFolder(const QString &fileName);

} // namespace shell
