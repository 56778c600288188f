/*
 * Computes the geometry and the picture of a magnifier for the pixels around a hotspot, without
 * any state of its own. A Layout from layoutFor goes into place, which finds a spot on a monitor,
 * and into paint, which draws the picture at that size. The image passed in starts at readRect's
 * top-left corner, so screen points are turned into image points by subtracting that corner.
 * movedPointer and monitorAt work on the monitor rectangles alone, and channelValue on one raw
 * pixel.
 */
#include "pick/magnifier.h"

#include "colour/colour.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace magnifier {
namespace {

// 15 / 2 gives 7, so seven cells lie on each side of the hotspot's own. An even count of cells
// would have no middle one.
constexpr int half = cells / 2;

// QRect's right() is left + width - 1, hence the + 1: in an area from 0 to 99 a width of 30 may
// start at 70 at most. The std::max keeps the upper bound from dropping below the lower one, which
// std::clamp forbids. A rectangle larger than the area therefore starts at its left or top edge
// and sticks out, so the caller has to check the result.
QRect clampedInto(QRect rect, const QRect &area)
{
    rect.moveLeft(std::clamp(rect.left(), area.left(),
                             std::max(area.left(), area.right() - rect.width() + 1)));
    rect.moveTop(std::clamp(rect.top(), area.top(),
                            std::max(area.top(), area.bottom() - rect.height() + 1)));
    return rect;
}

// Zero for a point inside the rectangle. The square root is left out because monitorAt only
// compares distances, and the products are taken in 64 bits.
qint64 squaredDistance(QPoint point, const QRect &rect)
{
    const qint64 dx = point.x() < rect.left()    ? rect.left() - point.x()
                      : point.x() > rect.right() ? point.x() - rect.right()
                                                 : 0;
    const qint64 dy = point.y() < rect.top()      ? rect.top() - point.y()
                      : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                  : 0;
    return dx * dx + dy * dy;
}

} // namespace

Layout layoutFor(qreal devicePixelRatio)
{
    // A ratio below 1 counts as 1. At 1.5 the zoom is 12, the strip 27 and the gap 18, which makes
    // the whole 182 by 209 pixels.
    const qreal ratio = std::max<qreal>(1, devicePixelRatio);
    const int zoom = int(std::lround(8 * ratio));
    const int textHeight = int(std::lround(18 * ratio));
    const int gap = int(std::lround(12 * ratio));
    return {zoom, textHeight, gap, QSize(cells * zoom + 2, cells * zoom + 2 + textHeight)};
}

QRect readArea(QPoint hotspot)
{
    return QRect(hotspot - QPoint(half, half), QSize(cells, cells));
}

QRect monitorAt(QPoint point, const QList<QRect> &monitors, const QRect &screen)
{
    const QRect *nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &monitor : monitors) {
        const qint64 distance = squaredDistance(point, monitor);
        // A monitor containing the point has distance 0 and cannot be beaten. On a tie the earlier
        // one in the list stays.
        if (distance < nearestDistance) {
            nearest = &monitor;
            nearestDistance = distance;
        }
    }
    return nearest ? *nearest : screen;
}

std::optional<QRect> place(QPoint hotspot, const Layout &layout, const QRect &monitor)
{
    const QRect avoid = readArea(hotspot);
    // Counted from the hotspot, past the read pixels. At a gap of 12 this is 19: the read pixels
    // end at hotspot + 7 and the magnifier starts at hotspot + 19. The + 1 in left and above
    // mirrors this, putting its last column or row at hotspot - 19.
    const int near = half + layout.gap;
    const int w = layout.size.width();
    const int h = layout.size.height();
    const int right = hotspot.x() + near;
    const int left = hotspot.x() - near - w + 1;
    const int below = hotspot.y() + near;
    const int above = hotspot.y() - near - h + 1;
    // The order is the order of preference, for both loops below.
    const QRect corners[] = {QRect(right, below, w, h), QRect(left, below, w, h),
                             QRect(right, above, w, h), QRect(left, above, w, h)};
    for (const QRect &candidate : corners) {
        if (monitor.contains(candidate))
            return candidate;
    }
    // On a monitor too narrow or too low for a corner: slid along its edge,
    // as long as it stays clear of the read pixels.
    for (const QRect &candidate : corners) {
        // Sliding can push a corner back over the read pixels, and a magnifier larger than the
        // monitor still sticks out, so both are checked again.
        const QRect slid = clampedInto(candidate, monitor);
        if (monitor.contains(slid) && !slid.intersects(avoid))
            return slid;
    }
    return std::nullopt;
}

