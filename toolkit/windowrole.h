#pragma once

// Assistive technology sees a window built on a plain QWidget, as the readme
// viewer and the about window are, as an unnamed filler panel rather than a
// window, so a screen reader does not announce it when it opens or gets the
// focus. After this call such windows are windows to it, named by their title.
namespace windowRole {

// Call it first in the window's constructor, before the title is set: Qt 6.8
// makes a window's interface when its title changes and keeps that one for
// the window's life, so a later call comes too late for the first window.
// Safe to call more than once; every call after the first does nothing.
void presentPlainWidgetsAsWindows();

} // namespace windowRole
