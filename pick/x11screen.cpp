#include "pick/x11screen.h"

#include <QGuiApplication>

// Last: Xlib defines names (None, Bool, Status) that Qt's headers use too.
#include <X11/Xlib.h>

namespace x11screen {

int qtDefaultScreen()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    return display ? DefaultScreen(display) : -1;
}

} // namespace x11screen
