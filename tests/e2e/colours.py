"""Reads the running main window over AT-SPI, as a screen reader would see it.

    colours.py expect STATUS RED GREEN BLUE
        waits until the status line says STATUS and the three fields hold
        RED, GREEN and BLUE; says what it saw when they do not in time.
    colours.py waiting STATUS ASKED READY
        reads the window once, then writes READY; once the file ASKED holds
        a line "asked TARGETS" (the clipboard's owner got the paste's
        request), the status line must still say STATUS: the window answers
        while the paste waits for the owner.
    colours.py centre ROLE NAME
        prints where the part of the window with that role and name is on
        the screen, its centre: X Y ("label" "Mixed colour" is the sample,
        "text" "Red value" the red field).

colours.sh starts the buses, the program and everything else; this only
reads. Every wait polls with a deadline.
"""

import sys

import pyatspi

from atspiwait import Failure, descendants, program_windows, wait_for

# The program starting on a loaded two-core machine.
START_DEADLINE = 20


def main_window():
    def found():
        return next(program_windows("Huevix 98"), None)

    return wait_for('the window "Huevix 98" on the accessibility bus', found, START_DEADLINE)


def named(window, role, name):
    window.clearCache()
    for node in descendants(window):
        if node.getRoleName() == role and node.name == name:
            node.clearCache()
            return node
    raise Failure(f'no {role} "{name}"')


def shown(window):
    bar = named(window, "status bar", "Status")
    status = [child.name for child in bar][0]
    fields = []
    for component in ("Red", "Green", "Blue"):
        text = named(window, "text", f"{component} value").queryText()
        fields.append(text.getText(0, -1))
    return status, fields


def expect(status, red, green, blue):
    window = main_window()
    wanted = (status, [red, green, blue])

    def seen():
        now = shown(window)
        return f'the status line "{now[0]}" and the fields {" ".join(now[1])}'

    wait_for(f'the status line "{status}" and the fields {red} {green} {blue}',
             lambda: shown(window) == wanted, seen=seen)


def waiting(status, asked, ready):
    window = main_window()
    shown(window)
    with open(ready, "w") as file:
        file.write("ready\n")

    def owner_asked():
        with open(asked) as file:
            return "asked TARGETS\n" in file.read()

    wait_for(f"the clipboard's owner to be asked in {asked}", owner_asked)
    now = shown(window)[0]
    if now != status:
        raise Failure(f'while the paste waited the status line said "{now}", not "{status}"')


def centre(role, name):
    window = main_window()
    box = named(window, role, name).queryComponent()
    extents = box.getExtents(pyatspi.DESKTOP_COORDS)
    print(extents.x + extents.width // 2, extents.y + extents.height // 2)


def main(arguments):
    if len(arguments) == 5 and arguments[0] == "expect":
        expect(*arguments[1:])
    elif len(arguments) == 4 and arguments[0] == "waiting":
        waiting(*arguments[1:])
    elif len(arguments) == 3 and arguments[0] == "centre":
        centre(*arguments[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except Failure as failure:
        print(f"colours.py: {failure}", file=sys.stderr)
        sys.exit(1)
