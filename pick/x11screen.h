#pragma once

namespace x11screen {

// The number of the X screen Qt's windows are on (":0.1", from DISPLAY or
// from -display, gives 1), as the Xlib display Qt opened says; -1 where Qt
// opened none.
int qtDefaultScreen();

} // namespace x11screen
