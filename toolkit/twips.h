#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QPaintDevice;

// The program's windows are laid out in twips, 1440 to the inch. Everything is
// converted through the device's logical DPI and rounded only at the end, so
// that 15 twips make one pixel at the usual 96 DPI.
namespace twips {

int toPixelsX(double twips, const QPaintDevice *device);
int toPixelsY(double twips, const QPaintDevice *device);
double fromPixelsX(int pixels, const QPaintDevice *device);
double fromPixelsY(int pixels, const QPaintDevice *device);

QPoint point(double left, double top, const QPaintDevice *device);
QSize size(double width, double height, const QPaintDevice *device);
QRect rect(double left, double top, double width, double height, const QPaintDevice *device);

} // namespace twips
