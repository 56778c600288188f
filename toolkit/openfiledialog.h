#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The modal open-file dialog, the old common dialog control's Open. Tests
// answer it through a replacement handler instead of a person.
namespace openFileDialog {

struct Request
{
    // The dialog's object name, the control's name in the window's layout.
    QString name;
    // Filters as "Name (patterns)". Only the names are shown, so a name may
    // keep the old platform's wording, "All Files (*.*)", while its pattern is
    // the one Linux needs: "All Files (*.*) (*)".
    QStringList nameFilters;
    // The preselected filter, spelled exactly as in nameFilters.
    QString selectedNameFilter;
    // The file the dialog opens on (its folder, with its name filled in), or a folder.
    QString startPath;
};

// Shows the dialog and returns the chosen file's path, or an empty string when
// it was cancelled. The process's current folder is the same afterwards.
QString getOpenFileName(QWidget *owner, const Request &request);

using Handler = std::function<QString(QWidget *owner, const Request &request)>;

// Replaces the dialog; an empty handler restores it. Returns the previous one.
Handler setHandler(Handler handler);

} // namespace openFileDialog
