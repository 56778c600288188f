/*
 * Derives the paths and file texts of the program's menu and desktop entries from QStandardPaths
 * and leaves the entry formats to desktopEntry. Nothing is created or removed here: callers get
 * strings and lists back, and the only look at the disk is the file test in the one-argument
 * installedMenuEntryShown. The paths build on one another, from the applications folder to the
 * submenu folder to the two entries in it. menuMergeText feeds those same paths to desktopFileId,
 * so a changed location reaches the menu text too.
 */
#include "options/shortcuts.h"

#include "app/installation.h"
#include "shell/desktopentry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace shortcuts {
namespace {

// The merge text refers to the directory file by this bare name and menuDirectoryFile ends in it,
// so both must keep using the one constant.
const QString directoryFileName = QStringLiteral("huevix-98.directory");

QString iconPath(int size, const QString &icon)
{
    // One arg() call fills both places of %1: size 32 with the icon huevix-98 ends in
    // /icons/hicolor/32x32/apps/huevix-98.png.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + icon + QStringLiteral(".png");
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
    return desktopEntry::entryPath(startMenuFolder(), programName);
}

QString startMenuReadme()
{
    return desktopEntry::entryPath(startMenuFolder(), readmeName);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString desktopProgram()
{
    return desktopEntry::entryPath(desktopFolder(), programName);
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

bool installedMenuEntryShown(bool installed, const QStringList &applicationsFolders,
                             const std::function<bool(const QString &)> &isFile)
{
    if (!installed)
        return false;
    const QString entry = desktopEntry::fileName(installation::applicationId);
    for (const QString &folder : applicationsFolders) {
        // The first folder holding the entry settles it; an empty folder list gives false.
        if (isFile(QDir(folder).filePath(entry)))
            return true;
    }
    return false;
}

bool installedMenuEntryShown(bool installed)
{
    return installedMenuEntryShown(
        installed, QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation),
        [](const QString &path) { return QFileInfo(path).isFile(); });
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
