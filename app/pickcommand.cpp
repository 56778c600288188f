#include "app/pickcommand.h"

#include "app/commandline.h"
#include "pick/picker.h"
#include "toolkit/signalwatcher.h"

#include <QCoreApplication>
#include <QFile>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

namespace pickCommand {

namespace {

// Why the X display of that name (DISPLAY's where none is named) cannot be
// opened, or an empty text; the connection that opened it is kept in KEPT.
// Without probe, why it could not be, whether or not it can be now.
QString xProblem(QByteArray name, const QString &need, bool probe, xcb_connection_t *&kept)
{
    if (name.isEmpty())
        name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return need +
               QStringLiteral(" needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.");
    if (probe) {
        xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            kept = connection;
            return {};
        }
        xcb_disconnect(connection);
    }
    return need + QStringLiteral(" needs a display, and the X display %1 cannot be opened.")
                      .arg(QString::fromLocal8Bit(name));
}

// Why no Wayland compositor answers, or an empty text: its socket is found as
// Wayland's own clients find it. Without probe, as xProblem.
QString waylandProblem(const QString &need, bool probe)
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return {};
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    const QString path = name.startsWith(u'/')
                             ? name
                             : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + name;
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool reached = false;
    if (probe && (name.startsWith(u'/') || !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) &&
        size_t(encoded.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket >= 0) {
            reached = ::connect(socket, reinterpret_cast<const sockaddr *>(&address),
                                sizeof address) == 0;
            ::close(socket);
        }
    }
    if (reached)
        return {};
    return need + QStringLiteral(" needs a display, and the Wayland display %1 cannot be reached.")
                      .arg(name);
}

QString problemWithDisplays(const QStringList &arguments, const QString &need, bool probe,
                            xcb_connection_t *&kept)
{
    // Qt's xcb platform opens the display -display names before DISPLAY's,
    // and a platform -platform names is the only one Qt tries.
    QByteArray xDisplay;
    QByteArray platforms;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            platforms = arguments.at(i + 1).toLocal8Bit();
        if (argument == QLatin1String("-display") || argument == QLatin1String("--display"))
            xDisplay = arguments.at(i + 1).toLocal8Bit();
    }
    // The platforms Qt tries in turn, as it chooses them: the first that
    // opens its display is taken, and where none does, Qt aborts.
    if (platforms.isEmpty())
        platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        platforms = qgetenv("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    QString problem;
    for (QByteArray platform : platforms.split(';')) {
        // Options follow the platform's name: "wayland:nogl".
        platform.truncate(platform.indexOf(':') < 0 ? platform.size() : platform.indexOf(':'));
        if (platform == "xcb")
            problem = xProblem(xDisplay, need, probe, kept);
        else if (platform.startsWith("wayland"))
            problem = waylandProblem(need, probe);
        else
            // Any other platform says for itself why it cannot pick.
            return {};
        if (problem.isEmpty())
            return {};
    }
    return problem;
}

} // namespace

DisplayCheck::DisplayCheck(const QStringList &arguments, const QString &need)
    : m_problem(problemWithDisplays(arguments, need, true, m_connection))
{
    xcb_connection_t *none = nullptr;
    m_lostProblem = problemWithDisplays(arguments, need, false, none);
}

DisplayCheck::~DisplayCheck()
{
    if (m_connection)
        xcb_disconnect(m_connection);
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
        const QString code = colourCode(format, colour);
        if (writeLine(stdout, code)) {
            finish(pickStatus::picked);
            return;
        }
        // The code did not reach the script: no success.
        writeLine(stderr, QCoreApplication::applicationName() +
                              QStringLiteral(": The colour %1 was picked, but it could not be "
                                             "written to standard output.")
                                  .arg(code));
        finish(pickStatus::couldNotPick);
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
