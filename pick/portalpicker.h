#pragma once

#include "pick/screenpicker.h"

// Picks through the desktop portal (org.freedesktop.portal.Screenshot's
// PickColor): on Wayland an X client sees other programs' windows as black, so
// the compositor's own picker is the only exact one there.
class PortalPicker : public ScreenPicker
{
    Q_OBJECT
public:
    using ScreenPicker::ScreenPicker;

    void start() override;
    void cancel() override;
};
