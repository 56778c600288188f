#pragma once

#include <QByteArray>
#include <QMargins>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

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

// How far the window manager's report of the window's place is off from the
// place it put the window at when asked for `asked`: `asked` less `reported`,
// the place read back once the window is shown, with `frame` the frame's
// width on each side as reported. Weston's X window manager, since it reports
// frames at all (weston 10's did not), counts its invisible shadow into the
// frame but places the frame it draws at the place asked for, so every place
// read back is the shadow's width up and left of the place that opens the
// window there again. An offset beyond the frame's width is the window
// manager's own choice of place (or one on its way there), not a reading of
// the place asked for: none then.
std::optional<QPoint> placementOffset(QPoint asked, QPoint reported, const QMargins &frame);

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
