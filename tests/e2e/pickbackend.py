#!/usr/bin/python3
# A desktop portal backend that stands in for a person who cancels: its
# PickColor answers "cancelled" (1), as GNOME's and KDE's pickers do when the
# user presses Esc there (wlroots' backend cannot tell a cancel from a
# failure). The real xdg-desktop-portal calls it; each call is logged.
#
#   pickbackend.py LOG
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.impl.portal.desktop.huevixtest"
XML = """<node><interface name="org.freedesktop.impl.portal.Screenshot">
<method name="Screenshot"><arg type="o" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
<arg type="u" direction="out"/><arg type="a{sv}" direction="out"/></method>
<method name="PickColor"><arg type="o" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
<arg type="u" direction="out"/><arg type="a{sv}" direction="out"/></method>
<property name="version" type="u" access="read"/>
</interface></node>"""

log_path = sys.argv[1]


def method_call(connection, sender, path, interface, method, parameters, invocation):
    with open(log_path, "a") as log:
        log.write(method + "\n")
    invocation.return_value(GLib.Variant("(ua{sv})", (1, {})))


def get_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 2)


def bus_acquired(connection, name):
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    connection.register_object("/org/freedesktop/portal/desktop", info, method_call,
                               get_property, None)


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, bus_acquired, None,
                 lambda *_: loop.quit())
loop.run()
