// huevix-clipboard: keeps a text on the clipboard after Huevix 98 has ended.
//
//   huevix-clipboard [--x11] [--wayland]
//
// X11 keeps the clipboard in the program that copied: when it ends, the text is
// gone. Huevix 98 starts this program as it ends, still owning the clipboard,
// and writes the text to its standard input. With --x11 it takes the CLIPBOARD
// selection with it and answers "kept" on its standard output (Huevix 98 then
// owns nothing that Qt would hand over, or wait on, as it ends). Where a
// clipboard manager runs, it asks the manager to save the text; a manager that
// really does takes the clipboard, and this program ends, as it does when any
// other program copies or the X server goes away. A manager that only says it
// saved (wlroots' XWayland owns CLIPBOARD_MANAGER and keeps nothing) leaves the
// text here, served as before.
//
// With --wayland, in a Wayland session, it puts the text on the Wayland
// selection too, where the compositor offers the data-control protocol
// (wlroots compositors such as sway, and KDE): Wayland programs read an X
// program's clipboard there only while an X window has the focus, and a
// Wayland program's copy is gone with it. wl-copy (of wl-clipboard) holds the
// text until another program copies. Without data-control wl-copy would need a
// surface of its own, and nothing is done: weston keeps the selection itself.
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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The STRING target is Latin-1; false when the text has other characters.
bool toLatin1(const std::string &utf8, std::string &latin1)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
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
    Atom clipboard, manager, saveTargets, targets, multiple, atomPair, utf8, text, plain,
        plainUtf8, timestamp, stamp, save;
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
            atom("HUEVIX_CLIPBOARD_SAVE")};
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
        std::vector<Atom> offered{atoms.targets, atoms.multiple, atoms.timestamp,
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
    reply.property = answerRequest(display, atoms, request, text, owned);
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(display);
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
            if (std::strcmp(interface, "zwlr_data_control_manager_v1") == 0)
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
// program copies.
void copyToWayland(const std::string &utf8)
{
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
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
        return;
    const auto deadline = std::chrono::steady_clock::now() + wlCopyTimeout;
    while (waitpid(child, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Asks a clipboard manager, if one runs, to save the clipboard: it fetches the
// text from us (MULTIPLE) and, if it really keeps it, takes the clipboard.
void askManagerToSave(Display *display, const Atoms &atoms, Window window, Time owned)
{
    if (XGetSelectionOwner(display, atoms.manager) == None)
        return;
    // No list of targets: the manager saves every one we offer.
    XDeleteProperty(display, window, atoms.save);
    XConvertSelection(display, atoms.manager, atoms.saveTargets, atoms.save, window, owned);
    XFlush(display);
}

struct Request
{
    bool x11 = false;
    bool wayland = false;
};

bool readArguments(int argc, char *argv[], Request &request)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--x11")
            request.x11 = true;
        else if (argument == "--wayland")
            request.wayland = true;
        else
            return false;
    }
    return request.x11 || request.wayland;
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

int main(int argc, char *argv[])
{
    Request request;
    if (!readArguments(argc, argv, request))
        return 2;
    Text text;
    if (!readAll(STDIN_FILENO, text.utf8))
        return 1;
    toNull(STDIN_FILENO);

    Display *display = nullptr;
    Window window = None;
    Time owned = CurrentTime;
    Atoms atoms{};
    if (request.x11) {
        XSetErrorHandler(ignoreErrors);
        XSetIOErrorHandler(serverGone);
        display = XOpenDisplay(nullptr);
        if (!display)
            return 1;
        // The text goes to a requestor in one property change, which must fit
        // into one request.
        long maxRequest = XExtendedMaxRequestSize(display);
        if (maxRequest == 0)
            maxRequest = XMaxRequestSize(display);
        if (text.utf8.size() + 1024 > static_cast<std::size_t>(maxRequest) * 4)
            return 1;

        atoms = internAtoms(display);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        attributes.override_redirect = True;
        window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0,
                               CopyFromParent, InputOnly, CopyFromParent,
                               CWEventMask | CWOverrideRedirect, &attributes);
        owned = serverTime(display, window, atoms.stamp);
        XSetSelectionOwner(display, atoms.clipboard, window, owned);
        if (XGetSelectionOwner(display, atoms.clipboard) != window)
            return 1;
    }
    answer("kept");
    toNull(STDOUT_FILENO);

    if (request.wayland && isSet("WAYLAND_DISPLAY") && offersDataControl())
        copyToWayland(text.utf8);
    if (!display)
        return 0;

    text.hasLatin1 = toLatin1(text.utf8, text.latin1);
    askManagerToSave(display, atoms, window, owned);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear)
            break;
        if (event.type == SelectionRequest)
            serve(display, atoms, event.xselectionrequest, text, owned);
    }
    XCloseDisplay(display);
    return 0;
}
