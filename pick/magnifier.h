#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The magnifier beside the pointer while picking on X11, as plain functions:
// its size, where it goes, the pixels it reads and the picture it shows. All
// in device pixels, the X server's own.
namespace magnifier {

// The pixels read around the hotspot, in each direction the same count.
constexpr int cells = 15;

struct Layout
{
    // Device pixels to a read pixel.
    int zoom;
    // The strip under the pixels that holds the colour's HTML code.
    int textHeight;
    // Between the read pixels and the magnifier's nearest corner.
    int gap;
    // The whole magnifier: the pixels, a one-pixel border and the strip.
    QSize size;
};

// At 8 times for a screen at 1x, and as much larger as the screen is scaled,
// so that the magnifier has the same size to the eye.
Layout layoutFor(qreal devicePixelRatio);

// The cells x cells pixels centred on the hotspot.
QRect readArea(QPoint hotspot);

// The monitor the point is on; where it is on none (between monitors of
// different sizes), the nearest; without monitors, the whole screen.
QRect monitorAt(QPoint point, const QList<QRect> &monitors, const QRect &screen);

// Where the magnifier goes: wholly on the monitor, clear of the read pixels
// (so it never covers the hotspot and never shows in what it reads), beside
// the pointer, preferably below and to the right. Nothing where no such place
// exists on a monitor too small for it.
std::optional<QRect> place(QPoint hotspot, const Layout &layout, const QRect &monitor);

// The pointer moved by an arrow key: one step onto any monitor, and where that
// leaves every monitor, held to the edge of the one it is on.
QPoint movedPointer(QPoint from, QPoint step, const QList<QRect> &monitors, const QRect &screen);

// One channel of a true-colour pixel as the X server stores it, the channel's
// bits given by its mask in the visual (5 or 6 bits at depth 16, 8 at 24, 10
// at 30), scaled to 0..255 and rounded to the nearest.
int channelValue(quint32 pixel, quint32 mask);

// The colour of the hotspot in pixels read from the screen at readRect.
QColor centreColour(const QImage &pixels, const QRect &readRect, QPoint hotspot);

// The text under the enlarged pixels: the hotspot's HTML code, or nothing
// where the hotspot is off the pixels read.
QString codeShown(const QImage &pixels, const QRect &readRect, QPoint hotspot);

// The magnifier's picture: the pixels around the hotspot enlarged (those off
// the screen grey), the hotspot's pixel framed, its HTML code underneath.
// pixels holds the screen at readRect, the part of readArea(hotspot) that is
// on the screen.
QImage paint(const QImage &pixels, const QRect &readRect, QPoint hotspot, const Layout &layout);

} // namespace magnifier
