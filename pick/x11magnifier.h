#pragma once

#include "pick/magnifier.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

#include <optional>

// The X server's side of picking: reads pixels from the root window in device
// pixels and shows the magnifier, a window of its own that no window manager
// handles. Pixels it covers are taken from what was there before it came, so
// it never shows in what it magnifies.
class X11Magnifier
{
public:
    X11Magnifier(xcb_connection_t *connection, xcb_screen_t *screen, qreal devicePixelRatio);
    ~X11Magnifier();
    X11Magnifier(const X11Magnifier &) = delete;
    X11Magnifier &operator=(const X11Magnifier &) = delete;

    // The whole screen and its monitors (RandR), in device pixels.
    QRect screenRect() const { return m_screenRect; }
    const QList<QRect> &monitors() const { return m_monitors; }

    // The pixels of the screen in that rectangle, which must lie on it; an
    // empty image where the server refuses.
    QImage read(const QRect &rect) const;

    // Reads the pixels around the hotspot, shows them beside it and gives the
    // hotspot's colour.
    QColor showAt(QPoint hotspot);

private:
    bool plainFormat() const;
    QImage readUncovered(const QRect &rect) const;
    void moveWindow(const QRect &place);
    void putPicture(const QImage &picture);

    xcb_connection_t *m_connection;
    xcb_screen_t *m_screen;
    magnifier::Layout m_layout;
    QRect m_screenRect;
    QList<QRect> m_monitors;
    int m_bitsPerPixel = 32;
    bool m_lsbFirst = true;
    quint32 m_redMask = 0xff0000, m_greenMask = 0xff00, m_blueMask = 0xff;
    xcb_window_t m_window = XCB_NONE;
    xcb_pixmap_t m_pixmap = XCB_NONE;
    xcb_gcontext_t m_gc = XCB_NONE;
    // Where the magnifier is shown, and the screen as it was there before it
    // came; nothing while it is not shown.
    std::optional<QRect> m_place;
    QImage m_underneath;
};
