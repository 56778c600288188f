#pragma once

#include "pick/pickinput.h"
#include "pick/screenpicker.h"

#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <memory>

// Picks on X11: grabs the pointer and the keyboard on the root window and
// reads the pixel under the hotspot from the X server's image of the root, in
// device pixels, never through Qt's logical coordinates that scaling rounds.
// A magnifier follows the pointer. The grab ends however the pick ends, and
// when the picker goes.
class X11Picker : public ScreenPicker, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit X11Picker(QObject *parent = nullptr);
    ~X11Picker() override;

    void start() override;
    void cancel() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab;

    void begin();
    void showAt(QPoint hotspot);
    void take();
    // Takes the pixel or cancels, as KIND says; moves and nothing are left to
    // the caller.
    void takeOrCancel(pickInput::Kind kind);
    // Lets go of the pointer, the keyboard and the magnifier.
    void release();

    std::unique_ptr<Grab> m_grab;
    bool m_starting = false;
};