QPoint movedPointer(QPoint from, QPoint step, const QList<QRect> &monitors, const QRect &screen)
{
    const QPoint to = from + step;
    const QList<QRect> areas = monitors.isEmpty() ? QList<QRect>{screen} : monitors;
    for (const QRect &area : areas) {
        if (area.contains(to))
            return to;
    }
    // The monitor is chosen by the starting point, not the target, so a step into a gap stays on
    // the present one: from x 1915 on a monitor ending at 1919, a step of 10 stops at 1919.
    const QRect area = monitorAt(from, areas, screen);
    return QPoint(std::clamp(to.x(), area.left(), area.right()),
                  std::clamp(to.y(), area.top(), area.bottom()));
}

int channelValue(quint32 pixel, quint32 mask)
{
    // Without a set bit the shift would be 32, which is undefined for a 32-bit value, and max
    // would give no divisor.
    if (!mask)
        return 0;
    // Moves the channel down to bit 0, where max is its largest value. For the mask 0xF800 the
    // shift is 11 and max 31, so a stored 16 becomes (16 * 255 + 15) / 31 = 132; adding max / 2
    // does the rounding.
    const int shift = std::countr_zero(mask);
    const quint32 max = mask >> shift;
    // In 64 bits: a mask of up to 32 bits times 255 does not fit in 32.
    return int((quint64((pixel & mask) >> shift) * 255 + max / 2) / max);
}

QColor centreColour(const QImage &pixels, const QRect &readRect, QPoint hotspot)
{
    const QPoint at = hotspot - readRect.topLeft();
    // An invalid QColor stands for "no pixel here"; codeShown tests for it and paint then leaves
    // the strip empty. The image is checked as well as readRect, as it may be smaller.
    if (!readRect.contains(hotspot) || !pixels.rect().contains(at))
        return {};
    return QColor::fromRgb(pixels.pixel(at));
}

QString codeShown(const QImage &pixels, const QRect &readRect, QPoint hotspot)
{
    const QColor colour = centreColour(pixels, readRect, hotspot);
    if (!colour.isValid())
        return {};
    return colourCode(CodeFormat::Html, colour);
}

QImage paint(const QImage &pixels, const QRect &readRect, QPoint hotspot, const Layout &layout)
{
    QImage picture(layout.size, QImage::Format_RGB32);
    // What stays black after the drawing below is the border; that is why the cells start at 1 and
    // not 0.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    const QRect area = readArea(hotspot);
    const int zoom = layout.zoom;
    // Off the screen: grey.
    painter.fillRect(QRect(1, 1, cells * zoom, cells * zoom), QColor(128, 128, 128));
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            const QPoint screenPoint = area.topLeft() + QPoint(x, y);
            if (!readRect.contains(screenPoint))
                continue;
            const QPoint inPixels = screenPoint - readRect.topLeft();
            if (!pixels.rect().contains(inPixels))
                continue;
            painter.fillRect(QRect(1 + x * zoom, 1 + y * zoom, zoom, zoom),
                             QColor::fromRgb(pixels.pixel(inPixels)));
        }
    }
    // The hotspot's pixel in a black and a white frame, seen on any colour.
    const QRect centre(1 + half * zoom, 1 + half * zoom, zoom, zoom);
    painter.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height.
    // This black frame thus runs just outside the enlarged pixel, and the white one on its
    // outermost pixels.
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::white);
    painter.drawRect(centre.adjusted(0, 0, -1, -1));

    const QRect strip(1, 1 + cells * zoom, cells * zoom, layout.textHeight - 1);
    painter.fillRect(strip, Qt::white);
    const QString code = codeShown(pixels, readRect, hotspot);
    if (!code.isEmpty()) {
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(std::max(8, layout.textHeight * 2 / 3));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(strip, Qt::AlignCenter, code);
    }
    return picture;
}

} // namespace magnifier
