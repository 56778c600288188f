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
# The X server is Xephyr, with two screens joined by Xinerama, shown on an
# Xvfb of its own: Xvfb alone offers a single output, and XWayland (under a
# headless sway with a second output) gives no image of its root window at
# all, so no X11 picker can read there; in a Wayland session the program picks
# through the desktop portal instead (portalpick.sh).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX ROOTPICTURE -- "$@"
needs xvfb xserver-xephyr xauth xdotool x11-utils imagemagick

private_environment
# The screen Xephyr shows its two in.
start_xserver 2400x1100x24

# The two monitors: WIDTH HEIGHT X Y of each. The larger is the first: Xephyr
# keeps the pointer of every screen inside the first screen's size.
left=(1280 1024 0 0)
right=(1024 768 1280 0)
export XAUTHORITY
Xephyr -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -no-host-grab +xinerama \
    -screen "${left[0]}x${left[1]}x24" -origin "${right[2]},${right[3]}" \
    -screen "${right[0]}x${right[1]}x24" 3>"$work/display2" >"$work/xephyr.log" 2>&1 &
server_pids+=("$!")
display_written() { grep -q '^[0-9][0-9]*$' "$work/display2"; }
if ! poll "$window_timeout" display_written; then
    cat "$work/xephyr.log" >&2
    fail "Xephyr did not start within ${window_timeout}s"
fi
export DISPLAY=":$(cat "$work/display2")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$(xauth -f "$XAUTHORITY" list | awk 'NR == 1 { print $3 }')"
log "Xephyr on $DISPLAY"

heads=$(xdpyinfo -ext XINERAMA | grep -o 'head #[0-9]*: .*' | sed 's/head #[0-9]*: //')
expected_heads="${left[0]}x${left[1]} @ ${left[2]},${left[3]}
${right[0]}x${right[1]} @ ${right[2]},${right[3]}"
[ "$heads" = "$expected_heads" ] || fail "the X server shows the monitors $heads, expected $expected_heads"

# The pictures: the fixture on the left monitor, its complement (each channel
# 255 minus the fixture's) on the right, each tiled from its monitor's top left
# corner over a window of the test's own that covers the monitor.
fixture="$source_dir/tests/e2e/fixtures/pick.ppm"
mapfile -t picture < <(grep -v '^#' "$fixture" | tr -s ' \t' '\n\n' | grep -v '^$')
tile_width=${picture[1]}
tile_height=${picture[2]}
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
    local mw mh mx my
    read -r mw mh mx my <<<"$(monitor_of "$1" "$2")"
    local tx=$((($1 - mx) % tile_width)) ty=$((($2 - my) % tile_height))
    local i=$((4 + 3 * (ty * tile_width + tx)))
    local r=${picture[i]} g=${picture[i + 1]} b=${picture[i + 2]}
    if [ "$mx" -ne "${left[2]}" ]; then
        r=$((255 - r)) g=$((255 - g)) b=$((255 - b))
    fi
    case $3 in
    html) printf '#%02X%02X%02X' "$r" "$g" "$b" ;;
    rgb) printf 'RGB(%d, %d, %d)' "$r" "$g" "$b" ;;
    esac
}

# screen_pixel X Y: the HTML code of what the screen shows at X, Y.
screen_pixel() {
    import -silent -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1
}

# magnifier_geometry: "X Y WIDTH HEIGHT" of the shown magnifier.
magnifier_geometry() {
    local id
    id=$(xdotool search --onlyvisible --name '^Huevix 98 magnifier$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || return 1
    xwininfo -id "$id" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

wait_for_magnifier() {
    shown_or_ended() { app_ended || magnifier_geometry >/dev/null; }
    poll "$window_timeout" shown_or_ended || fail "no magnifier within ${window_timeout}s"
    app_running || fail "the program ended before showing the magnifier: $(cat "$app_log")"
}

# magnifier_beside X Y: the magnifier is wholly on the monitor of X, Y and
# clear of the 15 x 15 pixels it reads around X, Y.
magnifier_beside() {
    local x=$1 y=$2 gx gy gw gh mw mh mx my
    read -r gx gy gw gh <<<"$(magnifier_geometry)" || return 1
    read -r mw mh mx my <<<"$(monitor_of "$x" "$y")"
    [ "$gx" -ge "$mx" ] && [ "$gy" -ge "$my" ] && [ $((gx + gw)) -le $((mx + mw)) ] &&
        [ $((gy + gh)) -le $((my + mh)) ] || return 1
    [ $((gx + gw)) -le $((x - 7)) ] || [ "$gx" -gt $((x + 7)) ] ||
        [ $((gy + gh)) -le $((y - 7)) ] || [ "$gy" -gt $((y + 7)) ]
}

start_pick() {
    prepare_run_folder --no-config
    pick_output="$work/pick$runs.out"
    (cd "$run_dir" && exec ./huevix "$@") >"$pick_output" 2>"$app_log" &
    app_pid=$!
}

expect_printed() {
    local printed
    printed=$(cat "$pick_output")
    [ "$printed" = "$1" ] || fail "--pick printed \"$printed\", expected \"$1\""
}

# expect_shown X Y: the screen shows the picture at X, Y as the test put it
# there, so a wrong pick is the program's.
expect_shown() {
    local shown
    shown=$(screen_pixel "$1" "$2")
    [ "$shown" = "$(colour_at "$1" "$2" html)" ] ||
        fail "the screen shows $shown at $1, $2, not the picture's $(colour_at "$1" "$2" html)"
}

# pick_by_click X Y FORMAT: --pick=FORMAT, a click at X, Y prints its colour.
pick_by_click() {
    local x=$1 y=$2 format=$3
    expect_shown "$x" "$y"
    xdotool mousemove 5 5
    start_pick --pick="$format"
    wait_for_magnifier
    xdotool mousemove "$x" "$y"
    poll "$event_timeout" magnifier_beside "$x" "$y" ||
        fail "the magnifier at $(magnifier_geometry) is not beside $x, $y on its monitor"
    xdotool click 1
    expect_exit "a click at $x, $y" 0
    expect_printed "$(colour_at "$x" "$y" "$format")"
}

# pick_by_keys X Y KEY... -- X2 Y2: from X, Y the arrow keys lead to X2, Y2;
# Enter takes that pixel.
pick_by_keys() {
    local x=$1 y=$2 keys=()
    shift 2
    while [ "$1" != -- ]; do
        keys+=("$1")
        shift
    done
    local to_x=$2 to_y=$3
    expect_shown "$to_x" "$to_y"
    xdotool mousemove "$x" "$y"
    start_pick --pick
    wait_for_magnifier
    key "${keys[@]}" Return
    expect_exit "${keys[*]} Return from $x, $y" 0
    expect_printed "$(colour_at "$to_x" "$to_y" html)"
    local pX pY
    eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=' | sed 's/^/p/')"
    [ "$pX" = "$to_x" ] && [ "$pY" = "$to_y" ] ||
        fail "the keys ${keys[*]} from $x, $y left the pointer at $pX, $pY, expected $to_x, $to_y"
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
