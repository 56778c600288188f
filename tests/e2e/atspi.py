"""Reads the running program's accessibility tree over AT-SPI, as a screen
reader does, and works the program through it alone.

    atspi.py RUN_DIR OPENED_FILE
    atspi.py focus FIELD
    atspi.py text FIELD TEXT

RUN_DIR is the program's current folder; OPENED_FILE collects the addresses
the program hands to the desktop (one a line). With focus, the script only
moves the keyboard focus to the main window's text field FIELD (by its name,
"Red value" say), as a screen reader's user does; with text, it waits until
that field holds TEXT. atspi.sh starts the servers and the program; this
script only reads and presses. Every wait polls a condition with a deadline.
"""

import re
import subprocess
import sys

import pyatspi

from atspiwait import DEADLINE, Failure, descendants, wait_for

# The program starting on a loaded two-core machine; its answers to requests
# are waited for as long as the shared deadline says.
START_DEADLINE = 20

run_dir = opened_file = None


def log(text):
    print("atspi:", text, flush=True)


def role(node):
    # Roles are compared as AT-SPI's numbers, never by their names: those are
    # texts for people, which at-spi2-core changes ("push button" is "button"
    # from 2.56 on).
    return node.getRole()


def role_text(wanted):
    return str(wanted).removeprefix("ROLE_").lower().replace("_", " ")


def state(node, wanted):
    # The client library caches states and would update them only from events,
    # which this script does not listen to.
    node.clearCache()
    return node.getState().contains(wanted)


def showing(node):
    return state(node, pyatspi.STATE_SHOWING)


def find_all(root, wanted, name=None):
    root.clearCache()
    return [
        node
        for node in descendants(root)
        if role(node) == wanted and (name is None or node.name == name) and showing(node)
    ]


def find(root, wanted, name):
    def one():
        found = find_all(root, wanted, name)
        return found[0] if len(found) == 1 else None

    return wait_for(f'one shown {role_text(wanted)} "{name}"', one)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do(node, action_name):
    # doAction returns only once the program has answered; a press that ran
    # at once would not answer while a dialog it opened is still up.
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            if not action.doAction(i):
                raise Failure(f'"{node.name}" refused {action_name}')
            return
    raise Failure(f'"{node.name}" ({node.getRoleName()}) has no {action_name} action')


def program():
    desktop = pyatspi.Registry.getDesktop(0)

    def huevix():
        apps = [app for app in desktop if app is not None and app.name == "huevix"]
        return apps[0] if len(apps) == 1 else None

    return wait_for("the program on the accessibility bus", huevix, START_DEADLINE)


def window(app, wanted, title, seconds=DEADLINE):
    def shown():
        app.clearCache()
        found = [w for w in app if w is not None and w.name == title and showing(w)]
        return found[0] if len(found) == 1 else None

    found = wait_for(f'window "{title}"', shown, seconds)
    if role(found) != wanted:
        raise Failure(
            f'window "{title}" is a {found.getRoleName()}, expected a {role_text(wanted)}'
        )
    return found


def window_gone(app, title):
    def gone():
        app.clearCache()
        return not [w for w in app if w is not None and w.name == title and showing(w)]

    wait_for(f'window "{title}" to close', gone)


def menu_item(app, name):
    # Menu items can be pressed while their menu is closed, as a screen
    # reader's object navigation does.
    app.clearCache()
    found = [n for n in descendants(app) if role(n) == pyatspi.ROLE_MENU_ITEM and n.name == name]
    if len(found) != 1:
        raise Failure(f'{len(found)} menu items "{name}"')
    return found[0]


def status_text(win):
    bar = find(win, pyatspi.ROLE_STATUS_BAR, "Status")
    bar.clearCache()
    return [child.name for child in bar][0]


def expect_status(win, expected):
    wait_for(f'the status line "{expected}"', lambda: status_text(win) == expected)


