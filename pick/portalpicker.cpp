#include "pick/portalpicker.h"

void PortalPicker::start()
{
    emit failed(tr("Picking a colour from the screen on Wayland needs the desktop portal "
                   "(xdg-desktop-portal) with a backend that can pick colours: GNOME's, "
                   "KDE's, or wlroots' with grim and slurp."));
}

void PortalPicker::cancel() {}
