#!/usr/bin/env bash
# End-to-end test of a scaled screen: at 1.5 and 2 times (Xft.dpi 144 and 192,
# and QT_SCALE_FACTOR=2) the window is scaled, opens at the saved place and
# saves it back unchanged.
#
#   scaling.sh HUEVIX CLOSEWINDOW
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW -- "$@"
needs xvfb xauth xdotool x11-utils x11-xserver-utils

private_environment
start_xserver

# window_geometry: the window's place and size on the screen, in the screen's
# own pixels: "X Y WIDTH HEIGHT".
window_geometry() { geometry_of "$window"; }

# The window at 1x, to compare the scaled ones with.
start_program 10 20 30 4500 3000
wait_for_window "Huevix 98"
read -r _ _ unscaled_width unscaled_height <<<"$(window_geometry)"
close_box "$window"
expect_exit "closing the window"

# scaled_run NAME FACTOR_TIMES_TWO: at that scale (3 for 1.5), the window is
# that much larger, sits at the saved place scaled, and saves it unchanged.
scaled_run() {
    local name=$1 doubled=$2 seen
    start_program 10 20 30 4500 3000
    wait_for_window "Huevix 98"
    # 300, 200 pixels at 1x: 4500, 3000 twips at 15 twips to a pixel.
    local expected="$((300 * doubled / 2)) $((200 * doubled / 2))"
    at_place() { seen=$(window_geometry) && [ "${seen% * *}" = "$expected" ]; }
    poll "$event_timeout" at_place || fail "$name: the window is at ${seen% * *}, not $expected"
    read -r _ _ width height <<<"$seen"
    # The frame is fixed in twips, so it scales with the rest, give or take
    # a pixel of rounding.
    local want_width=$((unscaled_width * doubled / 2)) want_height=$((unscaled_height * doubled / 2))
    [ "${width#-}" -ge $((want_width - 2)) ] && [ "$width" -le $((want_width + 2)) ] &&
        [ "$height" -ge $((want_height - 2)) ] && [ "$height" -le $((want_height + 2)) ] ||
        fail "$name: the window is ${width}x$height, not about ${want_width}x$want_height"
    close_box "$window"
    expect_exit "closing the window at $name"
    expect_config_ini 10 20 30 4500 3000
    log "$name: scaled ${width}x$height, opened at the saved place and saved it back"
}

echo "Xft.dpi: 144" | xrdb -merge
scaled_run "Xft.dpi 144" 3
echo "Xft.dpi: 192" | xrdb -merge
scaled_run "Xft.dpi 192" 4
xrdb -remove
export QT_SCALE_FACTOR=2
scaled_run "QT_SCALE_FACTOR=2" 4
unset QT_SCALE_FACTOR

log "passed"
