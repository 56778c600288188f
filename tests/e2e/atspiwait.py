"""What the AT-SPI readers of the end-to-end tests share: walking the tree and
waiting for a condition with a deadline."""

import time

import pyatspi

# A deadline, in seconds, that fits the program answering a request on a loaded
# two-core machine, so that a failing check reports within seconds.
DEADLINE = 10


class Failure(Exception):
    pass


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def program_windows(title):
    """The running program's windows titled TITLE on the accessibility bus,
    read afresh: the client library would update its cache only from events,
    which the readers do not listen to."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "huevix":
            continue
        app.clearCache()
        for window in app:
            if window is not None and window.name == title:
                yield window


def wait_for(what, condition, seconds=DEADLINE, seen=None):
    """Polls condition() until it gives something true, and returns that; on
    timing out, says what seen() reports was there instead."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        try:
            result = condition()
            if result:
                return result
        except Exception as error:  # the tree changes under us while we read it
            last_error = error
        time.sleep(0.05)
    saw = ""
    if seen is not None:
        try:
            saw = f"; saw {seen()}"
        except Exception as error:
            saw = f"; saw nothing readable ({error})"
    raise Failure(f"timed out waiting for {what}{saw}" + (f" ({last_error})" if last_error else ""))
