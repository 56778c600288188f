#pragma once

#include "pick/screenpicker.h"

// Picks on X11: grabs the pointer and the keyboard on the root window and
// reads the pixel under the hotspot from the X server's image of the root, in
// device pixels. A magnifier follows the pointer.
class X11Picker : public ScreenPicker
{
    Q_OBJECT
public:
    using ScreenPicker::ScreenPicker;

    void start() override;
    void cancel() override;
};
