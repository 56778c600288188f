/*
 * Reads screen pixels from the X root window, paints them enlarged into a pixmap and shows that
 * pixmap as the background of a window. showAt drives one step: read the area round the hotspot,
 * take its colour, choose a place, upload the picture, move the window if needed and repaint it.
 * m_place and m_underneath belong together: readUncovered uses them to put the saved screen back
 * over the window's own pixels, so both must change only after the new place has been read. The
 * pixel format found in the constructor serves both directions, reading and uploading. The
 * connection is borrowed and is never closed here.
 */
#include "pick/x11magnifier.h"

#include "pick/xcbreply.h"

#include <QPainter>

#include <xcb/randr.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {

// Scales 0..255 to the width of the mask, rounding to nearest, and moves the result to the mask's
// place; the mask's bits must be contiguous. With mask 0xf800 the shift is 11 and the maximum 31,
// so 128 gives (128 * 31 + 127) / 255 = 16, and the result is 0x8000.
quint32 fromChannel(int value, quint32 mask)
{
    // Without this, the shift for a zero mask would be 32, which is undefined for a 32-bit value.
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const quint32 max = mask >> shift;
    return ((quint32(value) * max + 127) / 255) << shift;
}

// RandR's monitors, as Qt itself finds its screens: the outputs in use, or
// the monitors the user or the desktop defined over them (xrandr
// --setmonitor), which is how one big screen is split into several.
QList<QRect> randrMonitors(xcb_connection_t *connection, xcb_window_t root)
{
    QList<QRect> monitors;
    // xcb keeps this reply in its own cache, so it must not be freed, unlike the XcbReply ones
    // below.
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return monitors;
    XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    // GetMonitors came with RandR 1.5; a server that speaks 1.4 gives an empty list, as does every
    // other failure here.
    if (!version || (version->major_version == 1 && version->minor_version < 5))
        return monitors;
    XcbReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
        connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!reply)
        return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it))
        monitors.append(QRect(it.data->x, it.data->y, it.data->width, it.data->height));
    return monitors;
}

} // namespace

X11Magnifier::X11Magnifier(xcb_connection_t *connection, xcb_screen_t *screen,
                           qreal devicePixelRatio)
    : m_connection(connection), m_screen(screen), m_layout(magnifier::layoutFor(devicePixelRatio)),
      m_screenRect(0, 0, screen->width_in_pixels, screen->height_in_pixels),
      m_monitors(randrMonitors(connection, screen->root))
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    m_lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // Depth and storage size differ: a root of depth 24 is commonly stored in 32 bits per
        // pixel, and the byte arithmetic below needs the latter.
        if (it.data->depth == screen->root_depth)
            m_bitsPerPixel = it.data->bits_per_pixel;
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            // The root visual's masks say which bits of a pixel hold each channel.
            if (visuals.data->visual_id == screen->root_visual) {
                m_redMask = visuals.data->red_mask;
                m_greenMask = visuals.data->green_mask;
                m_blueMask = visuals.data->blue_mask;
            }
        }
    }

    const QSize size = m_layout.size;
    m_pixmap = xcb_generate_id(connection);
    // The pixmap has the root's depth because a window's background pixmap must match the window's
    // depth, which is copied from the root below.
    xcb_create_pixmap(connection, screen->root_depth, m_pixmap, screen->root, size.width(),
                      size.height());
    m_gc = xcb_generate_id(connection);
    xcb_create_gc(connection, m_gc, m_pixmap, 0, nullptr);
    // No window manager frames or moves it; the server paints it from the
    // pixmap by itself whenever it is uncovered.
    m_window = xcb_generate_id(connection);
    // The values must stand in the order of their mask bits: background pixmap, border pixel,
    // override-redirect, save-under. The window stays unmapped until moveWindow gives it its first
    // place.
    const quint32 values[] = {m_pixmap, 0, 1, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, size.width(),
                      size.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_SAVE_UNDER,
                      values);
    static const char name[] = "Huevix 98 magnifier";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, sizeof name - 1, name);
}

X11Magnifier::~X11Magnifier()
{
    xcb_destroy_window(m_connection, m_window);
    xcb_free_gc(m_connection, m_gc);
    xcb_free_pixmap(m_connection, m_pixmap);
    // xcb only buffers requests; without the flush the window could stay on the screen after this
    // object is gone.
    xcb_flush(m_connection);
}

// Where this holds, read and putPicture copy whole lines instead of converting each pixel.
bool X11Magnifier::plainFormat() const
{
    // The server's pixels as QImage's RGB32 has them, as on every usual
    // little-endian true-colour screen.
    return m_bitsPerPixel == 32 && m_lsbFirst && m_redMask == 0xff0000 && m_greenMask == 0xff00 &&
           m_blueMask == 0xff;
}

