#pragma once

#include "pick/screenpicker.h"

#include <QProcessEnvironment>
#include <QStringView>

#include <functional>
#include <memory>

class QObject;

// The choice of the way to pick a colour from the screen.
namespace screenPicker {

enum class Kind {
    // The desktop portal: in a Wayland session an X client sees the other
    // programs' windows as black, so also when the program runs on XWayland.
    Portal,
    // The X server's own image of the root window.
    X11,
    // Neither, as on the offscreen platform: picking fails with a message.
    Unavailable,
};

// The way to pick in that environment on the Qt platform of that name.
Kind kindFor(const QProcessEnvironment &environment, QStringView platformName);

// A picker for where the program runs now. Nothing of it exists before it is
// asked for, so the program's start pays nothing for picking.
std::unique_ptr<ScreenPicker> make(QObject *parent = nullptr);

// Tests put a picker of their own in; an empty factory restores the real
// choice. Returns the previous one.
using Factory = std::function<std::unique_ptr<ScreenPicker>(QObject *parent)>;
Factory setFactory(Factory factory);

} // namespace screenPicker
