#pragma once

#include <QString>

class QWidget;

// The few operating-system services the windows use directly. None of them
// reports a failure: the windows carry on whatever happens.
namespace shell {

// Opens a web or mailto: address with the desktop's default handler. The owner
// is the window whose link or menu item was used.
void openAddress(QWidget *owner, const QString &address);

// Creates a folder; an existing one is fine.
void createFolder(const QString &path);
// Deletes a file; a missing one is fine.
void deleteFile(const QString &path);
// Removes a folder only when it is empty.
void removeFolder(const QString &path);
// True when exactly this path names a normal file.
bool fileExists(const QString &path);

// The process's current folder, read afresh at each call, without a trailing slash.
QString currentFolder();

} // namespace shell
