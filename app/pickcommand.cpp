#include "app/pickcommand.h"

#include "app/commandline.h"
#include "pick/picker.h"
#include "toolkit/signalwatcher.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <csignal>
#include <memory>
#include <optional>

namespace pickCommand {

QString displayProblem(const QStringList &arguments)
{
    // Only a session that will end up on X11 needs the X display here; any
    // other platform says for itself why it cannot pick.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb")
        return {};
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return {};
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("Picking a colour from the screen needs a display: neither "
                              "DISPLAY nor WAYLAND_DISPLAY is set.");
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return QStringLiteral("Picking a colour from the screen needs a display, and the X "
                              "display %1 cannot be opened.")
            .arg(qEnvironmentVariable("DISPLAY"));
    return {};
}

int run(CodeFormat format)
{
    SignalWatcher signalWatcher({SIGTERM, SIGHUP, SIGINT});
    const std::unique_ptr<ScreenPicker> picker = screenPicker::make();
    std::optional<int> status;
    auto finish = [&status](int result) {
        if (status)
            return;
        status = result;
        QCoreApplication::exit(result);
    };
    QObject::connect(picker.get(), &ScreenPicker::picked, [&](const QColor &colour) {
        writeLine(stdout,
                  colourCode(format, QString::number(colour.red()), QString::number(colour.green()),
                             QString::number(colour.blue())));
        finish(pickStatus::picked);
    });
    QObject::connect(picker.get(), &ScreenPicker::cancelled,
                     [&] { finish(pickStatus::cancelled); });
    QObject::connect(picker.get(), &ScreenPicker::failed, [&](const QString &message) {
        writeLine(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + message);
        finish(pickStatus::couldNotPick);
    });
    QObject::connect(&signalWatcher, &SignalWatcher::received, [&] {
        // The picker lets go of what it holds; the pick counts as cancelled
        // even where the picker had nothing left to cancel.
        picker->cancel();
        finish(pickStatus::cancelled);
    });
    picker->start();
    // The picker may have answered from within start(), before any event loop.
    if (!status)
        QCoreApplication::exec();
    return status.value_or(pickStatus::cancelled);
}

} // namespace pickCommand
