#include "shell/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace shell {

void openAddress(QWidget *, const QString &address)
{
    // Qt needs no owner window: the browser or mail program opens on its own.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void createFolder(const QString &path)
{
    QDir().mkdir(path);
}

void deleteFile(const QString &path)
{
    QFile::remove(path);
}

void removeFolder(const QString &path)
{
    QDir().rmdir(path);
}

bool fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

QString currentFolder()
{
    return QDir::currentPath();
}

} // namespace shell
