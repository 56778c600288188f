/*
 * Settles the Qt platform before the application starts, measures how far a window's reported
 * place is off, and takes over Qt's messages during the start. choose() hands the environment and
 * arguments to preferred() and puts the answer into QT_QPA_PLATFORM, where Qt and the display
 * check read it, so it has to run before both. StartGuard and its handler share one static state,
 * so only one active guard may live at a time.
 */
#include "app/platform.h"

#include "app/commandline.h"

#include <QCoreApplication>
#include <QMessageLogContext>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

QByteArray preferred(const QProcessEnvironment &environment, const QStringList &arguments)
{
    auto isSet = [&](const char *name) {
        return !environment.value(QString::fromLatin1(name)).isEmpty();
    };
    const bool waylandSession =
        isSet("WAYLAND_DISPLAY") ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    // An empty variable counts as unset. WAYLAND_DISPLAY=wayland-0 with DISPLAY=:0 goes on to
    // "xcb"; without DISPLAY the choice stays Qt's.
    if (!waylandSession || !isSet("DISPLAY") || isSet("QT_QPA_PLATFORM"))
        return {};
    // Qt reads "-platform NAME" and, as for all its options, "--platform NAME";
    // the option without a name after it is ignored by Qt and so here too.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return {};
    }
    return QByteArrayLiteral("xcb");
}

void choose(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QByteArray name = preferred(QProcessEnvironment::systemEnvironment(), arguments);
    if (!name.isEmpty())
        qputenv("QT_QPA_PLATFORM", name);
}

bool reportsWindowPlace(QStringView platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

std::optional<QPoint> placementOffset(QPoint asked, QPoint reported, const QMargins &frame)
{
    const QPoint offset = asked - reported;
    // With a frame 30 wide at the left and 50 at the top, asked (100,100) and reported (74,77)
    // give (26,23); reported (0,0) gives none, as 100 exceeds 30.
    if (std::abs(offset.x()) > frame.left() || std::abs(offset.y()) > frame.top())
        return std::nullopt;
    return offset;
}

namespace {

// Owns copies of the texts, because the context's pointers need not outlive the handler call.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct Guarded
{
    std::mutex mutex;
    QtMessageHandler previous = nullptr;
    QString problem;
    int status = 0;
    std::vector<HeldMessage> held;
};

// Qt gives no file, function or category where it has none.
const char *orNull(const QByteArray &text)
{
    // constData() of a null array points to an empty string, so the null has to be restored by
    // hand.
    return text.isNull() ? nullptr : text.constData();
}

Guarded &guarded()
{
    static Guarded state;
    return state;
}

void holdOrEnd(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Guarded &state = guarded();
    // Qt may log from any thread.
    std::lock_guard lock(state.mutex);
    if (type == QtFatalMsg) {
        writeLine(stderr,
                  QCoreApplication::applicationName() + QStringLiteral(": ") + state.problem);
        // Qt's start is cut short: nothing that expects a started
        // application may run now, at exit or otherwise.
        std::_Exit(state.status);
    }
    state.held.push_back(
        {type, context.file, context.line, context.function, context.category, text});
}

} // namespace

StartGuard::StartGuard(const QString &problem, int status) : m_active(!problem.isEmpty())
{
    if (!m_active)
        return;
    Guarded &state = guarded();
    std::lock_guard lock(state.mutex);
    state.problem = problem;
    state.status = status;
    // Installed last and under the lock, so a message from another thread waits until the state is
    // complete.
    state.previous = qInstallMessageHandler(holdOrEnd);
}

StartGuard::~StartGuard()
{
    if (!m_active)
        return;
    Guarded &state = guarded();
    std::vector<HeldMessage> held;
    {
        std::lock_guard lock(state.mutex);
        qInstallMessageHandler(state.previous);
        // Swapped out so that the replay runs without the lock, through the handler just restored
        // and in the order the messages came.
        held.swap(state.held);
    }
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(orNull(message.file), message.line,
                                         orNull(message.function), orNull(message.category));
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace platform