def opened_addresses():
    try:
        with open(opened_file, encoding="utf-8") as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def clipboard():
    result = subprocess.run(
        ["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True, timeout=10
    )
    return result.stdout if result.returncode == 0 else None


def told_key(action):
    """The key a screen reader tells for the action. Qt 6.8 tells a mnemonic
    by the caption's letter as it is written ("Alt+n" for "Co&ntrast..."),
    Qt 6.11 by the key's name ("Alt+N"); both are the one key."""
    told = action.getKeyBinding(0)
    return "Alt+" + told[4:].upper() if re.fullmatch(r"Alt\+.", told) else told


def xdotool(*arguments):
    result = subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=10)
    return result.stdout.split() if result.returncode == 0 else []


def give_x_focus(title):
    """Without a window manager nothing gives a new window the X keyboard
    focus, and a control can have the focus only in the focused window."""

    def focused():
        ids = xdotool("search", "--onlyvisible", "--name", f"^{title}$")
        if len(ids) != 1:
            return False
        xdotool("windowfocus", "--sync", ids[0])
        return xdotool("getwindowfocus") == ids

    wait_for(f'window "{title}" to have the X focus', focused)


def check_label_button(node, wanted):
    """A label that acts as a button: its role, focusable, a press action
    first, with no key binding, as Qt's own buttons have none (a screen reader
    reads the binding as an accelerator), and the keyboard focus when a screen
    reader moves it there."""
    if role(node) != wanted:
        raise Failure(f'"{node.name}" is a {node.getRoleName()}, expected a {role_text(wanted)}')
    if not state(node, pyatspi.STATE_FOCUSABLE):
        raise Failure(f'"{node.name}" is not focusable')
    if actions(node)[:1] != ["Press"]:
        raise Failure(f'"{node.name}" offers {actions(node)}, not Press first')
    binding = node.queryAction().getKeyBinding(0)
    if binding:
        raise Failure(f'"{node.name}" tells the key binding "{binding}" for Press')
    do(node, "SetFocus")
    wait_for(f'"{node.name}" to have the focus', lambda: state(node, pyatspi.STATE_FOCUSED))


def main_window(app):
    frame = window(app, pyatspi.ROLE_FRAME, "Huevix 98", START_DEADLINE)
    for component in ("Red", "Green", "Blue"):
        find(frame, pyatspi.ROLE_SLIDER, component)
        find(frame, pyatspi.ROLE_TEXT, f"{component} value")
        swatch = find(frame, pyatspi.ROLE_LABEL, f"{component} component")
        if swatch.description != f"Shows the {component.lower()} component alone":
            raise Failure(f'the {component} box says "{swatch.description}"')
    find(frame, pyatspi.ROLE_STATUS_BAR, "Status")
    # The menus, with the keys a screen reader tells along with each item.
    menus = {
        "File": "Alt+F", "Show Options": "Ctrl+O", "Exit": "Ctrl+Q",
        "Edit": "Alt+E", "Copy": "Ctrl+C", "Copy RGB Code": "Ctrl+G",
        "Copy Hex Code": "Ctrl+H", "Copy HTMLCode": "Ctrl+T",
        "Copy As": "Alt+A", "CSS Code": "Alt+C", "HSL Code": "Alt+S", "HWB Code": "Alt+W",
        "OKLCH Code": "Alt+O", "OKLab Code": "Alt+K", "Lab Code": "Alt+L", "LCH Code": "Alt+H",
        "Paste Code": "Ctrl+Shift+V", "Pick from Screen": "Ctrl+P", "Contrast...": "Alt+N",
        "Help": "Alt+H", "Readme": "F1", "On the Web": "", "Huevix Homepage": "",
        "Marvane Homepage": "", "Dorvis' Homepage": "", "Check Config.INI...": "",
        "About Huevix 98...": "",
    }
    for name, key in menus.items():
        action = menu_item(app, name).queryAction()
        if told_key(action) != key:
            raise Failure(f'menu item "{name}" tells the key "{action.getKeyBinding(0)}"')
    sample = find(frame, pyatspi.ROLE_LABEL, "Mixed colour")
    if sample.description != "RGB:255 255 255 0x00FFFFFF":
        raise Failure(f'the sample says "{sample.description}" at start')

    # A screen reader sets a slider through its value; the sample follows.
    find(frame, pyatspi.ROLE_SLIDER, "Green").queryValue().currentValue = 128
    expected = "RGB:255 128 255 0x00FF80FF"

    def described():
        sample.clearCache()
        return sample.description == expected

    wait_for(f'the sample to say "{expected}"', described)
    expect_status(frame, expected)

    # An item of Copy As pressed as a screen reader presses it: the code
    # reaches the clipboard and the status line says it.
    do(menu_item(app, "OKLCH Code"), "Press")
    wait_for("a code on the clipboard", lambda: status_text(frame).startswith("Copied: "))
    copied = status_text(frame)[len("Copied: "):]
    if clipboard() != copied:
        raise Failure(f'the clipboard holds "{clipboard()}", the status line says "{copied}"')
    log("main window: sliders, fields, boxes, sample, status line and menus are named")
    return frame


