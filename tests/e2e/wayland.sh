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

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW WINDOWSTATE -- "$@"
needs weston xwayland qt6-wayland xdotool x11-utils imagemagick
source "$source_dir/tests/e2e/weston.sh"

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
start_compositor headless --xwayland
start_program 10 20 30 3000 4500
wait_for_window "Huevix 98"
sample_at
first_sample=$sample
close_box "$window"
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
close_box "$window"
expect_exit "closing the window"
expect_config_ini 10 20 30 4500 6000
log "on XWayland the window opens at the saved place, and the place is saved back"

windowstate xcb
stop_compositor

# On Wayland itself the compositor places the window; the loaded place is
# saved back unchanged.
start_compositor headless
windowstate wayland
start_program 10 20 30 1500 1500
sample_at
app_running || fail "the program ended on Wayland"
log "on Wayland the program shows its window"

log "passed"
