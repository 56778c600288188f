#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// Takes one colour from the screen. Each way of picking (the X server's root
// window, the desktop portal on Wayland) is one subclass; the main window and
// --pick use them through this face only.
class ScreenPicker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a pick. Exactly one of picked, cancelled or failed follows, later
    // or from within start().
    virtual void start() = 0;
    // Ends a pick in progress as a cancel, releasing whatever it holds (a
    // grab, a pending request); nothing happens when no pick is in progress.
    virtual void cancel() = 0;

signals:
    // The colour under the pointer while the pick goes on, where the picker
    // can tell (the X11 picker with its magnifier; the portal cannot).
    void hovered(const QColor &colour);
    void picked(const QColor &colour);
    void cancelled();
    // Picking is not possible here; the message says why, for a message box.
    void failed(const QString &message);
};
