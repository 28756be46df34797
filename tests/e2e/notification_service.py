#!/usr/bin/python3
"""A stand-in for the desktop's notification service, for tests: it owns
org.freedesktop.Notifications on the session bus, answers each Notify with a number of its own and
prints the call on a line of its own, "notify " and the call's arguments as JSON (app, replaces,
icon, summary, body, actions, hints, timeout). Runs until it is stopped; prints READY once it owns
its name.
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def plain(value):
    """A D-Bus value as JSON takes it: the bindings' types are subclasses of Python's own, bytes aside."""
    if isinstance(value, dict):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value]
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Byte, int)):
        return int(value)
    if isinstance(value, float):
        return float(value)
    return str(value)


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self._count = 0

    @dbus.service.method(SERVICE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self._count += 1
        call = {"app": app, "replaces": replaces, "icon": icon, "summary": summary, "body": body,
                "actions": actions, "hints": hints, "timeout": timeout}
        print("notify " + json.dumps(plain(call), sort_keys=True), flush=True)
        return dbus.UInt32(self._count)

    @dbus.service.method(SERVICE, in_signature="u")
    def CloseNotification(self, number):
        pass

    @dbus.service.method(SERVICE, out_signature="as")
    def GetCapabilities(self):
        return dbus.Array(["body"], signature="s")

    @dbus.service.method(SERVICE, out_signature="ssss")
    def GetServerInformation(self):
        return "notification stand-in", "test", "1", "1.2"


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Notifications(bus)
    name = dbus.service.BusName(SERVICE, bus, do_not_queue=True)
    print("READY", flush=True)
    GLib.MainLoop().run()
    del service, name


if __name__ == "__main__":
    sys.exit(main())
