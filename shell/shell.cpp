#include "shell/shell.h"

#include "shell/desktopentry.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace shell {
namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeWhole(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(content);
    return file.commit();
}

// GNOME's desktop launches an entry only when it is marked trusted as well as
// executable. The mark lives in the GVfs metadata store, reached only through
// gio; without it the entry asks once before it starts.
void markTrusted(const QString &path)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess process;
    process.setProgram(gio);
    process.setArguments(
        {QStringLiteral("set"), path, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    // Without GVfs gio says the attribute is not supported; that is no news.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

} // namespace

void openAddress(QWidget *, const QString &address)
{
    // Qt needs no owner window: the browser or mail program opens on its own.
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void createShortcut(const QString &folder, const QString &name, const QString &target,
                    ShortcutKind kind, const QString &icon)
{
    if (!desktopEntry::representable(target))
        return;
    const QString text = [&] {
        switch (kind) {
        case ShortcutKind::Program:
            return desktopEntry::programEntry(name, target, icon);
        case ShortcutKind::InstalledProgram:
            return desktopEntry::installedProgramEntry(name, target, icon);
        case ShortcutKind::Document:
            break;
        }
        return desktopEntry::documentEntry(name, target, icon);
    }();
    const QString path = desktopEntry::entryPath(folder, name);
    if (!writeWhole(path, text.toUtf8()))
        return;
    // KDE and GNOME start entries outside the applications folders only when
    // they are executable.
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    if (QFileInfo(folder) ==
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)))
        markTrusted(path);
}

void writeFile(const QString &path, const QByteArray &content)
{
    writeWhole(path, content);
}

void installCopy(const QString &resource, const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    const QByteArray content = readWhole(resource);
    if (!content.isEmpty())
        writeWhole(path, content);
}

void removeCopy(const QString &resource, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    const QByteArray content = readWhole(resource);
    if (!content.isEmpty() && readWhole(path) == content)
        QFile::remove(path);
}

void createFolder(const QString &path)
{
    // A fresh home folder need not have ~/.local/share/applications yet.
    QDir().mkpath(path);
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

QString inCurrentFolder(const QString &fileName)
{
    return QDir(currentFolder()).filePath(fileName);
}

} // namespace shell
