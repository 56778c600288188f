/*
 * Runs a pick on X11 from the grab of pointer and keyboard to the one signal that ends it. start()
 * defers to begin(), which takes the grabs, builds the magnifier and installs the native event
 * filter; from then on the filter turns X events into moves, a take or a cancel. All that a pick
 * holds sits in m_grab, and release() is the single place that gives it back. The ending signals
 * are emitted after release(), so a slot may start the next pick at once. Since release() destroys
 * the Grab, no code may touch m_grab after a call that can end the pick.
 */
#include "pick/x11picker.h"

#include "pick/x11screen.h"

#include "pick/pickinput.h"
#include "pick/x11magnifier.h"
#include "pick/xcbreply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The crosshair of X's cursor font.
constexpr uint16_t crosshairGlyph = 34;

// The default text also serves for status 255, which begin() passes when no reply came at all.
QString grabProblem(uint8_t status, const char *what)
{
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
        return QStringLiteral("Another program holds the %1, so the colour cannot be picked "
                              "from the screen now. Try again when it has let go.")
            .arg(QLatin1String(what));
    case XCB_GRAB_STATUS_FROZEN:
        return QStringLiteral("The %1 is frozen by another program, so the colour cannot be "
                              "picked from the screen now.")
            .arg(QLatin1String(what));
    default:
        break;
    }
    return QStringLiteral("The X server did not give this program the %1 (status %2), so the "
                          "colour cannot be picked from the screen.")
        .arg(QLatin1String(what))
        .arg(status);
}

// The screen Qt's own windows are on (":0.1" is the second), as the display
// Qt opened says, or as DISPLAY names it where Qt opened no Xlib display; the
// first where that names none the server has.
xcb_screen_t *defaultScreen(xcb_connection_t *connection)
{
    int wanted = x11screen::qtDefaultScreen();
    if (wanted < 0) {
        char *host = nullptr;
        int display = 0;
        // The null name makes xcb read DISPLAY. It allocates the host string, which is not needed
        // here but has to be freed.
        if (!xcb_parse_display(nullptr, &host, &display, &wanted))
            wanted = 0;
        std::free(host);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    xcb_screen_t *first = it.data;
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it)) {
        if (i == wanted)
            return it.data;
    }
    return first;
}

} // namespace

// What a pick in progress holds on the X server.
struct X11Picker::Grab
{
    // Borrowed from Qt, so release() never closes it.
    xcb_connection_t *connection = nullptr;
    xcb_screen_t *screen = nullptr;
    xcb_cursor_t cursor = XCB_NONE;
    // The two flags are set only after the server confirmed each grab, so release() undoes just
    // what was obtained.
    bool pointerGrabbed = false;
    bool keyboardGrabbed = false;
    // The root window's events as Qt had selected them, put back at the end.
    std::optional<uint32_t> rootEvents;
    // Null until both grabs have succeeded.
    std::unique_ptr<X11Magnifier> magnifier;
    // In device pixels of the root window.
    QPoint hotspot;
    // The colour last sent with hovered(); it starts invalid, so the first valid colour is always
    // sent.
    QColor shown;
    // Indexed by X button number. X counts from 1, so entries 1 to 3 are used, and wheel buttons,
    // from 4 up, fall outside.
    bool buttonDown[4] = {};
    // The keyboard's keysyms, the first of each keycode.
    uint8_t firstKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;

    // With first keycode 8 and 7 keysyms per keycode, keycode 9 gives index 7, the first keysym of
    // the second key. A keycode out of range, or an empty table, gives 0, which is X's "no
    // symbol".
    xcb_keysym_t keysymOf(uint8_t keycode) const
    {
        const size_t at = size_t(keycode - firstKeycode) * size_t(keysymsPerKeycode);
        return keycode >= firstKeycode && at < keysyms.size() ? keysyms[at] : 0;
    }
};

X11Picker::X11Picker(QObject *parent) : ScreenPicker(parent) {}

// Ends a running pick without any signal. A begin() still waiting is dropped by the timer, since
// the picker is its context object.
X11Picker::~X11Picker()
{
    release();
}

void X11Picker::start()
{
    if (m_grab || m_starting)
        return;
    // A menu that chose this item still holds the pointer until it has closed;
    // the grab comes after it.
    m_starting = true;
    QTimer::singleShot(0, this, &X11Picker::begin);
}

