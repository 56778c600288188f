"""Reads a check box of the running program over AT-SPI, as a screen reader
sees it.

    checkbox.py WINDOW NAME
        prints what the check box NAME in the program's window titled WINDOW
        shows: "checked" or "unchecked", then "enabled" or "disabled".

The calling test starts the buses and the program; this only reads. The wait
for the window polls with a deadline.
"""

import sys

import pyatspi

from atspiwait import Failure, descendants, program_windows, wait_for

# The window opening on a loaded two-core machine.
START_DEADLINE = 20


def check_box(title, name):
    def found():
        for window in program_windows(title):
            for node in descendants(window):
                if node.getRole() == pyatspi.ROLE_CHECK_BOX and node.name == name:
                    return node
        return None

    return wait_for(f'the check box "{name}" in "{title}"', found, START_DEADLINE)


def main(title, name):
    box = check_box(title, name)
    # The client library caches states and would update them only from
    # events, which this script does not listen to.
    box.clearCache()
    states = box.getState()
    checked = "checked" if states.contains(pyatspi.STATE_CHECKED) else "unchecked"
    enabled = "enabled" if states.contains(pyatspi.STATE_ENABLED) else "disabled"
    print(checked, enabled)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: checkbox.py WINDOW NAME", file=sys.stderr)
        sys.exit(2)
    try:
        sys.exit(main(sys.argv[1], sys.argv[2]))
    except Failure as failure:
        print(f"checkbox: {failure}", file=sys.stderr)
        sys.exit(1)
