#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where the options window puts the program's shortcuts on a freedesktop
// desktop, and what the submenu files say. The check at load, the creation and
// the removal all name their files through here, so they always agree.
namespace shortcuts {

// The display name of the program entries, the submenu and its folder.
inline const QString programName = QStringLiteral("Huevix 98");
// The display name of the readme entry; its file carries the same name.
inline const QString readmeName = QStringLiteral("Readme");

// The icon-theme names of the installed icons.
inline const QString programIcon = QStringLiteral("huevix-98");
inline const QString readmeIcon = QStringLiteral("huevix-98-readme");
inline const QString menuIcon = QStringLiteral("huevix-98-menu");

// The user's applications folder ($XDG_DATA_HOME/applications).
QString applicationsFolder();
// The folder of the "Huevix 98" submenu inside it, and the two entries there.
QString startMenuFolder();
QString startMenuProgram();
QString startMenuReadme();

// The user's desktop folder as xdg-user-dirs names it, and the entry there.
QString desktopFolder();
QString desktopProgram();

// The files that turn the folder into a submenu of menus that follow the XDG
// menu rules.
QString menuMergeFile();
QString menuDirectoryFile();
QString menuMergeText();
QString menuDirectoryText();

// Whether an installed program's own desktop entry shows in the menu: one of
// the applications folders (the user's first, then $XDG_DATA_DIRS') holds it.
// A copy in its own folder has none.
bool installedMenuEntryShown(bool installed, const QStringList &applicationsFolders,
                             const std::function<bool(const QString &)> &isFile);
// The same in the user's applications folders.
bool installedMenuEntryShown(bool installed);
// Why the start-menu box cannot be changed then.
inline const QString installedMenuNote =
    QStringLiteral("The installed Huevix 98 is in the menu through its own entry.");

// An icon file the entries draw, copied out of the program's resources.
struct IconFile
{
    QString resource;
    QString path;
};
QList<IconFile> programIcons();
QList<IconFile> startMenuIcons();

} // namespace shortcuts
