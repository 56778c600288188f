/*
 * Carries a signal number from the handler to the event loop through one file-wide pipe: onSignal
 * writes a byte, the notifier calls readPipe, and that emits received() once per byte. The pipe
 * must exist before the handlers go in, and they must be gone before it closes, which fixes the
 * order of steps in constructor and destructor.
 */
#include "toolkit/signalwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// -1 marks the absence of a pipe.
int pipeEnds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to test.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds enough to wake the event loop; a lost byte
    // costs nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> signalNumbers, QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(pipeEnds[0] == -1);
    // O_NONBLOCK keeps the handler from stalling on a full pipe and lets the loop in readPipe end
    // once the pipe is drained.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("SignalWatcher: no pipe: the default handling of signals stays");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Slow system calls go on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        struct sigaction previous = {};
        if (::sigaction(number, &action, &previous) == 0)
            m_previous.emplace_back(number, previous);
    }
}

SignalWatcher::~SignalWatcher()
{
    for (const auto &[number, previous] : m_previous)
        ::sigaction(number, &previous, nullptr);
    if (pipeEnds[0] != -1) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
    }
}

void SignalWatcher::readPipe()
{
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(pipeEnds[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}