def readme_viewer(app):
    do(menu_item(app, "Readme"), "Press")
    viewer = window(app, pyatspi.ROLE_FRAME, "Huevix 98 - Readme")
    give_x_focus("Huevix 98 - Readme")
    labels = {name: find(viewer, pyatspi.ROLE_PUSH_BUTTON, name)
              for name in ("Select File...", "Copy", "Highlight", "Close")}
    for label in labels.values():
        check_label_button(label, pyatspi.ROLE_PUSH_BUTTON)
    text = find(viewer, pyatspi.ROLE_TEXT, "File text")

    # Select File... opens the modal open-file dialog; the press has been
    # answered while the dialog is still up, so it can be used from here.
    with open(f"{run_dir}/notes.txt", "w", encoding="utf-8") as f:
        f.write("Notes for the viewer\n")
    do(labels["Select File..."], "Press")
    dialog = window(app, pyatspi.ROLE_DIALOG, "Open")
    find(dialog, pyatspi.ROLE_TEXT, "File name:").queryEditableText().setTextContents("notes.txt")
    open_button = find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Open")
    wait_for('"Open" to take a press', lambda: "Press" in actions(open_button))
    do(open_button, "Press")
    window_gone(app, "Open")
    expect_status(viewer, f"{run_dir}/notes.txt(21 bytes)")

    content = text.queryText()
    if not content.addSelection(0, 5):
        raise Failure("the viewer's text took no selection")
    # A client that runs a button's first action, as some do, presses it.
    if not labels["Highlight"].queryAction().doAction(0):
        raise Failure('"Highlight" refused its first action')
    expect_status(viewer, "Huevix 98 - Successfully highlighted text")
    attributes, start, end = content.getAttributeRun(1, False)
    for wanted in ("weight:bold", "underline:single", "fg-color:255,0,0"):
        if wanted not in attributes or (start, end) != (0, 5):
            raise Failure(f"highlighted text has {attributes} from {start} to {end}")

    do(labels["Copy"], "Press")
    expect_status(viewer, "Huevix 98 - Successfully copied text to clipboard")
    wait_for('"Notes" on the clipboard', lambda: clipboard() == "Notes")

    # The same from the keyboard: from the text, Tab reaches Select File...
    # and then Copy; Space presses it. The X focus went elsewhere when the
    # open-file dialog closed.
    content.setSelection(0, 6, 11)
    give_x_focus("Huevix 98 - Readme")
    do(text, "SetFocus")
    wait_for("the text to have the focus", lambda: state(text, pyatspi.STATE_FOCUSED))
    xdotool("key", "--delay", "20", "Tab", "Tab")
    wait_for('"Copy" to have the focus', lambda: state(labels["Copy"], pyatspi.STATE_FOCUSED))
    xdotool("key", "space")
    wait_for('"for t" on the clipboard', lambda: clipboard() == "for t")
    # The keypad's Enter, which carries the keypad modifier, presses it too.
    content.setSelection(0, 0, 5)
    xdotool("key", "KP_Enter")
    wait_for('"Notes" on the clipboard after keypad Enter', lambda: clipboard() == "Notes")

    do(labels["Close"], "Press")
    window_gone(app, "Huevix 98 - Readme")
    log("readme viewer: the four label buttons are focusable buttons whose press works")


