// huevix-clipboard: keeps a text on the clipboard after Huevix 98 has ended.
//
//   huevix-clipboard --from=x11|--from=wayland
//
// X11 keeps the clipboard in the program that copied: when it ends, the text is
// gone, and a Wayland program's selection goes with it too. Huevix 98 starts
// this program as it ends still owning the clipboard, names where it ran, and
// writes the text to its standard input.
//
// For a program on X (XWayland included) it takes the X clipboard (CLIPBOARD)
// at once and answers "kept" on its standard output: Huevix 98 then owns
// nothing that Qt would hand to a clipboard manager, or wait on, as it ends.
// Where a manager runs, it asks it to save the text; a manager that really
// does fetches the text, and this program ends; one that only says it saved
// (wlroots' XWayland owns CLIPBOARD_MANAGER and keeps nothing) leaves the text
// here. It ends as well when any other program copies or the X server goes
// away.
//
// In a Wayland session it puts the text on the Wayland selection too, where
// the compositor offers a data-control protocol, wlroots' or its standard
// successor (wlroots compositors such as sway, and KDE), through wl-copy of
// wl-clipboard, which holds it until another program copies: there Wayland
// programs read an X program's clipboard only while an X window has the
// focus, and X programs read the Wayland selection only then too, so the X
// side is served from here as well. Without data-control wl-copy would need
// a surface of its own and nothing is done: weston keeps a selection itself.
//
// The two halves hand the same text over, and what the user copied last is
// what every program pastes: wl-copy ends when another program takes the
// Wayland selection, and the keeper then lets the X clipboard go too; the
// keeper losing the X clipboard ends wl-copy, so that Wayland programs read
// the new text or none, never the one before it. KWin, while an X window is
// active, mirrors either side onto the other: its mirror of our own Wayland
// copy taking the X clipboard is no loss (the keeper takes it back once the
// mirror lets it go, or refuses X programs), nor is its mirror of our X copy
// taking the Wayland selection from wl-copy (a new wl-copy takes it back).
//
// Huevix 98 starts it detached: in a session of its own, in the root folder,
// with none of the program's descriptors. It opens no window that is ever
// shown, reads and writes no file, and being plain Xlib it cannot show
// anything by accident. A newer keeper taking the clipboard ends an older
// one, so there is never more than one.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Texts larger than this are not kept; no copy the program makes comes near it.
constexpr std::size_t textLimit = 4 * 1024 * 1024;

int ignoreErrors(Display *, XErrorEvent *)
{
    // A requestor may vanish before its answer arrives; that is its business.
    return 0;
}

int serverGone(Display *)
{
    _exit(0);
}

bool readAll(int fd, std::string &text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > textLimit)
            return false;
    }
}

void answer(const char *word)
{
    std::string line = std::string(word) + "\n";
    const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
    static_cast<void>(written);
}

// Points a standard descriptor at /dev/null, so that nothing the program was
// started from (a pipe a script reads to its end, say) stays open.
void toNull(int fd)
{
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
    }
}

// The STRING target is Latin-1; false when the text has other characters, or
// is no valid UTF-8 (a lead byte without its continuation byte).
bool toLatin1(const std::string &utf8, std::string &latin1)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            latin1 += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

struct Atoms
{
    Atom clipboard, manager, saveTargets, targets, multiple, atomPair, utf8, text, plain, plainUtf8,
        timestamp, stamp, save, fetch;
};

Atoms internAtoms(Display *display)
{
    auto atom = [display](const char *name) { return XInternAtom(display, name, False); };
    return {atom("CLIPBOARD"),
            atom("CLIPBOARD_MANAGER"),
            atom("SAVE_TARGETS"),
            atom("TARGETS"),
            atom("MULTIPLE"),
            atom("ATOM_PAIR"),
            atom("UTF8_STRING"),
            atom("TEXT"),
            atom("text/plain"),
            atom("text/plain;charset=utf-8"),
            atom("TIMESTAMP"),
            atom("HUEVIX_CLIPBOARD_TIME"),
            atom("HUEVIX_CLIPBOARD_SAVE"),
            atom("HUEVIX_CLIPBOARD_FETCH")};
}