void X11Picker::begin()
{
    // cancel() may have come between start() and this call. If start() was then called again, two
    // timers are pending: the first begins the pick, and the second finds m_starting false and
    // returns.
    if (!m_starting)
        return;
    m_starting = false;
    // The interface is null where Qt runs on a platform other than xcb.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        emit failed(QStringLiteral("Picking a colour from the screen here needs the X11 "
                                   "platform (xcb)."));
        return;
    }
    auto grab = std::make_unique<Grab>();
    grab->connection = connection;
    grab->screen = defaultScreen(connection);
    const xcb_window_t root = grab->screen->root;
    // Stored before anything is requested, so that release() can free whatever exists by the time
    // a step fails. The reference stays good until release() destroys the Grab, which is why each
    // failed check below returns at once.
    m_grab = std::move(grab);
    Grab &g = *m_grab;

    const xcb_font_t font = xcb_generate_id(connection);
    xcb_open_font(connection, font, 6, "cursor");
    g.cursor = xcb_generate_id(connection);
    // In the cursor font each shape's mask is the glyph after it; the crosshair is black with a
    // white outline. The cursor outlives the font, which is closed right away.
    xcb_create_glyph_cursor(connection, g.cursor, font, font, crosshairGlyph, crosshairGlyph + 1, 0,
                            0, 0, 0xffff, 0xffff, 0xffff);
    xcb_close_font(connection, font);

    // Whether the X server's reply gave the grab of WHAT; if not, lets go of
    // all that was taken and says why.
    const auto granted = [this](const auto &reply, const char *what) {
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            return true;
        // The text is made before release() and sent after it, so the slot already finds the
        // picker idle.
        const QString problem = grabProblem(reply ? reply->status : 255, what);
        release();
        emit failed(problem);
        return false;
    };
    // Owner events are off (the 0), so pointer events are reported on the root window even over
    // this program's own windows; the event filter relies on that. Asynchronous modes keep events
    // flowing during the grab.
    XcbReply<xcb_grab_pointer_reply_t> pointer(xcb_grab_pointer_reply(
        connection,
        xcb_grab_pointer(connection, 0, root,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                             XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, g.cursor,
                         XCB_CURRENT_TIME),
        nullptr));
    if (!granted(pointer, "pointer"))
        return;
    g.pointerGrabbed = true;
    XcbReply<xcb_grab_keyboard_reply_t> keyboard(
        xcb_grab_keyboard_reply(connection,
                                xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    // If the keyboard is refused, the pointer already taken is let go as well.
    if (!granted(keyboard, "keyboard"))
        return;
    g.keyboardGrabbed = true;

    // A grab taken away (by a popup of this program letting go, say) shows
    // as the root window losing the focus it had through the grab.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, root), nullptr));
    if (attributes) {
        g.rootEvents = attributes->your_event_mask;
        // Setting an event mask replaces this connection's whole selection, and Qt shares the
        // connection, so the bit is added to what was selected already.
        const uint32_t events = attributes->your_event_mask | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    }

    const xcb_setup_t *setup = xcb_get_setup(connection);
    g.firstKeycode = setup->min_keycode;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                 setup->max_keycode - setup->min_keycode + 1),
        nullptr));
    // Without a mapping the table stays empty and every key reads as 0, but the mouse buttons
    // still work.
    if (mapping) {
        g.keysymsPerKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        g.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    }

    const QScreen *screen = QGuiApplication::primaryScreen();
    g.magnifier = std::make_unique<X11Magnifier>(connection, g.screen,
                                                 screen ? screen->devicePixelRatio() : 1.0);
    // Installed only now, because the filter's events reach showAt(), which needs the magnifier.
    qGuiApp->installNativeEventFilter(this);

    XcbReply<xcb_query_pointer_reply_t> where(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    // Shows the magnifier before the first motion; the screen's centre stands in when the server
    // does not tell the pointer's place.
    showAt(where ? QPoint(where->root_x, where->root_y) : g.magnifier->screenRect().center());
}

// Only while a pick holds its grab: begin() and the event filter call it
// after the magnifier exists.
void X11Picker::showAt(QPoint hotspot)
{
    m_grab->hotspot = hotspot;
    const QColor colour = m_grab->magnifier->showAt(hotspot);
    if (colour.isValid() && colour != m_grab->shown) {
        // Stored before the signal: a slot that calls cancel() destroys the Grab, so nothing may
        // use it after the emit.
        m_grab->shown = colour;
        emit hovered(colour);
    }
}

void X11Picker::take()
{
    // The pixel under the hotspot now, whatever was shown last.
    const QColor colour = m_grab->magnifier->showAt(m_grab->hotspot);
    // The magnifier has to be read before this, as it goes with the Grab.
    release();
    if (colour.isValid())
        emit picked(colour);
    else
        emit failed(QStringLiteral("The X server did not give the colour of the pixel under "
                                   "the pointer."));
}

void X11Picker::takeOrCancel(pickInput::Kind kind)
{
    switch (kind) {
    case pickInput::Kind::Take:
        take();
        break;
    case pickInput::Kind::Cancel:
        cancel();
        break;
    case pickInput::Kind::Move:
    case pickInput::Kind::None:
        break;
    }
}