def about_window(app):
    do(menu_item(app, "About Huevix 98..."), "Press")
    about = window(app, pyatspi.ROLE_FRAME, "About Huevix 98")
    give_x_focus("About Huevix 98")
    links = find_all(about, pyatspi.ROLE_LINK)
    if len(links) != 2:
        raise Failure(f"the about window has {len(links)} links, expected 2")
    home, mail = sorted(links, key=lambda link: "@" in link.name)
    for link in (home, mail):
        check_label_button(link, pyatspi.ROLE_LINK)
    before = len(opened_addresses())
    do(home, "Press")
    do(mail, "Press")
    # Each address goes to a stand-in of its own, so they may arrive in
    # either order.
    wanted = sorted([home.name, "mailto:" + mail.name])
    wait_for(f"the addresses {wanted}", lambda: sorted(opened_addresses()[before:]) == wanted)

    close = find(about, pyatspi.ROLE_PUSH_BUTTON, "Close About")
    check_label_button(close, pyatspi.ROLE_PUSH_BUTTON)
    do(close, "Press")
    window_gone(app, "About Huevix 98")
    log("about window: both links and Close About are focusable and their press works")


def contrast_window(app, main_frame):
    """Edit > Contrast... from the keyboard and through AT-SPI: the ratio, the
    five checks and APCA's Lc are heard by name, and follow a typed
    background, Swap and a slider of the main window."""
    do(menu_item(app, "Contrast..."), "Press")
    contrast = window(app, pyatspi.ROLE_FRAME, "Huevix 98 - Contrast")
    give_x_focus("Huevix 98 - Contrast")
    field = find(contrast, pyatspi.ROLE_TEXT, "Background colour code")
    wait_for("the background field to have the focus", lambda: state(field, pyatspi.STATE_FOCUSED))
    find(contrast, pyatspi.ROLE_LABEL, "Text colour")
    find(contrast, pyatspi.ROLE_LABEL, "Sample")
    for name in ("Pick", "Swap", "Close"):
        find(contrast, pyatspi.ROLE_PUSH_BUTTON, name)

    def expect_figures(ratio, checks, lc):
        # The main window's colour on the background, as the window says it.
        find(contrast, pyatspi.ROLE_LABEL, f"Contrast ratio (WCAG 2): {ratio}")
        captions = ("AA normal text (4.5:1)", "AA large text (3:1)", "AAA normal text (7:1)",
                    "AAA large text (4.5:1)", "Graphics and controls (3:1)")
        for caption, word in zip(captions, checks.split()):
            find(contrast, pyatspi.ROLE_LABEL, f"{caption}: {word}")
        find(contrast, pyatspi.ROLE_LABEL, f"APCA Lc {lc} (a draft measure of WCAG 3)")

    # #FF80FF, the main window's colour by now, on white.
    expect_figures("2.14:1", "Fail Fail Fail Fail Fail", "41.6")
    xdotool("key", "--delay", "20", "ctrl+a")
    xdotool("type", "--delay", "20", "#000000")
    expect_figures("9.78:1", "Pass Pass Pass Pass Pass", "-60.6")
    # Swap from the keyboard: the main window takes the old background.
    xdotool("key", "alt+w")
    sample = find(main_frame, pyatspi.ROLE_LABEL, "Mixed colour")
    wait_for("the main window to show black",
             lambda: sample.clearCache() or sample.description == "RGB:0 0 0 0x00000000")
    wait_for("the background #FF80FF",
             lambda: field.queryText().getText(0, -1) == "#FF80FF")
    expect_figures("9.78:1", "Pass Pass Pass Pass Pass", "62.3")
    # A screen reader sets the main window's slider; the figures follow.
    find(main_frame, pyatspi.ROLE_SLIDER, "Green").queryValue().currentValue = 128
    expect_figures("2.39:1", "Fail Fail Fail Fail Fail", "30.9")
    give_x_focus("Huevix 98 - Contrast")
    xdotool("key", "Escape")
    window_gone(app, "Huevix 98 - Contrast")
    log("contrast window: the figures are heard by name and follow a typed background, "
        "Swap and a slider")


