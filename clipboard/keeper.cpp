// huevix-clipboard: keeps a text on the X clipboard after Huevix 98 has ended.
//
// X11 keeps the clipboard in the program that copied: when it ends, the text is
// gone, unless a clipboard manager took it over. Where none runs, Huevix 98
// starts this program as it ends. It reads the text from its standard input,
// takes the CLIPBOARD selection with it, answers "kept" on its standard output
// and then serves the text until another program copies something or the X
// server goes away. It answers "manager" instead, and ends, when a clipboard
// manager runs, since that takes the text over from Huevix 98 itself.
//
// Huevix 98 starts it detached: in a session of its own, in the root folder,
// with none of the program's descriptors. It opens no window that is ever
// shown, reads and writes no file, and being plain Xlib it cannot show
// anything by accident. A newer keeper taking the clipboard ends an older
// one, so there is never more than one.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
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
    Atom clipboard, manager, targets, utf8, text, plain, plainUtf8, timestamp, stamp;
};

Atoms internAtoms(Display *display)
{
    auto atom = [display](const char *name) { return XInternAtom(display, name, False); };
    return {atom("CLIPBOARD"),
            atom("CLIPBOARD_MANAGER"),
            atom("TARGETS"),
            atom("UTF8_STRING"),
            atom("TEXT"),
            atom("text/plain"),
            atom("text/plain;charset=utf-8"),
            atom("TIMESTAMP"),
            atom("HUEVIX_CLIPBOARD_TIME")};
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

// Stores the text in the form the requestor asked for on its window; the
// property written, or None for a form we do not offer.
Atom store(Display *display, const Atoms &atoms, const XSelectionRequestEvent &request,
           const Text &text, Time owned)
{
    // Clients before ICCCM name no property: the target is used instead.
    const Atom property = request.property != None ? request.property : request.target;
    const Atom target = request.target;
    auto put = [&](Atom type, int format, const void *data, std::size_t count) {
        XChangeProperty(display, request.requestor, property, type, format, PropModeReplace,
                        static_cast<const unsigned char *>(data), static_cast<int>(count));
        return property;
    };
    if (target == atoms.targets) {
        std::vector<Atom> offered{atoms.targets, atoms.timestamp, atoms.utf8, atoms.plainUtf8,
                                  atoms.text};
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
        request.selection == atoms.clipboard ? store(display, atoms, request, text, owned) : None;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(display);
}

} // namespace

int main()
{
    Text text;
    if (!readAll(STDIN_FILENO, text.utf8))
        return 1;
    toNull(STDIN_FILENO);

    XSetErrorHandler(ignoreErrors);
    XSetIOErrorHandler(serverGone);
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    // The text goes to a requestor in one property change, which must fit into
    // one request.
    long maxRequest = XExtendedMaxRequestSize(display);
    if (maxRequest == 0)
        maxRequest = XMaxRequestSize(display);
    if (text.utf8.size() + 1024 > static_cast<std::size_t>(maxRequest) * 4)
        return 1;

    const Atoms atoms = internAtoms(display);
    if (XGetSelectionOwner(display, atoms.manager) != None) {
        answer("manager");
        return 0;
    }

    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                      InputOnly, CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
    const Time owned = serverTime(display, window, atoms.stamp);
    XSetSelectionOwner(display, atoms.clipboard, window, owned);
    if (XGetSelectionOwner(display, atoms.clipboard) != window)
        return 1;
    answer("kept");
    toNull(STDOUT_FILENO);

    text.hasLatin1 = toLatin1(text.utf8, text.latin1);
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