// ICCCM wants the time of taking a selection to be a real server time; a zero
// length change of one of our own properties yields one.
Time serverTime(Display *display, Window window, Atom property)
{
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    for (;;) {
        XWindowEvent(display, window, PropertyChangeMask, &event);
        if (event.xproperty.atom == property)
            return event.xproperty.time;
    }
}

struct Text
{
    std::string utf8;
    std::string latin1;
    bool hasLatin1 = false;
};

// Stores the text in the form asked for in that property of the requestor's
// window; the property written, or None for a form we do not offer.
Atom store(Display *display, const Atoms &atoms, Window requestor, Atom target, Atom property,
           const Text &text, Time owned)
{
    auto put = [&](Atom type, int format, const void *data, std::size_t count) {
        XChangeProperty(display, requestor, property, type, format, PropModeReplace,
                        static_cast<const unsigned char *>(data), static_cast<int>(count));
        return property;
    };
    if (target == atoms.targets) {
        std::vector<Atom> offered{atoms.targets, atoms.multiple,  atoms.timestamp,
                                  atoms.utf8,    atoms.plainUtf8, atoms.text};
        if (text.hasLatin1) {
            offered.push_back(XA_STRING);
            offered.push_back(atoms.plain);
        }
        return put(XA_ATOM, 32, offered.data(), offered.size());
    }
    if (target == atoms.timestamp) {
        const long time = static_cast<long>(owned);
        return put(XA_INTEGER, 32, &time, 1);
    }
    if (target == atoms.utf8 || target == atoms.plainUtf8)
        return put(target, 8, text.utf8.data(), text.utf8.size());
    if (target == atoms.text && !text.hasLatin1)
        return put(atoms.utf8, 8, text.utf8.data(), text.utf8.size());
    if (target == atoms.text)
        return put(XA_STRING, 8, text.latin1.data(), text.latin1.size());
    if ((target == XA_STRING || target == atoms.plain) && text.hasLatin1)
        return put(target, 8, text.latin1.data(), text.latin1.size());
    return None;
}

// MULTIPLE asks for several forms at once (clipboard managers save them so): the
// requestor's property lists pairs of a target and a property. Each pair is
// served; one whose form we do not offer gets None as its property.
Atom storeMultiple(Display *display, const Atoms &atoms, const XSelectionRequestEvent &request,
                   const Text &text, Time owned)
{
    if (request.property == None)
        return None;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, request.requestor, request.property, 0, 0x1FFFFFFF, False,
                           atoms.atomPair, &type, &format, &count, &remaining, &data) != Success)
        return None;
    std::vector<Atom> pairs;
    if (data && type == atoms.atomPair && format == 32) {
        const auto *atomData = reinterpret_cast<const Atom *>(data);
        pairs.assign(atomData, atomData + count - count % 2);
    }
    if (data)
        XFree(data);
    if (pairs.empty())
        return None;
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        const bool nested = pairs[i] == atoms.multiple;
        if (nested || pairs[i + 1] == None ||
            store(display, atoms, request.requestor, pairs[i], pairs[i + 1], text, owned) == None)
            pairs[i + 1] = None;
    }
    XChangeProperty(display, request.requestor, request.property, atoms.atomPair, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(pairs.data()),
                    static_cast<int>(pairs.size()));
    return request.property;
}

Atom answerRequest(Display *display, const Atoms &atoms, const XSelectionRequestEvent &request,
                   const Text &text, Time owned)
{
    if (request.selection != atoms.clipboard)
        return None;
    if (request.target == atoms.multiple)
        return storeMultiple(display, atoms, request, text, owned);
    // Clients before ICCCM name no property: the target is used instead.
    const Atom property = request.property != None ? request.property : request.target;
    return store(display, atoms, request.requestor, request.target, property, text, owned);
}

// Whether the clipboard manager (the owner of CLIPBOARD_MANAGER as the keeper
// took the clipboard) has fetched the text from us. The manager is known by its
// window only while that window lives: the X server gives a window's id to
// the next program that connects once its program has ended, and a requestor
// of that id is somebody else (xclip pasting, say), not the manager.
struct ManagerFetch
{
    Window manager = None;
    bool fetched = false;
} managerFetch;

bool isTextForm(const Atoms &atoms, Atom target)
{
    return target == atoms.utf8 || target == atoms.plainUtf8 || target == atoms.text ||
           target == XA_STRING || target == atoms.plain || target == atoms.multiple;
}