def options_window(app, main_frame):
    do(menu_item(app, "Show Options"), "Press")
    options = window(app, pyatspi.ROLE_DIALOG, "Options for Huevix 98")
    give_x_focus("Options for Huevix 98")
    for name in ("Add Shortcuts to Start Menu", "Add Shortcut to Desktop"):
        find(options, pyatspi.ROLE_CHECK_BOX, name)
    for name in ("Apply", "OK", "Cancel"):
        find(options, pyatspi.ROLE_PUSH_BUTTON, name)

    tab = find(options, pyatspi.ROLE_PAGE_TAB, "About")
    do(tab, "Press")
    links = wait_for(
        "the home-page link on the About tab", lambda: find_all(options, pyatspi.ROLE_LINK)
    )
    if len(links) != 1:
        raise Failure(f"the About tab has {len(links)} links, expected 1")
    home = links[0]
    check_label_button(home, pyatspi.ROLE_LINK)
    before = len(opened_addresses())
    do(home, "Press")
    wait_for(f"the address {home.name}", lambda: opened_addresses()[before:] == [home.name])

    # The mail address there does nothing when clicked: it is text, not a link.
    mail = [n for n in find_all(options, pyatspi.ROLE_LABEL) if "@" in n.name]
    if len(mail) != 1 or state(mail[0], pyatspi.STATE_FOCUSABLE) or actions(mail[0]):
        raise Failure("the About tab's mail address is not plain text")

    do(find(options, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Press")
    window_gone(app, "Options for Huevix 98")
    slider = find(main_frame, pyatspi.ROLE_SLIDER, "Red")
    wait_for("the main window enabled again", lambda: state(slider, pyatspi.STATE_ENABLED))
    log("options window: the home-page link is focusable and its press works")


def field(name):
    frame = window(program(), pyatspi.ROLE_FRAME, "Huevix 98", START_DEADLINE)
    return find(frame, pyatspi.ROLE_TEXT, name)


def focus_field(name):
    node = field(name)
    do(node, "SetFocus")
    wait_for(f'"{name}" to have the focus', lambda: state(node, pyatspi.STATE_FOCUSED))


def expect_text(name, expected):
    content = field(name).queryText()
    wait_for(f'"{name}" to hold "{expected}"', lambda: content.getText(0, -1) == expected)


def main():
    app = program()
    main_frame = main_window(app)
    contrast_window(app, main_frame)
    readme_viewer(app)
    about_window(app)
    options_window(app, main_frame)
    # The program may end before its answer arrives; atspi.sh checks that it
    # ended, and how.
    try:
        do(menu_item(app, "Exit"), "Press")
    except Exception as error:
        log(f"File > Exit: {error}")
    log("passed")


if __name__ == "__main__":
    try:
        if sys.argv[1:2] == ["focus"]:
            focus_field(sys.argv[2])
        elif sys.argv[1:2] == ["text"]:
            expect_text(sys.argv[2], sys.argv[3])
        else:
            run_dir, opened_file = sys.argv[1], sys.argv[2]
            main()
    except Failure as failure:
        print(f"atspi: FAILED: {failure}", file=sys.stderr, flush=True)
        sys.exit(1)
