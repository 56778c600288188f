#!/usr/bin/env bash
# End-to-end test under a headless Wayland compositor (weston), once with
# XWayland and once without.
#
#   wayland.sh HUEVIX CLOSEWINDOW WINDOWSTATE
#
# WINDOWSTATE is a Qt Test program that changes the colour through the main
# window's own widgets and checks what is saved: the headless compositor has
# no seat, so no key or click can reach a window from outside. Where the
# window really appears is read from the compositor's own screenshots.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 HUEVIX CLOSEWINDOW WINDOWSTATE" >&2
    exit 2
fi
huevix=$(realpath "$1")
closewindow=$(realpath "$2")
windowstate=$(realpath "$3")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shipped_config="$source_dir/resources/config.ini"
e2e_name=wayland

"$source_dir/scripts/install-deps" weston xwayland qt6-wayland xdotool x11-utils imagemagick

source "$source_dir/tests/e2e/lib.sh"

compositors=0

# start_compositor [--xwayland]: starts weston headless on a socket of its
# own and points WAYLAND_DISPLAY (and with XWayland, DISPLAY) at it. --debug
# lets the screenshot client in; pixman renders, so screenshots show windows.
start_compositor() {
    compositors=$((compositors + 1))
    local socket="huevix-e2e-$$-$compositors" log="$work/weston$compositors.log"
    weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --idle-time=0 \
        --debug --socket="$socket" "$@" >"$log" 2>&1 &
    server_pids+=("$!")
    compositor_pid=$!
    socket_there() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }
    poll "$window_timeout" socket_there || {
        cat "$log" >&2
        fail "weston did not open its socket within ${window_timeout}s"
    }
    export WAYLAND_DISPLAY=$socket
    unset DISPLAY
    if [ "${1:-}" = --xwayland ]; then
        x_display() { grep -o 'xserver listening on display :[0-9]*' "$log" | grep -o ':[0-9]*$'; }
        poll "$window_timeout" x_display >/dev/null || {
            cat "$log" >&2
            fail "weston opened no X display within ${window_timeout}s"
        }
        DISPLAY=$(x_display)
        export DISPLAY
    fi
    log "weston on $WAYLAND_DISPLAY${DISPLAY:+, XWayland on $DISPLAY}"
}

stop_compositor() {
    kill "$compositor_pid" 2>/dev/null || true
    wait "$compositor_pid" 2>/dev/null || true
}

# box_in_shot: sets $box to the size and place of the sample box, in the
# colour 10, 20, 30, in a screenshot of the compositor's output: "W H X Y",
# or to nothing when the output shows no such box.
box_in_shot() {
    local shots="$work/shots" shot
    mkdir -p "$shots"
    (cd "$shots" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
    shot=$(ls "$shots"/*.png 2>/dev/null | tail -n 1) && [ -n "$shot" ] || return 1
    # Everything but the box turns black and is trimmed away: what is left is
    # the box's size and, in the page geometry, its offset.
    box=$(convert "$shot" -fill black +opaque 'rgb(10,20,30)' -trim \
        -format '%w %h %X %Y' info:- 2>/dev/null | tr -d +)
    rm -f "$shot"
    # The whole box, 2650 x 1330 twips, or nothing.
    [ "${box%% *}" = 177 ] || box=
}

# sample_at: sets $sample to the top-left corner of the sample box on the
# screen, "X Y", once two screenshots in a row agree on it.
sample_at() {
    local previous=
    settled() {
        box_in_shot || return 1
        [ -n "$box" ] && [ "$box" = "$previous" ] && return 0
        previous=$box
        return 1
    }
    poll "$window_timeout" settled || fail "the compositor does not show the sample box"
    read -r _ _ x y <<<"$box"
    sample="$x $y"
}

# sample_gone: waits until the compositor shows no sample box any more (a
# closed window fades out for a moment).
sample_gone() {
    gone() { box_in_shot && [ -z "$box" ]; }
    poll "$window_timeout" gone || fail "the compositor still shows the sample box"
}

# windowstate PLATFORM: the colour is changed and saved, and the place saved
# is the one loaded.
windowstate() {
    local status=0
    (cd "$work" && QT_QPA_PLATFORM=$1 HUEVIX_EXPECT_PLATFORM=$1 "$windowstate") \
        >"$work/windowstate-$1.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || {
        cat "$work/windowstate-$1.log" >&2
        fail "the window state test failed on $1"
    }
    log "on $1 the changed colour and the loaded place are saved"
}

private_environment
unset QT_QPA_PLATFORM XAUTHORITY
export XDG_SESSION_TYPE=wayland

# With XWayland and no platform chosen, the program runs on X: its window is
# an X window, the compositor shows it at the saved place, and the place is
# saved back as it was.
start_compositor --xwayland
start_program 10 20 30 3000 4500
wait_for_window "Huevix 98"
sample_at
first_sample=$sample
"$closewindow" "$window" || fail "could not ask window $window to close"
expect_exit "closing the window"
expect_config_ini 10 20 30 3000 4500
sample_gone

start_program 10 20 30 4500 6000
wait_for_window "Huevix 98"
sample_at
read -r x1 y1 <<<"$first_sample"
read -r x2 y2 <<<"$sample"
[ $((x2 - x1)) -eq 100 ] && [ $((y2 - y1)) -eq 100 ] ||
    fail "saved 100 pixels further right and down, the window moved from $first_sample to $sample"
"$closewindow" "$window" || fail "could not ask window $window to close"
expect_exit "closing the window"
expect_config_ini 10 20 30 4500 6000
log "on XWayland the window opens at the saved place, and the place is saved back"

windowstate xcb
stop_compositor

# On Wayland itself the compositor places the window; the loaded place is
# saved back unchanged.
start_compositor
windowstate wayland
start_program 10 20 30 1500 1500
sample_at
app_running || fail "the program ended on Wayland"
log "on Wayland the program shows its window"

log "passed"
