#include "app/commandline.h"
#include "app/frmMain.h"
#include "app/installation.h"
#include "app/pickcommand.h"
#include "app/platform.h"
#include "app/sessionend.h"
#include "clipboard/clipboardkeeper.h"
#include "toolkit/windowlifetime.h"

#include <QApplication>

#include <memory>

namespace {

// The application, on a display that can be reached for what needs one (NEED);
// none where there is none, and a line on standard error says why. Qt's own
// connection to the display that fails all the same ends as the check's
// would have: the check's message and STATUS.
std::unique_ptr<QApplication> startOnDisplay(int &argc, char *argv[], const QStringList &arguments,
                                             const QString &need, int status)
{
    const pickCommand::DisplayCheck check(arguments, need);
    if (!check.problem().isEmpty()) {
        QCoreApplication core(argc, argv);
        writeLine(stderr,
                  QCoreApplication::applicationName() + QStringLiteral(": ") + check.problem());
        return nullptr;
    }
    const platform::StartGuard guard(check.lostProblem(), status);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = programArguments(argc, argv);
    const CommandLine commandLine(arguments);
    if (commandLine.request() == CommandLine::Request::Pick) {
        platform::choose(argc, argv);
        const auto app = startOnDisplay(argc, argv, arguments,
                                        QStringLiteral("Picking a colour from the screen"),
                                        pickStatus::couldNotPick);
        if (!app)
            return pickStatus::couldNotPick;
        return pickCommand::run(*commandLine.pickFormat());
    }
    if (commandLine.request() != CommandLine::Request::Run) {
        // No window, so no display is needed to answer.
        QCoreApplication core(argc, argv);
        return commandLine.answer();
    }
    platform::choose(argc, argv);
    const auto app =
        startOnDisplay(argc, argv, arguments, QStringLiteral("The window"), runStatus::noDisplay);
    if (!app)
        return runStatus::noDisplay;
    // Wayland desktops match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(installation::applicationId);
    windowLifetime::takeOver();
    frmMain window;
    if (!window.loaded())
        return 1;
    // Over the colour config.ini gave; the place stays the saved one.
    if (const std::optional<ReadCode> &colour = commandLine.colour())
        window.startWithColour(*colour);
    windowLifetime::keepsProgramRunning(&window);
    SessionEnd sessionEnd(&window);
    window.show();
    int status = QApplication::exec();
    // What a script reads from `colour=$(huevix --print)`. A code that did not
    // reach it is no success, though the colour is saved all the same.
    if (const std::optional<CodeFormat> format = commandLine.printFormat()) {
        const QString code = window.colourCode(*format);
        if (!writeLine(stdout, code)) {
            writeLine(stderr, QCoreApplication::applicationName() +
                                  QStringLiteral(": The colour %1 could not be written to "
                                                 "standard output.")
                                      .arg(code));
            status = 1;
        }
    }
    closeStandardOutput();
    clipboardKeeper::handOver(installation::current().keeper);
    return status;
}
