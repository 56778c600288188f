#pragma once

#include "toolkit/signalwatcher.h"

#include <QObject>

class frmMain;

// The end of a session. SIGTERM (a logout, a shutdown, `kill`), SIGHUP (the
// terminal went away) and SIGINT (Ctrl+C) close the program the way the main
// window's close box does, so the colour and the place are saved, and the
// program then ends with status 0. A session manager that asks the program to
// save gets the state saved, and the program goes on.
class SessionEnd : public QObject
{
    Q_OBJECT
public:
    explicit SessionEnd(frmMain *window);

    void endSession();
    void saveSession();

private:
    frmMain *m_window;
    SignalWatcher m_signals;
};