// Watches the manager's window, so that its end is known: the DestroyNotify
// arrives before any request from a window given its id again. One that has
// gone already (no longer owning CLIPBOARD_MANAGER after the watch was set) is
// no manager.
void watchManager(Display *display, const Atoms &atoms)
{
    managerFetch = ManagerFetch{};
    const Window manager = XGetSelectionOwner(display, atoms.manager);
    if (manager == None)
        return;
    XSelectInput(display, manager, StructureNotifyMask);
    if (XGetSelectionOwner(display, atoms.manager) == manager)
        managerFetch.manager = manager;
}

// Whether wl-copy holds the text on the Wayland selection for us.
bool waylandCopyHeld = false;

// While wl-copy holds the text, the compositor's window (wlroots' XWayland,
// the owner of CLIPBOARD_MANAGER) asks for our list of forms only to put our
// X clipboard on the Wayland selection in wl-copy's place, which it does
// whenever an X window has the focus: the program's own, still closing, or
// the next one the user turns to. That ends wl-copy as another program's copy
// would, and the keeper with it, and X programs read nothing. Refused, the
// compositor leaves wl-copy's copy of the same text where it is.
bool refused(const Atoms &atoms, const XSelectionRequestEvent &request)
{
    return waylandCopyHeld && request.requestor == managerFetch.manager &&
           request.target == atoms.targets;
}

void serve(Display *display, const Atoms &atoms, const XSelectionRequestEvent &request,
           const Text &text, Time owned)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property =
        refused(atoms, request) ? None : answerRequest(display, atoms, request, text, owned);
    if (reply.property != None && request.requestor == managerFetch.manager &&
        isTextForm(atoms, request.target))
        managerFetch.fetched = true;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(display);
}

// Serves a request, and notes the end of the manager's window.
void handle(Display *display, const Atoms &atoms, const XEvent &event, const Text &text, Time owned)
{
    if (event.type == SelectionRequest)
        serve(display, atoms, event.xselectionrequest, text, owned);
    if (event.type == DestroyNotify && event.xdestroywindow.window == managerFetch.manager)
        managerFetch.manager = None;
}

// Whether the Wayland compositor offers data-control, through which a program
// without a window can own the selection.
bool offersDataControl()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    static const wl_registry_listener listener = {
        [](void *data, wl_registry *, std::uint32_t, const char *interface, std::uint32_t) {
            // wlroots' protocol or its standard successor, which wl-copy
            // speaks from wl-clipboard 2.3 on: KWin 6.3 offers the first,
            // KWin 6.7 only the second.
            if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0 ||
                std::strcmp(interface, "ext_data_control_manager_v1") == 0)
                *static_cast<bool *>(data) = true;
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && offered;
}

// wl-copy answers within milliseconds: it puts its server in the background
// once the selection is set. This only bounds one that hangs.
constexpr auto wlCopyTimeout = std::chrono::seconds(5);

