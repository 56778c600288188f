// The X11 picker under a real X server when its grab is taken away under it:
// no other client can end another's grab, but the program's own connection
// can, as a popup of the program does when it closes. The pick must end as
// cancelled, letting go of the pointer too, and not go on picking without a
// grab. Run by pick.sh on its X server, on the xcb platform.

#include "pick/x11picker.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

class tst_pickgrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void keyboardGrabTakenAwayCancels();
};

namespace {

// Whether another client holds the pointer, as a second connection of our own
// finds when it tries to grab it.
bool pointerHeldElsewhere()
{
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    bool held = false;
    if (!xcb_connection_has_error(other)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(
            other,
            xcb_grab_pointer(other, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr);
        held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        std::free(reply);
    }
    xcb_disconnect(other);
    return held;
}

} // namespace

void tst_pickgrab::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_pickgrab::keyboardGrabTakenAwayCancels()
{
    X11Picker picker;
    QSignalSpy hovered(&picker, &ScreenPicker::hovered);
    QSignalSpy picked(&picker, &ScreenPicker::picked);
    QSignalSpy cancelled(&picker, &ScreenPicker::cancelled);
    QSignalSpy failed(&picker, &ScreenPicker::failed);
    picker.start();
    // Once the grab is taken, the magnifier shows the pixel under the pointer.
    QTRY_VERIFY_WITH_TIMEOUT(!hovered.isEmpty() || !failed.isEmpty(), 10000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QVERIFY(pointerHeldElsewhere());

    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_ungrab_keyboard(x11->connection(), XCB_CURRENT_TIME);
    xcb_flush(x11->connection());

    QTRY_COMPARE_WITH_TIMEOUT(cancelled.size(), 1, 3000);
    QVERIFY(picked.isEmpty());
    QVERIFY(failed.isEmpty());
    QVERIFY(!pointerHeldElsewhere());
}

QTEST_MAIN(tst_pickgrab)
#include "pickgrab.moc"
