// Another program's pointer grab, as the picking tests need it:
//   grabpointer try    grabs the pointer and lets go at once: status 0 when the
//                      grab was had, 1 when someone else holds the pointer;
//   grabpointer hold   grabs it, says "holding" on standard output, and keeps
//                      it until ended.

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const bool hold = argc == 2 && std::strcmp(argv[1], "hold") == 0;
    if (argc != 2 || (!hold && std::strcmp(argv[1], "try") != 0)) {
        std::fprintf(stderr, "usage: %s try|hold\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    const int status = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (status != GrabSuccess) {
        std::printf("the pointer is held elsewhere (status %d)\n", status);
        XCloseDisplay(display);
        return 1;
    }
    if (!hold) {
        XUngrabPointer(display, CurrentTime);
        XCloseDisplay(display);
        std::printf("grabbed\n");
        return 0;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    // The grab lasts as long as the connection; the server ends it with us.
    for (;;)
        pause();
}