// Hands the text to wl-copy, which holds the Wayland selection until another
// program copies; false when it could not (wl-copy missing, say).
bool copyToWayland(const std::string &utf8)
{
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dup2(input[0], STDIN_FILENO) < 0)
            _exit(127);
        execlp("wl-copy", "wl-copy", "--type", "text/plain;charset=utf-8", nullptr);
        _exit(127);
    }
    close(input[0]);
    if (child > 0) {
        std::size_t written = 0;
        while (written < utf8.size()) {
            const ssize_t n = write(input[1], utf8.data() + written, utf8.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
    }
    close(input[1]);
    if (child < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + wlCopyTimeout;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The wl-copy server that holds the Wayland selection is an orphan of the
// wl-copy started above, and so a child of this program, its subreaper:
// another child's end is the end of our Wayland copy, which wl-copy has when
// another program took the selection. The signal arrives on a descriptor,
// which the X loops wait on beside the X connection.
int childEnds = -1;

void watchChildren()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, nullptr);
    childEnds = signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Whether a wl-copy server of ours has ended since the last call. The
// wl-copy that put it in the background was reaped already, and wakes the
// descriptor without a child left to reap.
bool waylandCopyEnded()
{
    signalfd_siginfo info;
    while (read(childEnds, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    bool ended = false;
    while (waitpid(-1, nullptr, WNOHANG) > 0)
        ended = true;
    return ended;
}

// Ends the wl-copy servers of ours (every child there is): the X clipboard
// they mirror has gone to another program.
void endWaylandCopies()
{
    const std::string parent = std::to_string(getpid());
    std::ifstream children("/proc/self/task/" + parent + "/children");
    pid_t child = 0;
    while (children >> child)
        kill(child, SIGTERM);
}

// Waits until the X server has sent something, at most until the deadline
// and at most for `longest`; false once the deadline has passed.
bool waitForX(Display *display, std::chrono::steady_clock::time_point deadline,
              std::chrono::milliseconds longest = std::chrono::milliseconds::max())
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(std::min(left, longest).count()));
    return true;
}

// wlroots' XWayland mirrors the Wayland selection onto the X clipboard: once
// wl-copy holds the text, the compositor's window takes the X clipboard from
// us, and serves X programs from it only while an X window has the focus
// (xclip in a Wayland terminal reads nothing). The window that does so is the
// one that owns CLIPBOARD_MANAGER; from it, and only once, as the first to
// take the clipboard after our own Wayland copy, the keeper takes the
// clipboard back. Serves requests meanwhile. Lost when another program
// copied, untouched when no mirror came.
constexpr auto mirrorTimeout = std::chrono::seconds(1);

enum class Mirror { Untouched, Reclaimed, Lost };

Mirror reclaimFromCompositor(Display *display, const Atoms &atoms, Window window, const Text &text,
                             Time &owned)
{
    const auto deadline = std::chrono::steady_clock::now() + mirrorTimeout;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(display, atoms, event, text, owned);
            if (event.type != SelectionClear)
                continue;
            const Window owner = XGetSelectionOwner(display, atoms.clipboard);
            if (owner == None || owner != XGetSelectionOwner(display, atoms.manager))
                return Mirror::Lost;
            owned = serverTime(display, window, atoms.stamp);
            XSetSelectionOwner(display, atoms.clipboard, window, owned);
            return XGetSelectionOwner(display, atoms.clipboard) == window ? Mirror::Reclaimed
                                                                          : Mirror::Lost;
        }
        if (!waitForX(display, deadline))
            return Mirror::Untouched;
    }
}

// Serves requests until the event a predicate picks arrives or the time is
// up; false when another program took the clipboard meanwhile.
template <typename Wanted>
bool serveUntil(Display *display, const Atoms &atoms, const Text &text, Time owned,
                std::chrono::milliseconds timeout, Wanted wanted)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionClear)
                return false;
            handle(display, atoms, event, text, owned);
            if (wanted(event))
                return true;
        }
        if (!waitForX(display, deadline, std::chrono::milliseconds(10)))
            return true;
        if (wanted(XEvent{}))
            return true;
    }
}

// A manager answers a request to save at once, and fetches the text within
// milliseconds; one that does neither within these times is not waited for.
constexpr auto saveTimeout = std::chrono::milliseconds(2000);
constexpr auto fetchTimeout = std::chrono::milliseconds(1000);

// Asks a clipboard manager, if one runs, to save the clipboard, and finds out
// whether it really keeps it: one that does fetches the text from us, and
// either takes the clipboard then (GNOME's and Xfce's kind) or keeps its copy
// for when the clipboard's owner has gone (weston's). One that only says it
// saved (wlroots' XWayland) fetches nothing, and the keeper goes on serving.
// False when the keeper is not needed any more.
bool handToManager(Display *display, const Atoms &atoms, Window window, const Text &text,
                   Time owned)
{
    if (managerFetch.manager == None)
        return true;
    // No list of targets: the manager saves every one we offer.
    XDeleteProperty(display, window, atoms.save);
    XConvertSelection(display, atoms.manager, atoms.saveTargets, atoms.save, window, owned);
    XFlush(display);
    bool answered = false, saved = false;
    auto saveAnswer = [&](const XEvent &event) {
        if (event.type == SelectionNotify && event.xselection.selection == atoms.manager) {
            answered = true;
            saved = event.xselection.property != None;
        }
        return answered;
    };
    if (!serveUntil(display, atoms, text, owned, saveTimeout, saveAnswer))
        return false;
    if (!saved)
        return true;
    // A manager that has ended fetches nothing any more.
    auto fetched = [](const XEvent &) {
        return managerFetch.fetched || managerFetch.manager == None;
    };
    if (!serveUntil(display, atoms, text, owned, fetchTimeout, fetched))
        return false;
    return !managerFetch.fetched;
}

