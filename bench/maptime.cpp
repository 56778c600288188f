// Runs a program and prints the milliseconds from starting it to the X server
// mapping its first top-level window, then ends the program.
//
// The map is seen as a MapNotify event on the root window, selected before the
// program starts, so the time is taken when the server reports the map and not
// at the next turn of some polling loop. Without a window manager nothing is
// reparented and the program's own map request is the map.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double timeoutSeconds = 60;

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Qt sets _NET_WM_PID before it maps a window; it tells the measured program's
// windows from any other client's.
long windowPid(Display *display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = *reinterpret_cast<long *>(data);
        XFree(data);
    }
    return pid;
}

// A program that ends within milliseconds on SIGTERM when all is well.
constexpr double stopSeconds = 5;

// Ends the program; one that outlives SIGTERM by stopSeconds is killed, and
// the answer is false.
bool stop(pid_t child)
{
    kill(child, SIGTERM);
    const double asked = now();
    while (now() - asked < stopSeconds) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return true;
        poll(nullptr, 0, 20);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "maptime: cannot open the X display\n");
        return 1;
    }
    const int connection = ConnectionNumber(display);
    fcntl(connection, F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("maptime: fork");
        return 1;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("maptime: exec");
        _exit(127);
    }

    while (now() - start < timeoutSeconds) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.override_redirect)
                continue;
            const double mapped = now();
            if (windowPid(display, event.xmap.window) != child)
                continue;
            std::printf("%.3f\n", (mapped - start) * 1000);
            XCloseDisplay(display);
            if (!stop(child)) {
                std::fprintf(stderr, "maptime: %s did not end within %.0fs of SIGTERM; killed\n",
                             argv[1], stopSeconds);
                return 1;
            }
            return 0;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "maptime: %s ended before mapping a window\n", argv[1]);
            return 1;
        }
        // Short timeouts only to notice a program that ends early; a map wakes
        // the poll at once.
        pollfd wait{connection, POLLIN, 0};
        poll(&wait, 1, 20);
    }
    std::fprintf(stderr, "maptime: %s mapped no window within %.0fs\n", argv[1], timeoutSeconds);
    stop(child);
    return 1;
}
