#!/usr/bin/python3
# Keys, pointer moves and clicks into a GNOME Shell session through Mutter's
# own remote desktop interface, as a remote desktop program would send them:
# the session's only input devices. Absolute pointer moves need a screen cast
# stream of the monitor, which Mutter serves through PipeWire.
#
#   gnomeinput.py
#
# It reads one command a line from standard input and answers each, once
# done, with a line "ok" or "error: WHY" on standard output:
#   key KEY...      presses each key (xdotool's names: ctrl+t, Escape, Return, alt+F7)
#   move X Y        moves the pointer to X, Y on the monitor
#   click           presses and releases the left button
# It ends at the end of its input.
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
SCREEN_CAST = "org.gnome.Mutter.ScreenCast"
# A start that takes longer than this has failed.
START_TIMEOUT_MS = 10000
CALL_TIMEOUT_MS = 5000
BUTTON_LEFT = 0x110

# The keysyms of the keys the tests press by name; any other single
# character is its own keysym.
KEYSYMS = {
    "ctrl": 0xFFE3,
    "shift": 0xFFE1,
    "alt": 0xFFE9,
    "super": 0xFFEB,
    "Escape": 0xFF1B,
    "Return": 0xFF0D,
    "Tab": 0xFF09,
    "space": 0x20,
    "Left": 0xFF51,
    "Up": 0xFF52,
    "Right": 0xFF53,
    "Down": 0xFF54,
    "F7": 0xFFC4,
}

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, parameters=None, reply="()"):
    return bus.call_sync(
        name,
        path,
        interface,
        method,
        parameters,
        GLib.VariantType.new(reply),
        Gio.DBusCallFlags.NONE,
        CALL_TIMEOUT_MS,
        None,
    ).unpack()


def session_id(path):
    return call(
        REMOTE_DESKTOP,
        path,
        "org.freedesktop.DBus.Properties",
        "Get",
        GLib.Variant("(ss)", (REMOTE_DESKTOP + ".Session", "SessionId")),
        "(v)",
    )[0]


def start():
    """Starts a remote desktop session with a screen cast of the primary
    monitor; returns the session's path and the stream's."""
    (desktop,) = call(
        REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP, "CreateSession", None, "(o)"
    )
    (cast,) = call(
        SCREEN_CAST,
        "/org/gnome/Mutter/ScreenCast",
        SCREEN_CAST,
        "CreateSession",
        GLib.Variant("(a{sv})", ({"remote-desktop-session-id": GLib.Variant("s", session_id(desktop))},)),
        "(o)",
    )
    (stream,) = call(
        SCREEN_CAST,
        cast,
        SCREEN_CAST + ".Session",
        "RecordMonitor",
        GLib.Variant("(sa{sv})", ("", {})),
        "(o)",
    )
    added = []
    loop = GLib.MainLoop()

    def stream_added(*_):
        added.append(True)
        loop.quit()

    bus.signal_subscribe(
        SCREEN_CAST,
        SCREEN_CAST + ".Stream",
        "PipeWireStreamAdded",
        stream,
        None,
        Gio.DBusSignalFlags.NONE,
        stream_added,
    )
    call(REMOTE_DESKTOP, desktop, REMOTE_DESKTOP + ".Session", "Start")
    GLib.timeout_add(START_TIMEOUT_MS, loop.quit)
    if not added:
        loop.run()
    if not added:
        raise RuntimeError("the screen cast stream did not start within %d ms" % START_TIMEOUT_MS)
    return desktop, stream


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1:
        return ord(name)
    raise ValueError("no key named %r" % name)


def main():
    try:
        desktop, stream = start()
    except (GLib.Error, RuntimeError) as error:
        print("error: %s" % error, flush=True)
        return 1
    session = REMOTE_DESKTOP + ".Session"

    def key(symbol, pressed):
        call(REMOTE_DESKTOP, desktop, session, "NotifyKeyboardKeysym", GLib.Variant("(ub)", (symbol, pressed)))

    def button(pressed):
        call(REMOTE_DESKTOP, desktop, session, "NotifyPointerButton", GLib.Variant("(ib)", (BUTTON_LEFT, pressed)))

    print("ok", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if not words:
                raise ValueError("an empty command")
            if words[0] == "key":
                for spec in words[1:]:
                    symbols = [keysym(name) for name in spec.split("+")]
                    for symbol in symbols:
                        key(symbol, True)
                    for symbol in reversed(symbols):
                        key(symbol, False)
            elif words[0] == "move" and len(words) == 3:
                call(
                    REMOTE_DESKTOP,
                    desktop,
                    session,
                    "NotifyPointerMotionAbsolute",
                    GLib.Variant("(sdd)", (stream, float(words[1]), float(words[2]))),
                )
            elif words == ["click"]:
                button(True)
                button(False)
            else:
                raise ValueError("no command %r" % line.strip())
        except (GLib.Error, ValueError) as error:
            print("error: %s" % error, flush=True)
            continue
        print("ok", flush=True)
    return 0


sys.exit(main())