// Covers both stages of a pick. While begin() is still waiting there is nothing to release, but
// cancelled() is sent all the same, so every accepted start() gets its one answer.
void X11Picker::cancel()
{
    if (!m_grab && !m_starting)
        return;
    m_starting = false;
    release();
    emit cancelled();
}

void X11Picker::release()
{
    if (!m_grab)
        return;
    // Taking the Grab out of the member first makes the picker idle straight away, and a second
    // call returns at once.
    const std::unique_ptr<Grab> g = std::move(m_grab);
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    xcb_connection_t *connection = g->connection;
    if (g->keyboardGrabbed)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    if (g->pointerGrabbed)
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    // Set only if the root's attributes could be read; otherwise the selection was never changed.
    if (g->rootEvents)
        xcb_change_window_attributes(connection, g->screen->root, XCB_CW_EVENT_MASK,
                                     &*g->rootEvents);
    if (g->cursor != XCB_NONE)
        xcb_free_cursor(connection, g->cursor);
    g->magnifier.reset();
    // Without the flush the ungrab requests could wait in xcb's buffer while the whole desktop
    // stays without pointer and keyboard.
    xcb_flush(connection);
}

// Returning true keeps an event from Qt. Events reported on windows other than the root are left
// to Qt.
bool X11Picker::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_grab || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const xcb_window_t root = m_grab->screen->root;
    // The top bit only marks events another client sent with SendEvent; without the mask those
    // would match no case.
    switch (event->response_type & 0x7f) {
    case XCB_MOTION_NOTIFY: {
        const auto *motion = reinterpret_cast<const xcb_motion_notify_event_t *>(event);
        if (motion->event != root)
            return false;
        showAt(QPoint(motion->root_x, motion->root_y));
        return true;
    }
    case XCB_BUTTON_PRESS: {
        const auto *press = reinterpret_cast<const xcb_button_press_event_t *>(event);
        if (press->event != root)
            return false;
        // A press is only noted here; the release acts on it. Wheel buttons are not noted but are
        // still kept from Qt.
        if (press->detail < std::size(m_grab->buttonDown))
            m_grab->buttonDown[press->detail] = true;
        m_grab->hotspot = QPoint(press->root_x, press->root_y);
        return true;
    }
    case XCB_BUTTON_RELEASE: {
        // On the release, so that no window gets a release without its press.
        const auto *button = reinterpret_cast<const xcb_button_release_event_t *>(event);
        if (button->event != root)
            return false;
        // Ignores a release whose press came before the grab, such as that of a button still held
        // when the pick began; otherwise it would end the pick by itself.
        if (button->detail >= std::size(m_grab->buttonDown) || !m_grab->buttonDown[button->detail])
            return true;
        m_grab->buttonDown[button->detail] = false;
        m_grab->hotspot = QPoint(button->root_x, button->root_y);
        // This can destroy the Grab, so the button and the hotspot are updated before it.
        takeOrCancel(pickInput::forButton(button->detail).kind);
        return true;
    }
    case XCB_KEY_PRESS: {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->event != root)
            return false;
        // The event carries a keycode, which depends on the keyboard; the table turns it into a
        // keysym first.
        const pickInput::Action action =
            pickInput::forKey(m_grab->keysymOf(key->detail), key->state & XCB_MOD_MASK_SHIFT);
        switch (action.kind) {
        case pickInput::Kind::Take:
        case pickInput::Kind::Cancel:
            takeOrCancel(action.kind);
            break;
        case pickInput::Kind::Move: {
            const QPoint to =
                magnifier::movedPointer(m_grab->hotspot, action.step, m_grab->magnifier->monitors(),
                                        m_grab->magnifier->screenRect());
            // With no source window and the root as destination, the coordinates are absolute
            // positions on the root.
            xcb_warp_pointer(m_grab->connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(to.x()),
                             int16_t(to.y()));
            // The warp's motion event shows it; until it comes, arrows go on
            // from here.
            m_grab->hotspot = to;
            xcb_flush(m_grab->connection);
            break;
        }
        case pickInput::Kind::None:
            break;
        }
        return true;
    }
    case XCB_KEY_RELEASE:
        // Swallowed like the presses, so that Qt sees no key release without its press.
        return reinterpret_cast<const xcb_key_release_event_t *>(event)->event == root;
    case XCB_FOCUS_OUT: {
        const auto *focus = reinterpret_cast<const xcb_focus_out_event_t *>(event);
        // Only a focus loss caused by the end of a grab counts; ordinary focus changes do not end
        // the pick.
        if (focus->event != root || focus->mode != XCB_NOTIFY_MODE_UNGRAB)
            return false;
        // The grab is gone: the pick ends as cancelled, and what is left is
        // let go too.
        cancel();
        return false;
    }
    default:
        break;
    }
    return false;
}
