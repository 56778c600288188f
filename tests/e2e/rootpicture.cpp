// Puts a picture on the screen: a plain PPM (P3) file becomes the root
// window's background, which the X server tiles over the whole screen and
// keeps after this program has ended, as xsetroot's are. On a screen of
// fewer bits than 8 a channel (16-bit: 5, 6 and 5), each channel is the
// nearest the screen can show.
//
//   rootpicture PICTURE.ppm
//   rootpicture --window X Y WIDTH HEIGHT PICTURE.ppm
//
// With --window the picture is tiled, from its top left corner, over a window
// of that place and size instead: override-redirect, so no window manager
// moves it, and kept by the server after this program has ended. Where the
// root window's own image holds nothing (an X server that shows only its
// windows, as XWayland does), such windows are the picture.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The numbers of a P3 file, comments left out.
bool readPpm(const char *path, int &width, int &height, std::vector<unsigned long> &rgb)
{
    std::ifstream in(path);
    std::string magic;
    if (!(in >> magic) || magic != "P3")
        return false;
    std::vector<long> numbers;
    std::string word;
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        numbers.push_back(std::strtol(word.c_str(), nullptr, 10));
    }
    if (numbers.size() < 3)
        return false;
    width = int(numbers[0]);
    height = int(numbers[1]);
    if (numbers[2] != 255 || width <= 0 || height <= 0 ||
        numbers.size() != 3 + size_t(width) * size_t(height) * 3)
        return false;
    for (size_t i = 3; i < numbers.size(); i += 3)
        rgb.push_back((numbers[i] << 16) | (numbers[i + 1] << 8) | numbers[i + 2]);
    return true;
}

// One channel of 0..255 in the bits its mask gives it, rounded to the
// nearest.
unsigned long channelPixel(unsigned long value, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return (value * max + 127) / 255 << shift;
}

// The pixel of a 0xRRGGBB colour on a true-colour visual of any depth.
unsigned long pixelOf(const Visual &visual, unsigned long rgb)
{
    return channelPixel(rgb >> 16 & 0xff, visual.red_mask) |
           channelPixel(rgb >> 8 & 0xff, visual.green_mask) |
           channelPixel(rgb & 0xff, visual.blue_mask);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool inWindow = argc == 7 && std::string(argv[1]) == "--window";
    if (argc != 2 && !inWindow) {
        std::fprintf(stderr, "usage: %s [--window X Y WIDTH HEIGHT] PICTURE.ppm\n", argv[0]);
        return 2;
    }
    int place[4] = {0, 0, 0, 0};
    if (inWindow) {
        for (int i = 0; i < 4; ++i) {
            char *end = nullptr;
            const long value = std::strtol(argv[2 + i], &end, 10);
            if (*argv[2 + i] == '\0' || *end != '\0' || value < (i < 2 ? -32768 : 1) ||
                value > 32767) {
                std::fprintf(stderr, "%s: bad window place or size %s\n", argv[0], argv[2 + i]);
                return 2;
            }
            place[i] = int(value);
        }
    }
    const char *path = argv[argc - 1];
    int width = 0, height = 0;
    std::vector<unsigned long> rgb;
    if (!readPpm(path, width, height, rgb)) {
        std::fprintf(stderr, "%s: %s is no plain PPM file with 255 levels\n", argv[0], path);
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    Visual *visual = DefaultVisual(display, screen);
    if (visual->c_class != TrueColor) {
        std::fprintf(stderr, "%s: the screen is not true colour\n", argv[0]);
        return 1;
    }
    const unsigned depth = unsigned(DefaultDepth(display, screen));
    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(width), unsigned(height), depth);
    XImage *image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, unsigned(width),
                                 unsigned(height), 32, 0);
    image->data = static_cast<char *>(std::malloc(size_t(image->bytes_per_line) * size_t(height)));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            XPutPixel(image, x, y, pixelOf(*visual, rgb[size_t(y) * size_t(width) + size_t(x)]));
    }
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    if (inWindow) {
        XSetWindowAttributes attributes{};
        attributes.background_pixmap = pixmap;
        attributes.override_redirect = True;
        const Window window = XCreateWindow(display, root, place[0], place[1], unsigned(place[2]),
                                            unsigned(place[3]), 0, int(depth), InputOutput, visual,
                                            CWBackPixmap | CWOverrideRedirect, &attributes);
        XStoreName(display, window, "Huevix 98 test picture");
        XMapRaised(display, window);
        // The window outlives this connection.
        XSetCloseDownMode(display, RetainPermanent);
    } else {
        XSetWindowBackgroundPixmap(display, root, pixmap);
        XClearWindow(display, root);
    }
    XFreeGC(display, gc);
    XDestroyImage(image);
    XFreePixmap(display, pixmap);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
