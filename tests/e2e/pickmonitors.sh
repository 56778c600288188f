#!/usr/bin/env bash
# End-to-end test of picking a colour from the screen on X11 across two
# monitors of different sizes side by side: 1280 x 1024 on the left, 1024 x 768
# on its right, so the right one ends above a strip that no monitor shows.
# Each monitor shows a picture of its own, so a read from the wrong monitor or
# from a shifted place shows as a wrong colour: real clicks (XTEST, through
# xdotool) at the monitors' corners and edges and inside them, the arrow keys
# across the border and against the edges, and the magnifier wholly on the
# pointer's monitor.
#
#   pickmonitors.sh HUEVIX ROOTPICTURE
#
# The X server is an Xvfb whose one screen spans both, split into the two
# monitors by RandR (xrandr --setmonitor), as a desktop with two outputs side
# by side shows them to its programs. XWayland (under a headless sway with a
# second output) gives no image of its root window at all, so no X11 picker
# can read there; in a Wayland session the program picks through the desktop
# portal instead (portalpick.sh).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX ROOTPICTURE -- "$@"
needs xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick
source "$(dirname "${BASH_SOURCE[0]}")/picklib.sh"

private_environment

# The two monitors: WIDTH HEIGHT X Y of each. The screen is their bounding
# box: the strip below the right one belongs to no monitor.
left=(1280 1024 0 0)
right=(1024 768 1280 0)
start_xserver "$((right[0] + right[2]))x${left[1]}x24"
# The left monitor takes Xvfb's one output, whose own monitor then gives way;
# the right one is a monitor without an output. Sizes in millimetres at 96
# dots per inch.
mm() { echo $(($1 * 254 / 960)); }
output=$(xrandr | awk '$2 == "connected" { print $1; exit }')
[ -n "$output" ] || fail "the X server shows no output"
xrandr --setmonitor left "${left[0]}/$(mm "${left[0]}")x${left[1]}/$(mm "${left[1]}")+${left[2]}+${left[3]}" \
    "$output" >/dev/null || fail "xrandr could not make the left monitor"
xrandr --setmonitor right "${right[0]}/$(mm "${right[0]}")x${right[1]}/$(mm "${right[1]}")+${right[2]}+${right[3]}" \
    none >/dev/null || fail "xrandr could not make the right monitor"

monitors=$(xrandr --listmonitors | awk 'NR > 1 { print $3 }' | sed 's|/[0-9]*||g')
expected_monitors="${left[0]}x${left[1]}+${left[2]}+${left[3]}
${right[0]}x${right[1]}+${right[2]}+${right[3]}"
[ "$monitors" = "$expected_monitors" ] ||
    fail "the X server shows the monitors $(tr '\n' ' ' <<<"$monitors")expected $(tr '\n' ' ' <<<"$expected_monitors")"
log "RandR monitors: $(tr '\n' ' ' <<<"$monitors")"

# The pictures: the fixture on the left monitor, its complement (each channel
# 255 minus the fixture's) on the right, each tiled from its monitor's top left
# corner over a window of the test's own that covers the monitor.
{
    echo P3
    echo "$tile_width $tile_height"
    echo 255
    for value in "${picture[@]:4}"; do
        echo $((255 - value))
    done
} >"$work/complement.ppm"
"$rootpicture" --window "${left[2]}" "${left[3]}" "${left[0]}" "${left[1]}" "$fixture" ||
    fail "could not put the picture on the left monitor"
"$rootpicture" --window "${right[2]}" "${right[3]}" "${right[0]}" "${right[1]}" \
    "$work/complement.ppm" || fail "could not put the picture on the right monitor"

# monitor_of X Y: "WIDTH HEIGHT X Y" of the monitor that shows X, Y; nothing
# for a place no monitor shows.
monitor_of() {
    local m
    for m in "${left[*]}" "${right[*]}"; do
        read -r mw mh mx my <<<"$m"
        if [ "$1" -ge "$mx" ] && [ "$1" -lt $((mx + mw)) ] && [ "$2" -ge "$my" ] &&
            [ "$2" -lt $((my + mh)) ]; then
            echo "$m"
            return
        fi
    done
}

# colour_at X Y FORMAT: the code of the screen pixel at X, Y as the program
# prints it.
colour_at() {
    local mw mh mx my r g b
    read -r mw mh mx my <<<"$(monitor_of "$1" "$2")"
    read -r r g b <<<"$(picture_colour $(($1 - mx)) $(($2 - my)))"
    if [ "$mx" -ne "${left[2]}" ]; then
        r=$((255 - r)) g=$((255 - g)) b=$((255 - b))
    fi
    format_colour "$r" "$g" "$b" "$3"
}

# expect_shown X Y: the screen shows the picture at X, Y as the test put it
# there, so a wrong pick is the program's.
expect_shown() {
    local shown
    shown=$(screen_pixel "$1" "$2")
    [ "$shown" = "$(colour_at "$1" "$2" html)" ] ||
        fail "the screen shows $shown at $1, $2, not the picture's $(colour_at "$1" "$2" html)"
}

# Every pick reads a pixel that shows what the test put there, and leaves the
# pointer on it.
before_pick() { expect_shown "$1" "$2"; }
after_pick() {
    local pX pY
    eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | sed 's/^/p/')"
    [ "$pX" = "$2" ] && [ "$pY" = "$3" ] ||
        fail "$1 left the pointer at $pX, $pY, expected $2, $3"
}

# The left monitor: its corners, the border with the right one.
for point in "0 0" "1279 0" "0 1023" "1279 1023" "640 500"; do
    # shellcheck disable=SC2086
    pick_by_click $point html
done
log "picks on the left monitor read the pixel under the pointer"

# The right monitor: its corners, the middle of each edge, inside.
for point in "1280 0" "2303 0" "1280 767" "2303 767" "1791 0" "1280 383" "2303 383" \
    "1791 767" "1500 600" "1287 5"; do
    # shellcheck disable=SC2086
    pick_by_click $point rgb
done
log "picks on the right monitor, at its edges and corners, read the pixel under the pointer"

# The arrow keys: across the border, and against the edges of each monitor,
# never into the strip below the right one that no monitor shows.
pick_by_keys 1278 100 Right Right -- 1280 100
pick_by_keys 1281 100 Left Left -- 1279 100
pick_by_keys 2000 766 Down Down Down -- 2000 767
pick_by_keys 1279 1000 shift+Right -- 1279 1000
pick_by_keys 2302 766 Right Right Down Down -- 2303 767
pick_by_keys 1700 3 shift+Up Up -- 1700 0
log "the arrow keys cross the border and stop at each monitor's edges"

log "passed"
