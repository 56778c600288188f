#!/usr/bin/env bash
# End-to-end test of what assistive technology sees: starts the real program
# under a private X server with a private D-Bus session and accessibility bus,
# and lets atspi.py read and work its accessibility tree over AT-SPI, as a
# screen reader such as Orca does.
#
#   atspi.sh HUEVIX
#
# Addresses the program opens go to a stand-in for xdg-open that only writes
# them down, so no browser or mail program starts. Every server started here
# is stopped at the end, also when a step fails.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX -- "$@"
needs xvfb xauth xclip xdotool dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi

private_environment
start_xserver

# A session bus of our own; the daemon writes its address once it listens.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    --print-address=3 3>"$work/bus-address" >"$work/dbus.log" 2>&1 &
server_pids+=("$!")
address_written() { [ -s "$work/bus-address" ]; }
poll "$window_timeout" address_written || fail "the session bus did not start within ${window_timeout}s"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# The accessibility bus, as a desktop session starts it; the program and the
# client find it through the session bus. The launcher's own bus daemon, and
# the registry that bus starts, end with the launcher and the session bus.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "at-spi2-core's $launcher is not installed"
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
server_pids+=("$!")
a11y_bus_ready() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | grep -q unix:
}
poll "$window_timeout" a11y_bus_ready ||
    fail "the accessibility bus did not start within ${window_timeout}s"
log "accessibility bus up"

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
log "passed"
