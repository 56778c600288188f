#include "clipboard/clipboardkeeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clipboardKeeper {
namespace {

// The keeper answers within milliseconds; this only bounds a keeper that hangs
// (an X server that no longer answers, say), so the program still ends.
constexpr int answerTimeoutMs = 5000;

// The X server tells Qt at once that the keeper took the clipboard; this only
// bounds a server that does not.
constexpr int releaseTimeoutMs = 1000;

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void becomeKeeper(const char *path, char *const arguments[], int socket)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGQUIT}) {
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        sigaction(signal, &standard, nullptr);
    }
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(socket, STDIN_FILENO) < 0 || dup2(socket, STDOUT_FILENO) < 0 ||
        dup2(null, STDERR_FILENO) < 0 || chdir("/") != 0)
        _exit(127);
    close_range(3, ~0U, 0);
    execv(path, arguments);
    _exit(127);
}

bool sendAll(int socket, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        pollfd ready{socket, POLLOUT, 0};
        if (poll(&ready, 1, answerTimeoutMs) <= 0)
            return false;
        const ssize_t n = send(socket, bytes.constData() + sent, bytes.size() - sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            sent += n;
    }
    return shutdown(socket, SHUT_WR) == 0;
}

QByteArray readAnswer(int socket)
{
    QByteArray answer;
    for (;;) {
        pollfd ready{socket, POLLIN, 0};
        if (poll(&ready, 1, answerTimeoutMs) <= 0)
            return answer;
        char buffer[64];
        const ssize_t n = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return answer;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return answer;
        if (n > 0)
            answer.append(buffer, n);
        if (answer.endsWith('\n'))
            return answer.trimmed();
    }
}

} // namespace

QStringList arguments(QStringView platformName, bool ownsClipboard)
{
    if (!ownsClipboard)
        return {};
    if (platformName == QLatin1String("xcb"))
        return {QStringLiteral("--from=x11")};
    if (platformName.startsWith(QLatin1String("wayland")))
        return {QStringLiteral("--from=wayland")};
    return {};
}

Outcome start(const QString &keeperPath, const QStringList &arguments, const QByteArray &utf8Text)
{
    const QByteArray path = QFile::encodeName(keeperPath);
    std::vector<QByteArray> words{path};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return Outcome::Failed;
    const pid_t child = fork();
    if (child == 0)
        becomeKeeper(path.constData(), argv.data(), sockets[1]);
    close(sockets[1]);
    if (child < 0) {
        close(sockets[0]);
        return Outcome::Failed;
    }
    const QByteArray answer = sendAll(sockets[0], utf8Text) ? readAnswer(sockets[0]) : QByteArray();
    close(sockets[0]);
    if (answer == "kept")
        return Outcome::Kept;
    // A keeper that hangs is not left behind.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return Outcome::Failed;
}

void handOver(const QString &keeperPath)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QStringList keeperArguments =
        arguments(QGuiApplication::platformName(), clipboard->ownsClipboard());
    if (!keeperArguments.isEmpty()) {
        const Outcome outcome = start(keeperPath, keeperArguments, clipboard->text().toUtf8());
        // Qt learns from the X server's events that the keeper owns the
        // clipboard now; until it has, it would still hand it over itself.
        // (On Wayland Qt hands nothing over.)
        if (outcome == Outcome::Kept && QGuiApplication::platformName() == QLatin1String("xcb")) {
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                QCoreApplication::processEvents();
                if (!clipboard->ownsClipboard() || waited.elapsed() > releaseTimeoutMs)
                    break;
                QThread::msleep(1);
            }
        }
    }
    // The selection (a field's selected text) is lost at the end anyway: no
    // manager keeps it, but Qt would wait on one for it.
    if (clipboard->supportsSelection() && clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

} // namespace clipboardKeeper
