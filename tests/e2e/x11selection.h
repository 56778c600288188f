#pragma once

// What the stand-in clipboard programs share: the answer to another program's
// request for a selection.

#include <X11/Xlib.h>

// Tells the requestor that its request is answered: the data is in PROPERTY,
// or with None, that it is refused.
inline void reply(Display *display, const XSelectionRequestEvent &request, Atom property)
{
    XEvent event{};
    event.xselection.type = SelectionNotify;
    event.xselection.requestor = request.requestor;
    event.xselection.selection = request.selection;
    event.xselection.target = request.target;
    event.xselection.property = property;
    event.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &event);
    XFlush(display);
}
