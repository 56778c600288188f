#include "pick/x11picker.h"

void X11Picker::start()
{
    emit failed(QStringLiteral("Picking a colour from the screen on X11 is not available yet."));
}

void X11Picker::cancel() {}
