#pragma once

class QWidget;

// Qt ends the program when its last normal window closes, but it does not count
// tool windows: closing the main window would quit while the readme viewer or
// the about window is still open. The program's windows register here instead,
// and the program ends when the last registered window has been closed.
namespace windowLifetime {

// Call once at start, before any window is shown.
void takeOver();

// Registers a top-level window whose closing may end the program.
void keepsProgramRunning(QWidget *window);

// Shows the window, or brings it forward when it is shown already, and gives
// it the focus.
void bringUp(QWidget *window);

// Qt deletes a window's controls in ~QWidget, after the window's own class is
// gone, and first closes the window if it is still shown: the control with the
// focus loses it there, and a line edit emits editingFinished. A slot of the
// window that ran then would run on a half-destroyed object. A window whose
// slots take its controls' signals calls this first in its destructor.
void detachControls(QWidget *window);

} // namespace windowLifetime
