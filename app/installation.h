#pragma once

#include <QString>

#include <functional>

// Where the program finds its own files. A copy that runs from its own folder
// (the unpacked archive, `make run`) finds config.ini and readme.txt through
// the current folder, as it always has. An installed copy starts from the
// desktop's menu in the home folder or anywhere else, under a prefix whose
// program folder nobody may write to: it keeps its state in the user's config
// folder and finds the rest below its prefix.
namespace installation {

// The name of the installed desktop entry, metainfo and icons, and the
// desktop file name the windows announce.
inline const QString applicationId = QStringLiteral(HUEVIX_ID);

struct Places
{
    bool installed = false;
    // The config.ini read at start and written at the end.
    QString stateFile;
    // The shipped default the state file is made from when it is missing;
    // empty for a copy in its own folder, which never makes one.
    QString shippedState;
    // What Help > Readme shows.
    QString readme;
    // The clipboard keeper started at the end.
    QString keeper;
    // What the shortcuts of File > Show Options start.
    QString program;

    bool operator==(const Places &) const = default;
};

// The places for a program file in programFolder. It is installed when that
// folder is the prefix's program folder ("bin") and the shipped config.ini is
// there below the prefix ("../share/huevix/config.ini"); then the state is
// "<configHome>/huevix/config.ini". Otherwise everything is in currentFolder
// but the keeper, which sits beside the program file.
Places places(const QString &programFolder, const QString &currentFolder, const QString &configHome,
              const std::function<bool(const QString &)> &isFile);

// The running program's places: its own folder, the current folder and
// $XDG_CONFIG_HOME (~/.config) as they are at this call.
Places current();

// What the start says when the state file could not be loaded, and what
// Help > Check Config.INI says. A copy in its own folder keeps the old texts,
// which speak of the current folder; an installed one names the file it uses.
QString loadFailedText(const Places &places);
QString checkText(const Places &places, bool found);

} // namespace installation
