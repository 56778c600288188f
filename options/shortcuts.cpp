#include "options/shortcuts.h"

#include "shell/desktopentry.h"

#include <QStandardPaths>

namespace shortcuts {
namespace {

const QString directoryFileName = QStringLiteral("huevix-98.directory");

QString iconPath(int size, const QString &icon)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + icon + QStringLiteral(".png");
}

// The root folder is the one current folder that ends in a slash.
QString inFolder(const QString &folder, const QString &file)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + file : folder + QLatin1Char('/') + file;
}

} // namespace

QString applicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString startMenuFolder()
{
    return applicationsFolder() + QLatin1Char('/') + programName;
}

QString startMenuProgram()
{
    return entryFile(startMenuFolder(), programName);
}

QString startMenuReadme()
{
    return entryFile(startMenuFolder(), readmeName);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString desktopProgram()
{
    return entryFile(desktopFolder(), programName);
}

QString menuMergeFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/menus/applications-merged/huevix-98.menu");
}

QString menuDirectoryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/desktop-directories/") + directoryFileName;
}

QString menuMergeText()
{
    const QString applications = applicationsFolder();
    return desktopEntry::menuMergeFile(
        programName, directoryFileName,
        {desktopEntry::desktopFileId(applications, startMenuProgram()),
         desktopEntry::desktopFileId(applications, startMenuReadme())});
}

QString menuDirectoryText()
{
    return desktopEntry::directoryEntry(programName, menuIcon);
}

QString entryFile(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + desktopEntry::fileName(name);
}

QString programTarget(const QString &currentFolder)
{
    return inFolder(currentFolder, QStringLiteral("huevix"));
}

QString readmeTarget(const QString &currentFolder)
{
    return inFolder(currentFolder, QStringLiteral("readme.txt"));
}

QList<IconFile> programIcons()
{
    return {{QStringLiteral(":/icons/huevix.png"), iconPath(32, programIcon)},
            {QStringLiteral(":/icons/huevix-64.png"), iconPath(64, programIcon)}};
}

QList<IconFile> startMenuIcons()
{
    return {{QStringLiteral(":/icons/readme.png"), iconPath(32, readmeIcon)},
            {QStringLiteral(":/icons/startmenu.png"), iconPath(32, menuIcon)}};
}

} // namespace shortcuts
