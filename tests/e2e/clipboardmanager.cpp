// Stands in for a clipboard manager: owns the CLIPBOARD_MANAGER selection, so
// that programs see one running, and answers their requests to save the
// clipboard (SAVE_TARGETS) in one of three ways:
//
//   clipboardmanager --saves        as a real manager does: fetches the text
//                                   (only with MULTIPLE, as GNOME's and
//                                   Xfce's do), takes the clipboard and
//                                   serves it
//   clipboardmanager --saves-later  fetches the text so, but takes the
//                                   clipboard only once nobody owns it any
//                                   more, as weston's XWayland keeps a copy
//                                   for when the clipboard's owner has gone
//   clipboardmanager --says-only    as wlroots' XWayland does: answers that it
//                                   saved, at once, and keeps nothing
//
// Prints "ready" once it owns the selection and "saved TEXT" when it has
// fetched a text to keep; ends when another takes CLIPBOARD_MANAGER or when
// killed.

#include "x11selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>

namespace {

struct Atoms
{
    Atom manager, clipboard, saveTargets, targets, multiple, atomPair, utf8, multipleProperty,
        textProperty, targetsProperty;
};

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
    const char *mode = argc == 2 ? argv[1] : "";
    const bool later = std::strcmp(mode, "--saves-later") == 0;
    const bool saves = later || std::strcmp(mode, "--saves") == 0;
    if (!saves && std::strcmp(mode, "--says-only") != 0) {
        std::fprintf(stderr, "usage: clipboardmanager --saves | --saves-later | --says-only\n");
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
    bool serving = false; // owns the clipboard with the saved text
    XSelectionRequestEvent pending{};
    bool saving = false;
    for (;;) {
        // A text fetched to keep for later is taken up as soon as the
        // clipboard has no owner: the server tells nobody, so it is looked
        // at between events.
        while (later && !XPending(display)) {
            if (!saved.empty() && !serving &&
                XGetSelectionOwner(display, atoms.clipboard) == None) {
                XSetSelectionOwner(display, atoms.clipboard, window, CurrentTime);
                serving = XGetSelectionOwner(display, atoms.clipboard) == window;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 20);
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear && event.xselectionclear.selection == atoms.manager)
            return 0;
        if (event.type == SelectionClear) {
            // Another program copied.
            saved.clear();
            serving = false;
            continue;
        }
        if (event.type == SelectionNotify && saving) {
            // The owner answered our MULTIPLE: the text is in its property.
            saving = false;
            if (event.xselection.property != None)
                saved = readText(display, window, atoms.textProperty);
            const bool kept = !saved.empty();
            if (kept) {
                if (!later) {
                    XSetSelectionOwner(display, atoms.clipboard, window, event.xselection.time);
                    serving = true;
                }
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
        if (request.selection == atoms.clipboard && serving) {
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
