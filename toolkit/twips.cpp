/*
 * Converts between twips and device pixels, horizontally by the device's X DPI and vertically by
 * its Y DPI. Only the way to pixels rounds; the way back keeps fractions.
 */
#include "toolkit/twips.h"

#include <QPaintDevice>
#include <cmath>

namespace twips {
namespace {
constexpr double perInch = 1440.0;

// At 96 DPI 100 twips are 6.67 and give 7 pixels; lround takes halves away from zero.
int toPixels(double value, int dpi)
{
    return static_cast<int>(std::lround(value * dpi / perInch));
}
} // namespace

int toPixelsX(double value, const QPaintDevice *device)
{
    return toPixels(value, device->logicalDpiX());
}

int toPixelsY(double value, const QPaintDevice *device)
{
    return toPixels(value, device->logicalDpiY());
}

double fromPixelsX(int pixels, const QPaintDevice *device)
{
    return pixels * perInch / device->logicalDpiX();
}

double fromPixelsY(int pixels, const QPaintDevice *device)
{
    return pixels * perInch / device->logicalDpiY();
}

QPoint point(double left, double top, const QPaintDevice *device)
{
    return {toPixelsX(left, device), toPixelsY(top, device)};
}

QSize size(double width, double height, const QPaintDevice *device)
{
    return {toPixelsX(width, device), toPixelsY(height, device)};
}

// Position and size round separately: at 96 DPI left 7 and width 7 both become 0, though 14 twips
// alone give 1.
QRect rect(double left, double top, double width, double height, const QPaintDevice *device)
{
    return {point(left, top, device), size(width, height, device)};
}

} // namespace twips
