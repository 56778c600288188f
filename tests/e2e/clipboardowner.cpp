// Owns the X clipboard as programs that make pasting hard do:
//
//   clipboardowner --never-answers     a hung program: takes every request
//                                      and answers none
//   clipboardowner --targets-only      answers TARGETS (UTF8_STRING), never
//                                      the text itself
//   clipboardowner --form FORM TEXT    offers TEXT in the one form FORM
//                                      (text/plain;charset=utf-8, as Wayland
//                                      programs' text often comes through
//                                      XWayland, or STRING, TEXT, ...) and
//                                      serves it
//   clipboardowner --image             offers an image/png only
//   clipboardowner --endless           offers UTF8_STRING and sends it in
//                                      pieces (INCR) that never end
//
// Before the mode, as some owners answer:
//   --time-zero                        every answer carries time 0
//                                      (CurrentTime), not the request's
//   --nul-ended                        the text ends in the C string's NUL
//
// Prints "ready" once it owns CLIPBOARD and "asked TARGET" for every request
// it gets; ends when another program takes the clipboard or when killed.

#include "x11selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: clipboardowner [--time-zero] [--nul-ended] --never-answers | "
                         "--targets-only | --form FORM TEXT | --image | --endless\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    bool timeZero = false, nulEnded = false;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--time-zero") == 0)
            timeZero = true;
        else if (std::strcmp(argv[first], "--nul-ended") == 0)
            nulEnded = true;
        else
            break;
    }
    const int left = argc - first;
    if (left < 1)
        return usage();
    const std::string mode = argv[first];
    std::string form, text;
    if (mode == "--form" && left == 3) {
        form = argv[first + 1];
        text = argv[first + 2];
    } else if (left != 1 || (mode != "--never-answers" && mode != "--targets-only" &&
                             mode != "--image" && mode != "--endless")) {
        return usage();
    }
    if (nulEnded)
        text += '\0';
    if (mode == "--targets-only" || mode == "--endless")
        form = "UTF8_STRING";
    if (mode == "--image")
        form = "image/png";

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "clipboardowner: cannot open the X display\n");
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom offered = form.empty() ? None : XInternAtom(display, form.c_str(), False);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // A real timestamp for the ownership, from a property change of our own.
    XSelectInput(display, window, PropertyChangeMask);
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event;
    do
        XNextEvent(display, &event);
    while (event.type != PropertyNotify);
    XSetSelectionOwner(display, clipboard, window, event.xproperty.time);
    if (XGetSelectionOwner(display, clipboard) != window) {
        std::fprintf(stderr, "clipboardowner: could not take CLIPBOARD\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // The endless text's piece, and where the next one goes once the
    // requestor has taken the last.
    const Atom incr = XInternAtom(display, "INCR", False);
    std::string piece;
    while (piece.size() < 64 * 1024)
        piece += "#336699 ";
    Window pieceWindow = None;
    Atom pieceProperty = None;

    for (;;) {
        XNextEvent(display, &event);
        if (event.type == SelectionClear)
            return 0;
        if (event.type == PropertyNotify && event.xproperty.window == pieceWindow &&
            event.xproperty.atom == pieceProperty && event.xproperty.state == PropertyDelete) {
            XChangeProperty(display, pieceWindow, pieceProperty, offered, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(piece.data()),
                            static_cast<int>(piece.size()));
            XFlush(display);
            continue;
        }
        if (event.type != SelectionRequest)
            continue;
        XSelectionRequestEvent request = event.xselectionrequest;
        if (timeZero)
            request.time = CurrentTime;
        char *name = XGetAtomName(display, request.target);
        std::printf("asked %s\n", name ? name : "?");
        std::fflush(stdout);
        XFree(name);
        if (mode == "--never-answers")
            continue;
        if (request.target == targets) {
            const Atom forms[] = {targets, offered};
            XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(forms), 2);
            reply(display, request, request.property);
            continue;
        }
        if (mode == "--targets-only")
            continue;
        if (mode == "--endless" && request.target == offered) {
            // Pieces follow as the requestor deletes the property, for ever.
            pieceWindow = request.requestor;
            pieceProperty = request.property;
            XSelectInput(display, pieceWindow, PropertyChangeMask);
            const long size = 1L << 30;
            XChangeProperty(display, pieceWindow, pieceProperty, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&size), 1);
            reply(display, request, request.property);
            continue;
        }
        if (request.target == offered) {
            const std::vector<unsigned char> bytes(text.begin(), text.end());
            XChangeProperty(display, request.requestor, request.property, request.target, 8,
                            PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
            reply(display, request, request.property);
            continue;
        }
        reply(display, request, None);
    }
}
