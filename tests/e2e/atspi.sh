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

if [ $# -ne 1 ]; then
    echo "usage: $0 HUEVIX" >&2
    exit 2
fi
huevix=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

"$source_dir/scripts/install-deps" xvfb xauth xclip xdotool dbus-daemon dbus-bin at-spi2-core \
    python3 python3-pyatspi

# Generous deadlines, in seconds: a loaded two-core machine can take a while,
# but nothing here may wait forever.
start_timeout=60
exit_timeout=30

work=$(mktemp -d "${TMPDIR:-/tmp}/huevix-atspi.XXXXXX")
xvfb_pid=
dbus_pid=
launcher_pid=
app_pid=
app_log="$work/program.log"

log() { echo "atspi: $*"; }

fail() {
    echo "atspi: FAILED: $*" >&2
    if [ -s "$app_log" ]; then
        echo "atspi: program output:" >&2
        sed 's/^/    /' "$app_log" >&2
    fi
    exit 1
}

stop() {
    local pid=$1
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}

cleanup() {
    stop "$app_pid"
    # The launcher's own bus daemon, and the registry that bus started, end
    # with the launcher and the session bus.
    stop "$launcher_pid"
    stop "$dbus_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; fails when SECONDS
# have passed first.
poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# A home of our own keeps the user's settings and buses out.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SESSION_MANAGER QT_SCALE_FACTOR AT_SPI_BUS_ADDRESS
export LC_ALL=C.UTF-8

# The X server takes the first free display number itself (-displayfd), so
# parallel runs cannot collide.
export XAUTHORITY="$work/xauthority"
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1024x768x24 -dpi 96 \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display_written() { grep -q '^[0-9][0-9]*$' "$work/display"; }
poll "$start_timeout" display_written || fail "the X server did not start"
export DISPLAY=":$(cat "$work/display")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
log "X server on $DISPLAY"

# A session bus of our own; the daemon writes its address once it listens.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    --print-address=3 3>"$work/bus-address" >"$work/dbus.log" 2>&1 &
dbus_pid=$!
address_written() { [ -s "$work/bus-address" ]; }
poll "$start_timeout" address_written || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# The accessibility bus, as a desktop session starts it; the program and the
# client find it through the session bus.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || fail "at-spi2-core's $launcher is not installed"
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
a11y_bus_ready() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | grep -q unix:
}
poll "$start_timeout" a11y_bus_ready || fail "the accessibility bus did not start"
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

run_dir="$work/run"
mkdir -p "$run_dir"
cp "$source_dir/resources/config.ini" "$source_dir/resources/readme.txt" "$run_dir/"
(
    cd "$run_dir"
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
    exec "$huevix"
) >"$app_log" 2>&1 &
app_pid=$!
log "started the program (pid $app_pid)"

# Debian's Python, which python3-pyatspi belongs to.
/usr/bin/python3 "$here/atspi.py" "$run_dir" "$opened" || fail "the accessibility tree check failed"

app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
poll "$exit_timeout" app_ended || fail "the program was still running after File > Exit"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status after File > Exit"
log "passed"