QImage X11Magnifier::read(const QRect &rect) const
{
    // Also keeps the division by the height below from dividing by zero.
    if (rect.isEmpty())
        return {};
    XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root,
                                          rect.x(), rect.y(), rect.width(), rect.height(), ~0u),
                            nullptr));
    if (!reply)
        return {};
    const uint8_t *data = xcb_get_image_data(reply.get());
    const int length = xcb_get_image_data_length(reply.get());
    // Taken from the reply so that line padding is counted: three 16-bit pixels are 6 bytes, but 8
    // with lines padded to 32 bits.
    const int bytesPerLine = length / rect.height();
    const int bytesPerPixel = m_bitsPerPixel / 8;
    // Pixels under 16 bits, or lines too short for the width, give a null image rather than a read
    // past the data.
    if (bytesPerPixel < 2 || bytesPerLine < rect.width() * bytesPerPixel)
        return {};
    QImage pixels(rect.size(), QImage::Format_RGB32);
    const bool plain = plainFormat();
    for (int y = 0; y < rect.height(); ++y) {
        const uint8_t *line = data + y * bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(pixels.scanLine(y));
        if (plain) {
            std::memcpy(out, line, size_t(rect.width()) * 4);
            // The server's fourth byte carries no colour and may hold anything, while RGB32
            // expects 0xff there.
            for (int x = 0; x < rect.width(); ++x)
                out[x] |= 0xff000000;
            continue;
        }
        for (int x = 0; x < rect.width(); ++x) {
            const uint8_t *bytes = line + x * bytesPerPixel;
            quint32 value = 0;
            for (int i = 0; i < bytesPerPixel; ++i) {
                // Byte 0 is the lowest on a least-significant-first server and the highest
                // otherwise: with 4 bytes its shift is 0 or 24.
                const int shift = m_lsbFirst ? 8 * i : 8 * (bytesPerPixel - 1 - i);
                value |= quint32(bytes[i]) << shift;
            }
            out[x] = qRgb(magnifier::channelValue(value, m_redMask),
                          magnifier::channelValue(value, m_greenMask),
                          magnifier::channelValue(value, m_blueMask));
        }
    }
    return pixels;
}

QImage X11Magnifier::readUncovered(const QRect &rect) const
{
    QImage pixels = read(rect);
    if (!m_place || pixels.isNull() || m_underneath.isNull())
        return pixels;
    // Where the magnifier is, the screen reads as the magnifier: what was
    // there before it came stands in.
    const QRect covered = rect & *m_place;
    if (covered.isEmpty())
        return pixels;
    QPainter painter(&pixels);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Both offsets are relative to their own image. For a place at (100, 100) and a 20 by 20 rect
    // at (90, 95), the covered part is 10 by 15, drawn at (10, 5) from (0, 0) of the saved pixels.
    painter.drawImage(covered.topLeft() - rect.topLeft(), m_underneath,
                      QRect(covered.topLeft() - m_place->topLeft(), covered.size()));
    return pixels;
}

void X11Magnifier::moveWindow(const QRect &place)
{
    // Read before it covers them.
    QImage underneath = readUncovered(place & m_screenRect);
    const quint32 values[] = {quint32(place.x()), quint32(place.y()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    // Mapped only when it was hidden; later moves just reconfigure it.
    if (!m_place)
        xcb_map_window(m_connection, m_window);
    m_place = place;
    m_underneath = std::move(underneath);
}

// The reverse of read: turns RGB32 into the server's pixel format and uploads it to the pixmap.
// The window shows it only after showAt clears it.
void X11Magnifier::putPicture(const QImage &picture)
{
    const int bytesPerPixel = m_bitsPerPixel / 8;
    // Lines padded to the server's 32-bit scanline unit.
    const int bytesPerLine = (picture.width() * bytesPerPixel + 3) / 4 * 4;
    QByteArray data(bytesPerLine * picture.height(), '\0');
    for (int y = 0; y < picture.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        auto *line = reinterpret_cast<uint8_t *>(data.data()) + y * bytesPerLine;
        if (plainFormat()) {
            std::memcpy(line, in, size_t(picture.width()) * 4);
            continue;
        }
        for (int x = 0; x < picture.width(); ++x) {
            const quint32 value = fromChannel(qRed(in[x]), m_redMask) |
                                  fromChannel(qGreen(in[x]), m_greenMask) |
                                  fromChannel(qBlue(in[x]), m_blueMask);
            for (int i = 0; i < bytesPerPixel; ++i) {
                const int shift = m_lsbFirst ? 8 * i : 8 * (bytesPerPixel - 1 - i);
                line[x * bytesPerPixel + i] = uint8_t(value >> shift);
            }
        }
    }
    // A request has a size limit; large magnifiers go in bands of lines.
    const quint32 maximum = xcb_get_maximum_request_length(m_connection) * 4;
    const int header = 24;
    // With a limit of 262140 bytes and 800 bytes a line, (262140 - 24) / 800 gives 327 lines a
    // request. At least one line is taken, or the loop below would never advance.
    const int linesPerRequest =
        std::max(1, int((maximum - header) / quint32(std::max(1, bytesPerLine))));
    for (int top = 0; top < picture.height(); top += linesPerRequest) {
        const int lines = std::min(linesPerRequest, picture.height() - top);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, m_gc, picture.width(),
                      lines, 0, top, 0, m_screen->root_depth, bytesPerLine * lines,
                      reinterpret_cast<const uint8_t *>(data.constData()) + top * bytesPerLine);
    }
}

QColor X11Magnifier::showAt(QPoint hotspot)
{
    // Clipped to the screen because the server refuses an image request that reaches outside the
    // root.
    const QRect readRect = magnifier::readArea(hotspot) & m_screenRect;
    const QImage pixels = readUncovered(readRect);
    const QColor colour = magnifier::centreColour(pixels, readRect, hotspot);
    const std::optional<QRect> place = magnifier::place(
        hotspot, m_layout, magnifier::monitorAt(hotspot, m_monitors, m_screenRect));
    if (!place) {
        // With no place to show it, the window is hidden and the saved pixels are dropped, so
        // later reads take the screen as it is.
        if (m_place)
            xcb_unmap_window(m_connection, m_window);
        m_place.reset();
        m_underneath = QImage();
    } else {
        putPicture(magnifier::paint(pixels, readRect, hotspot, m_layout));
        // An unchanged place keeps the pixels saved at the last move; only the picture is renewed.
        if (place != m_place)
            moveWindow(*place);
        // Uploading to the pixmap does not repaint the window. Clearing does, from its background,
        // and zero width and height mean the whole window.
        xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
    }
    xcb_flush(m_connection);
    return colour;
}
