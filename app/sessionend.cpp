#include "app/sessionend.h"

#include "app/frmMain.h"
#include "options/frmOptions.h"

#include <QApplication>
#include <QPushButton>

SessionEnd::SessionEnd(frmMain *window) : m_window(window), m_signals({SIGTERM, SIGHUP, SIGINT})
{
    connect(&m_signals, &SignalWatcher::received, this, &SessionEnd::endSession);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::saveSession);
}

void SessionEnd::endSession()
{
    // A pick in progress lets go of the pointer and the keyboard first and
    // puts the colour held before it back, which the close then saves.
    m_window->cancelPick();
    // The main window refuses to close while the options window keeps it
    // disabled; the options end as their Cancel button ends them.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *options = qobject_cast<frmOptions *>(window);
        if (options && options->isVisible())
            options->cmdCancel->click();
    }
    // A main window closed before has saved already.
    if (m_window->isVisible())
        m_window->close();
    // The readme viewer, the about window or a message box would keep the
    // program running, but the session is ending. The program then ends as it
    // always does, with its last window.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->close();
    }
}

void SessionEnd::saveSession()
{
    m_window->saveCurrentState();
}