// Where the program that copied ran: on X (XWayland included), or on Wayland.
enum class From { X11, Wayland };

bool readArguments(int argc, char *argv[], From &from)
{
    if (argc != 2)
        return false;
    const std::string_view argument = argv[1];
    if (argument == "--from=x11")
        from = From::X11;
    else if (argument == "--from=wayland")
        from = From::Wayland;
    else
        return false;
    return true;
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

struct XClipboard
{
    Display *display = nullptr;
    Window window = None;
    Time owned = CurrentTime;
    Atoms atoms{};
};

// Opens the X display and takes the clipboard there; on failure nothing stays
// open.
bool takeXClipboard(XClipboard &x, const Text &text)
{
    auto fail = [&x] {
        if (x.display)
            XCloseDisplay(x.display);
        x = XClipboard{};
        return false;
    };
    XSetErrorHandler(ignoreErrors);
    XSetIOErrorHandler(serverGone);
    x.display = XOpenDisplay(nullptr);
    if (!x.display)
        return fail();
    // The text goes to a requestor in one property change, which must fit into
    // one request.
    long maxRequest = XExtendedMaxRequestSize(x.display);
    if (maxRequest == 0)
        maxRequest = XMaxRequestSize(x.display);
    if (text.utf8.size() + 1024 > static_cast<std::size_t>(maxRequest) * 4)
        return fail();

    x.atoms = internAtoms(x.display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    attributes.override_redirect = True;
    x.window =
        XCreateWindow(x.display, DefaultRootWindow(x.display), -10, -10, 1, 1, 0, CopyFromParent,
                      InputOnly, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
    x.owned = serverTime(x.display, x.window, x.atoms.stamp);
    XSetSelectionOwner(x.display, x.atoms.clipboard, x.window, x.owned);
    if (XGetSelectionOwner(x.display, x.atoms.clipboard) != x.window)
        return fail();
    watchManager(x.display, x.atoms);
    return true;
}

// A compositor that mirrors the Wayland selection onto the X clipboard (KWin,
// while an X window is active) takes it from us with our own text, from
// wl-copy: that is no new copy, and wl-copy must stay. KWin takes it as soon
// as our Wayland copy arrives while an X window is active (the program's own,
// closing), and then refuses every request once no X window is active any
// more, until it lets the clipboard go. A program that copied answers for
// its list of forms at least. One that does not answer within this time
// answers nothing.
constexpr auto mirrorAnswerTimeout = std::chrono::milliseconds(1000);

enum class Offer { Ours, Other, Refused };

// What the X clipboard's owner gives for TARGET, into our fetch property.
Offer ownerGives(Display *display, const Atoms &atoms, Window window, Atom target,
                 const std::string &utf8)
{
    XDeleteProperty(display, window, atoms.fetch);
    XConvertSelection(display, atoms.clipboard, target, atoms.fetch, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + mirrorAnswerTimeout;
    for (;;) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            if (event.xselection.property == None)
                return Offer::Refused;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char *data = nullptr;
            const bool read = XGetWindowProperty(display, window, atoms.fetch, 0, 0x1FFFFFFF, True,
                                                 AnyPropertyType, &type, &format, &count,
                                                 &remaining, &data) == Success;
            const bool same = read && data && type == atoms.utf8 && format == 8 &&
                              std::string_view(reinterpret_cast<const char *>(data), count) == utf8;
            if (data)
                XFree(data);
            return same ? Offer::Ours : Offer::Other;
        }
        if (!waitForX(display, deadline))
            return Offer::Refused;
    }
}

enum class Mirroring { No, Serving, Refusing };

// Whether the X clipboard's new owner is the compositor's mirror of our
// Wayland copy: it offers our text, or, refusing it, refuses even its list
// of forms (no X window is active).
Mirroring ownerMirrors(Display *display, const Atoms &atoms, Window window, const std::string &utf8)
{
    switch (ownerGives(display, atoms, window, atoms.utf8, utf8)) {
    case Offer::Ours:
        return Mirroring::Serving;
    case Offer::Other:
        return Mirroring::No;
    case Offer::Refused:
        break;
    }
    return ownerGives(display, atoms, window, atoms.targets, utf8) == Offer::Refused
               ? Mirroring::Refusing
               : Mirroring::No;
}

// How the keeper's X side ended.
enum class End {
    Lost,       // another program took the X clipboard
    Kept,       // a clipboard manager keeps the text
    WaylandLost // another program took the Wayland selection from wl-copy
};

// How long the compositor's mirror is looked at between two looks: it lets
// the X clipboard go without telling us.
constexpr int mirrorLookMs = 100;

enum class AfterMirror { Retaken, OtherOwner, WaylandLost };

// While the compositor's mirror MIRROR holds the X clipboard and serves X
// programs, wl-copy serves our text through it. A mirror that refuses them
// (no X window is active), or lets the clipboard go, the keeper takes it back
// from, so that X programs read the text then too.
AfterMirror outlastMirror(XClipboard &x, Window mirror, Mirroring mirroring, const Text &text)
{
    const Window refusing = mirroring == Mirroring::Refusing ? mirror : None;
    for (;;) {
        while (XPending(x.display) > 0) {
            XEvent event;
            XNextEvent(x.display, &event);
            handle(x.display, x.atoms, event, text, x.owned);
        }
        if (waylandCopyEnded())
            return AfterMirror::WaylandLost;
        const Window owner = XGetSelectionOwner(x.display, x.atoms.clipboard);
        if (owner == None || owner == refusing) {
            x.owned = serverTime(x.display, x.window, x.atoms.stamp);
            XSetSelectionOwner(x.display, x.atoms.clipboard, x.window, x.owned);
            if (XGetSelectionOwner(x.display, x.atoms.clipboard) == x.window)
                return AfterMirror::Retaken;
            continue;
        }
        if (owner != mirror)
            return AfterMirror::OtherOwner;
        pollfd ready[] = {{ConnectionNumber(x.display), POLLIN, 0}, {childEnds, POLLIN, 0}};
        poll(ready, 2, mirrorLookMs);
    }
}

// How long reading the Wayland selection may take: KWin reads it from us.
constexpr auto pasteTimeout = std::chrono::seconds(2);

// Whether Wayland programs read our text: KWin puts an X program's copy on
// the Wayland selection while an X window is active, and so takes it from
// wl-copy for our own X copy too, which it then reads from us. X requests are
// served meanwhile.
bool waylandReadsOurs(XClipboard &x, const Text &text)
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        toNull(STDIN_FILENO);
        toNull(STDERR_FILENO);
        if (dup2(output[1], STDOUT_FILENO) < 0)
            _exit(127);
        execlp("wl-paste", "wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8",
               nullptr);
        _exit(127);
    }
    close(output[1]);
    std::string read;
    bool whole = false;
    const auto deadline = std::chrono::steady_clock::now() + pasteTimeout;
    while (child > 0 && std::chrono::steady_clock::now() < deadline && read.size() <= textLimit) {
        while (XPending(x.display) > 0) {
            XEvent event;
            XNextEvent(x.display, &event);
            handle(x.display, x.atoms, event, text, x.owned);
        }
        pollfd ready[] = {{output[0], POLLIN, 0}, {ConnectionNumber(x.display), POLLIN, 0}};
        poll(ready, 2, 10);
        if (!(ready[0].revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        read.append(buffer, static_cast<std::size_t>(n));
    }
    close(output[0]);
    if (child < 0)
        return false;
    int status = 0;
    if (!whole)
        kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return whole && WIFEXITED(status) && WEXITSTATUS(status) == 0 && read == text.utf8;
}

// Serves the X clipboard for as long as it is ours, no manager keeps it, and,
// where wl-copy holds the text for Wayland programs, wl-copy still does.
End serveWhileNeeded(XClipboard &x, bool onWayland, const Text &text)
{
    Mirror mirror = Mirror::Untouched;
    if (onWayland)
        mirror = reclaimFromCompositor(x.display, x.atoms, x.window, text, x.owned);
    // KWin's mirror may come at any time, as soon as an X window is active,
    // and go again, gone already when we look: the text is lost only to
    // another program's copy. Nothing when the keeper holds the X clipboard
    // again.
    auto lost = [&]() -> std::optional<End> {
        if (!onWayland)
            return End::Lost;
        for (;;) {
            const Window owner = XGetSelectionOwner(x.display, x.atoms.clipboard);
            Mirroring mirroring = owner == None
                                      ? Mirroring::Refusing
                                      : ownerMirrors(x.display, x.atoms, x.window, text.utf8);
            // wlroots' XWayland, the window that owns CLIPBOARD_MANAGER,
            // mirrors our Wayland copy only once, and reclaimFromCompositor
            // took that back; later it takes the X clipboard for another
            // program's Wayland copy, and refuses X programs while no X
            // window has the focus, as KWin's mirror of ours does.
            if (owner != None && owner == managerFetch.manager && mirroring == Mirroring::Refusing)
                mirroring = Mirroring::No;
            if (mirroring == Mirroring::No)
                return End::Lost;
            switch (outlastMirror(x, owner, mirroring, text)) {
            case AfterMirror::Retaken:
                return std::nullopt;
            case AfterMirror::WaylandLost:
                return End::WaylandLost;
            case AfterMirror::OtherOwner:
                break;
            }
        }
    };
    if (mirror == Mirror::Lost) {
        if (const std::optional<End> end = lost())
            return *end;
    }
    // A compositor that mirrored our Wayland copy is the clipboard manager
    // itself, and wl-copy holds the text on its Wayland side already.
    if (mirror == Mirror::Untouched &&
        !handToManager(x.display, x.atoms, x.window, text, x.owned)) {
        if (managerFetch.fetched)
            return End::Kept;
        if (const std::optional<End> end = lost())
            return *end;
    }
    for (;;) {
        while (XPending(x.display) > 0) {
            XEvent event;
            XNextEvent(x.display, &event);
            if (event.type != SelectionClear) {
                handle(x.display, x.atoms, event, text, x.owned);
                continue;
            }
            if (const std::optional<End> end = lost())
                return *end;
        }
        // Our own X copy on the Wayland selection in its place is no loss: a
        // new wl-copy holds it again beyond our end.
        if (onWayland && waylandCopyEnded() &&
            (!waylandReadsOurs(x, text) || !copyToWayland(text.utf8)))
            return End::WaylandLost;
        pollfd ready[] = {{ConnectionNumber(x.display), POLLIN, 0}, {childEnds, POLLIN, 0}};
        poll(ready, onWayland ? 2 : 1, -1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    From from = From::X11;
    if (!readArguments(argc, argv, from))
        return 2;
    // A wl-copy that ends without reading the text (one that cannot start,
    // say) must not end the keeper with it: the X side is still served.
    signal(SIGPIPE, SIG_IGN);
    Text text;
    if (!readAll(STDIN_FILENO, text.utf8))
        return 1;
    toNull(STDIN_FILENO);
    text.hasLatin1 = toLatin1(text.utf8, text.latin1);

    // A program on X owns the X clipboard until we take it: Qt would hand it
    // over itself at its end. On Wayland Qt hands nothing over.
    XClipboard x;
    if (from == From::X11 && !takeXClipboard(x, text))
        return 1;
    answer("kept");
    toNull(STDOUT_FILENO);

    // A compositor without data-control (weston) keeps a Wayland program's
    // selection itself and shows it to X programs. One with it (wlroots) shows
    // it to X programs only while an X window has the focus: the keeper serves
    // them, and takes the X clipboard before the Wayland copy, so that the
    // compositor's mirror of that copy is the next to take it.
    const bool dataControl = isSet("WAYLAND_DISPLAY") && offersDataControl();
    if (from == From::Wayland && dataControl && isSet("DISPLAY"))
        takeXClipboard(x, text);
    if (dataControl && x.display)
        watchChildren();
    const bool onWayland = dataControl && copyToWayland(text.utf8);
    waylandCopyHeld = onWayland;
    if (!x.display)
        return 0;

    if (serveWhileNeeded(x, onWayland, text) == End::Lost && onWayland)
        endWaylandCopies();
    // Closing waits until the X server has carried out all we asked: ended
    // with requests to it still unread, the connection would be cut, and the
    // answer last given to a requestor lost with it.
    XCloseDisplay(x.display);
    return 0;
}
