// Asks an X window to close the way a window manager's close box does: a
// WM_DELETE_WINDOW client message sent to the client's own window with no
// event mask, so that only the client that made the window gets it, and with
// the time of the request in it, as the ICCCM asks of a window manager. There
// is no window manager under most of the tests' X servers, and xdotool's
// windowclose destroys the window instead of asking.
//
//   closewindow WINDOW-ID PID
//
// The X server hands the same window ids to each program that comes after
// the last one ended, so an id alone does not tell whose window it is: the
// window must be shown, take WM_DELETE_WINDOW and belong to process PID
// (its _NET_WM_PID), or nothing is sent. Once sent, the window must go
// (unmapped or destroyed) within the deadline. Status 1 says which did not
// hold, 2 a wrong command line.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/select.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// A program that takes the request closes its window within milliseconds;
// this is long enough for one on a loaded machine.
constexpr auto deadline = std::chrono::seconds(10);

// The window may go at any moment, its client ending; a request about it then
// fails, which is no reason to end here.
int windowErrors = 0;
int countError(Display *, XErrorEvent *)
{
    ++windowErrors;
    return 0;
}

bool takesDeleteWindow(Display *display, Window window, Atom deleteWindow)
{
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == deleteWindow;
    XFree(protocols);
    return found;
}

// The process the window's client says it is; 0 when it says none.
unsigned long processOf(Display *display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char *data = nullptr;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long *>(data);
    if (data)
        XFree(data);
    return pid;
}

// The server's time now, as a window manager has it from the click on its
// close box: the time of a change to a property of a window of our own.
Time serverTime(Display *display)
{
    const Window own =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, own, PropertyChangeMask);
    const Atom stamp = XInternAtom(display, "HUEVIX_E2E_TIME", False);
    XChangeProperty(display, own, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, own, PropertyChangeMask, &event);
    XDestroyWindow(display, own);
    return event.xproperty.time;
}

// Waits for window to be unmapped or destroyed after the request numbered
// sent; its StructureNotify events were asked for before that.
bool windowGoes(Display *display, Window window, unsigned long sent)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // An event tells the number of the last request the server had
            // handled when it came about.
            if (event.xany.serial < sent)
                continue;
            if ((event.type == UnmapNotify && event.xunmap.window == window) ||
                (event.type == DestroyNotify && event.xdestroywindow.window == window))
                return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now);
        timeval timeout{static_cast<time_t>(left.count() / 1000000),
                        static_cast<suseconds_t>(left.count() % 1000000)};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        if (select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &timeout) < 0 &&
            errno != EINTR)
            return false;
    }
}

bool parse(const char *text, unsigned long *value)
{
    char *end = nullptr;
    errno = 0;
    *value = std::strtoul(text, &end, 0);
    return end != text && *end == '\0' && errno == 0 && *value != 0;
}

} // namespace

int main(int argc, char *argv[])
{
    unsigned long id = 0;
    unsigned long pid = 0;
    if (argc != 3 || !parse(argv[1], &id) || !parse(argv[2], &pid)) {
        std::fprintf(stderr, "usage: %s WINDOW-ID PID\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 1;
    }
    XSetErrorHandler(countError);
    const Window window = id;
    // Asked before anything is checked, so that no change after the checks
    // goes unseen.
    XSelectInput(display, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    const char *problem = nullptr;
    unsigned long owner = 0;
    if (!XGetWindowAttributes(display, window, &attributes) || windowErrors)
        problem = "does not exist";
    else if (attributes.map_state != IsViewable)
        problem = "is not shown";
    else if ((owner = processOf(display, window)) != pid)
        problem = "is not the window of that process";
    else if (!takesDeleteWindow(display, window, XInternAtom(display, "WM_DELETE_WINDOW", False)))
        problem = "does not take WM_DELETE_WINDOW";
    if (problem) {
        std::fprintf(stderr, "%s: window %s of process %lu %s", argv[0], argv[1], pid, problem);
        if (owner)
            std::fprintf(stderr, " (it is process %lu's)", owner);
        std::fputc('\n', stderr);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = static_cast<long>(serverTime(display));
    const unsigned long sent = NextRequest(display);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const bool gone = windowGoes(display, window, sent);
    XCloseDisplay(display);
    if (!gone) {
        std::fprintf(stderr,
                     "%s: window %s of process %lu is still shown %llds after WM_DELETE_WINDOW\n",
                     argv[0], argv[1], pid, static_cast<long long>(deadline.count()));
        return 1;
    }
    return 0;
}
