#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>

// Where the program runs: the Qt platform it asks for, and what that platform
// lets it do with the main window's place.
namespace platform {

// The Qt platform to ask for before the application starts, or an empty array
// to leave the choice to Qt. A Wayland client can neither place its window nor
// read where the compositor put it, so in a Wayland session that also offers
// an X display (XWayland) the program runs on X, as long as the user chose no
// platform (QT_QPA_PLATFORM, or -platform on the command line).
QByteArray preferred(const QProcessEnvironment &environment, const QStringList &arguments);

// Asks for the preferred platform; call before the QApplication exists.
void choose(int argc, char *argv[]);

// Whether the platform of that name places windows where the program says and
// reports where they are. False for Wayland, where the compositor places them.
bool reportsWindowPlace(QStringView platformName);

// Qt opens the display again while the application starts, a moment after
// the program's own check reached it, and ends the program with a fatal
// message and an abort where that connection fails. While a StartGuard lives,
// that failure ends as the check's does: "NAME: PROBLEM" on standard error
// and the exit status. Qt's other messages meanwhile are held back and passed
// on when the guard ends, so that a failed start says only why. An empty
// PROBLEM leaves Qt's own handling as it is.
class StartGuard
{
public:
    StartGuard(const QString &problem, int status);
    ~StartGuard();
    StartGuard(const StartGuard &) = delete;
    StartGuard &operator=(const StartGuard &) = delete;

private:
    bool m_active;
};

} // namespace platform
