#!/usr/bin/env bash
# End-to-end test of what assistive technology sees: starts the real program
# under a private X server with a private D-Bus session and accessibility bus,
# and lets atspi.py read and work its accessibility tree over AT-SPI, as a
# screen reader such as Orca does.
#
#   atspi.sh HUEVIX CLOSEWINDOW
#
# CLOSEWINDOW asks a window to close as a window manager's close box does.
#
# Addresses the program opens go to a stand-in for xdg-open that only writes
# them down, so no browser or mail program starts. Every server started here
# is stopped at the end, also when a step fails.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW -- "$@"
needs xvfb xauth xclip xdotool dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi

private_environment
start_xserver

start_accessibility_buses

# The stand-in for xdg-open, found first on PATH: Qt hands web and mail
# addresses to xdg-open.
mkdir -p "$work/bin"
opened="$work/opened"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>'$opened'
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

prepare_run_folder
cp "$source_dir/resources/readme.txt" "$run_dir/"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 launch_program

# Debian's Python, which python3-pyatspi belongs to.
/usr/bin/python3 "$source_dir/tests/e2e/atspi.py" "$run_dir" "$opened" ||
    fail "the accessibility tree check failed"
expect_exit "File > Exit"

# Runs in a row on one X server get the same window ids. In each, the red
# field takes the focus over AT-SPI, a number typed with XTEST replaces its
# text, and the close box reaches that run's program, which saves the number.
for typed in 1 2 3; do
    prepare_run_folder
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 launch_program
    wait_for_window "Huevix 98"
    focus_window
    /usr/bin/python3 "$source_dir/tests/e2e/atspi.py" focus "Red value" ||
        fail "the red field did not take the focus over AT-SPI"
    key ctrl+a
    type_text "$typed"
    # Qt holds back each key until the accessibility registry has seen it, so
    # a close sent at once could overtake them.
    /usr/bin/python3 "$source_dir/tests/e2e/atspi.py" text "Red value" "$typed" ||
        fail "the red field does not show the typed $typed"
    close_box "$window"
    expect_exit "the close box, run $runs"
    expect_colour_saved "$typed" 255 255
done
log "three runs in a row took their close box and saved the typed red"
log "passed"
