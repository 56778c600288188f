// Stands in for a clipboard manager: owns the CLIPBOARD_MANAGER selection, so
// that programs see one running, and answers their requests to save the
// clipboard (SAVE_TARGETS) in one of two ways:
//
//   clipboardmanager --saves       as a real manager does: fetches the text
//                                  (with MULTIPLE, as GNOME's and Xfce's do),
//                                  takes the clipboard and serves it
//   clipboardmanager --says-only   as wlroots' XWayland does: answers that it
//                                  saved, at once, and keeps nothing
//
// Prints "ready" once it owns the selection and "saved TEXT" when it has
// taken a text over; ends when another takes CLIPBOARD_MANAGER or when killed.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Atoms
{
    Atom manager, clipboard, saveTargets, targets, multiple, atomPair, utf8, multipleProperty,
        textProperty, targetsProperty;
};

void reply(Display *display, const XSelectionRequestEvent &request, Atom property)
{
    XEvent event{};
    event.xselection.type = SelectionNotify;
    event.xselection.requestor = request.requestor;
    event.xselection.selection = request.selection;
    event.xselection.target = request.target;
    event.xselection.property = property;
    event.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &event);
    XFlush(display);
}

std::string readText(Display *display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char *>(data), count);
    if (data)
        XFree(data);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool saves = argc == 2 && std::strcmp(argv[1], "--saves") == 0;
    if (!saves && !(argc == 2 && std::strcmp(argv[1], "--says-only") == 0)) {
        std::fprintf(stderr, "usage: clipboardmanager --saves | --says-only\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "clipboardmanager: cannot open the X display\n");
        return 1;
    }
    auto atom = [display](const char *name) { return XInternAtom(display, name, False); };
    const Atoms atoms{atom("CLIPBOARD_MANAGER"), atom("CLIPBOARD"),        atom("SAVE_TARGETS"),
                      atom("TARGETS"),           atom("MULTIPLE"),         atom("ATOM_PAIR"),
                      atom("UTF8_STRING"),       atom("STANDIN_MULTIPLE"), atom("STANDIN_TEXT"),
                      atom("STANDIN_TARGETS")};
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atoms.manager, window, CurrentTime);
    if (XGetSelectionOwner(display, atoms.manager) != window) {
        std::fprintf(stderr, "clipboardmanager: could not take CLIPBOARD_MANAGER\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    std::string saved;
    XSelectionRequestEvent pending{};
    bool saving = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear && event.xselectionclear.selection == atoms.manager)
            return 0;
        if (event.type == SelectionClear) {
            // Another program copied.
            saved.clear();
            continue;
        }
        if (event.type == SelectionNotify && saving) {
            // The owner answered our MULTIPLE: the text is in its property.
            saving = false;
            if (event.xselection.property != None)
                saved = readText(display, window, atoms.textProperty);
            const bool kept = !saved.empty();
            if (kept) {
                XSetSelectionOwner(display, atoms.clipboard, window, event.xselection.time);
                std::printf("saved %s\n", saved.c_str());
                std::fflush(stdout);
            }
            reply(display, pending, kept ? pending.property : None);
            continue;
        }
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent &request = event.xselectionrequest;
        if (request.selection == atoms.manager && request.target == atoms.saveTargets) {
            if (!saves) {
                reply(display, request, request.property);
                continue;
            }
            pending = request;
            saving = true;
            const Atom pairs[] = {atoms.utf8, atoms.textProperty, atoms.targets,
                                  atoms.targetsProperty};
            XChangeProperty(display, window, atoms.multipleProperty, atoms.atomPair, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(pairs), 4);
            XConvertSelection(display, atoms.clipboard, atoms.multiple, atoms.multipleProperty,
                              window, request.time);
            XFlush(display);
            continue;
        }
        if (request.selection == atoms.clipboard && !saved.empty()) {
            if (request.target == atoms.targets) {
                const Atom offered[] = {atoms.targets, atoms.utf8};
                XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char *>(offered),
                                2);
                reply(display, request, request.property);
                continue;
            }
            if (request.target == atoms.utf8) {
                XChangeProperty(display, request.requestor, request.property, atoms.utf8, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char *>(saved.data()),
                                static_cast<int>(saved.size()));
                reply(display, request, request.property);
                continue;
            }
        }
        reply(display, request, None);
    }
}
