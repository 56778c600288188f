#!/usr/bin/env bash
# End-to-end test of picking a colour from the screen on X11, with real
# pointer moves, clicks and keys (XTEST, through xdotool) over a known picture:
# a small fixture of distinct colours that the X server tiles over the root
# window, so the colour of every screen pixel is known. `--pick` with each of
# its exit statuses, picks and cancels in the main window (the colour checked
# in config.ini afterwards), scaled screens, the screen's edges and corners,
# openbox, a second X screen, a 16-bit screen, and the pointer free for
# another program after every pick in the main window. (A --pick that has
# ended holds nothing: the X server let go of its grabs as its connection
# closed.)
#
#   pick.sh HUEVIX CLOSEWINDOW ROOTPICTURE GRABPOINTER PICKGRAB
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW ROOTPICTURE GRABPOINTER PICKGRAB -- "$@"
needs xvfb xauth xdotool x11-utils x11-xserver-utils openbox imagemagick
source "$(dirname "${BASH_SOURCE[0]}")/picklib.sh"

private_environment
start_xserver
screen_width=1024
screen_height=768

"$rootpicture" "$fixture" || fail "could not put the picture on the screen"

# The one monitor is the whole screen.
monitor_of() { echo "$screen_width $screen_height 0 0"; }

# colour_at X Y FORMAT: the code of the screen pixel at X, Y as the program
# prints it.
colour_at() {
    # shellcheck disable=SC2046
    format_colour $(picture_colour "$1" "$2") "$3"
}

# pointer_free: another program can grab the pointer, so picking let go of it.
pointer_free() { timeout 5 "$grabpointer" try >/dev/null; }
expect_pointer_free() {
    poll "$event_timeout" pointer_free || fail "the pointer is still grabbed after $1"
}

# --pick: each way to take or leave, each exit status.
pick_by_click 101 100 html
pick_by_click 102 100 rgb
pick_by_click 101 101 hex
pick_by_keys 200 150 Right Right Down shift+Right -- 212 151
pick_by_keys 200 150 KP_Left shift+Up Left -- 198 140
xdotool mousemove 300 300
start_pick --pick
wait_for_magnifier
xdotool mousemove 310 300
key space
expect_exit "Space" 0
expect_printed "$(colour_at 310 300 html)"

# A standard output that takes nothing (a full disk): the code is lost, so
# the pick is no success; status 3 and the reason on standard error.
xdotool mousemove 320 300
prepare_run_folder --no-config
(cd "$run_dir" && exec ./huevix --pick) >/dev/full 2>"$app_log" &
app_pid=$!
wait_for_magnifier
xdotool click 1
expect_exit "a pick onto a full standard output" 3
grep -q "could not be written to standard output" "$app_log" ||
    fail "no reason on standard error for the lost code: $(cat "$app_log")"

# The screen's edges and corners: the magnifier stays on the screen and off
# the pixel, and the arrows stop at the edge.
for corner in "0 0" "1023 0" "0 767" "1023 767" "511 0" "0 383" "1023 383" "511 767"; do
    read -r cx cy <<<"$corner"
    pick_by_click "$cx" "$cy" html "at the edge"
done
pick_by_keys 1022 766 Right Right Right Down Down -- 1023 767
pick_by_keys 1 1 shift+Left shift+Up -- 0 0

# The magnifier never shows in what it magnifies: the pointer jumps into the
# place where it was.
xdotool mousemove 300 300
start_pick --pick
wait_for_magnifier
poll "$event_timeout" magnifier_beside 300 300 || fail "the magnifier is not beside 300, 300"
read -r mx my _ _ <<<"$(magnifier_geometry)"
jump_x=$((mx + 20))
jump_y=$((my + 20))
xdotool mousemove "$jump_x" "$jump_y"
poll "$event_timeout" magnifier_beside "$jump_x" "$jump_y" ||
    fail "the magnifier did not follow to $jump_x, $jump_y"
# What the magnifier shows in its framed centre (at 1x, 15 cells of 8 pixels
# inside a one-pixel border).
read -r mx my _ _ <<<"$(magnifier_geometry)"
shown=$(screen_pixel $((mx + 1 + 7 * 8 + 4)) $((my + 1 + 7 * 8 + 4)))
[ "$shown" = "$(colour_at "$jump_x" "$jump_y" html)" ] ||
    fail "the magnifier shows $shown for $jump_x, $jump_y, not $(colour_at "$jump_x" "$jump_y" html)"
xdotool click 1
expect_exit "a click where the magnifier was" 0
expect_printed "$(colour_at "$jump_x" "$jump_y" html)"
log "a click at $jump_x, $jump_y, where the magnifier had been, read the screen under it"

# The screen changes under a still pointer (a video, a blinking cursor): a
# click takes the pixel as it is then, not as the magnifier showed it last.
xdotool mousemove 5 5
start_pick --pick
wait_for_magnifier
xdotool mousemove 420 330
poll "$event_timeout" magnifier_beside 420 330 || fail "the magnifier did not follow to 420, 330"
printf 'P3\n1 1\n255\n18 52 86\n' >"$work/changed.ppm"
[ "$(colour_at 420 330 html)" != "#123456" ] || fail "the fixture shows #123456 at 420, 330 already"
"$rootpicture" "$work/changed.ppm" || fail "could not change the picture on the screen"
xdotool click 1
expect_exit "a click after the screen changed under the pointer" 0
expect_printed "#123456"
"$rootpicture" "$fixture" || fail "could not put the picture back on the screen"
log "a click reads the screen as it is, not as it was while hovering"

# A release without its press is no click: --pick started by a button press
# (from a launcher, say) goes on after that button's release, and a whole
# click takes the pixel.
xdotool mousemove 250 250 mousedown 1
start_pick --pick
wait_for_magnifier
xdotool mouseup 1 mousemove 260 255
moved_or_ended() { app_ended || magnifier_beside 260 255; }
poll "$event_timeout" moved_or_ended || fail "the magnifier did not follow to 260, 255"
app_running || fail "a release without its press ended the pick: it printed \"$(cat "$pick_output")\""
xdotool click 1
expect_exit "a whole click after a release without its press" 0
expect_printed "$(colour_at 260 255 html)"
log "a release without its press is no click"

# Cancels print nothing and end with status 1.
for cancel in "key Escape" "click 3"; do
    start_pick --pick
    wait_for_magnifier
    xdotool mousemove 400 400
    xdotool $cancel
    expect_exit "$cancel" 1
    expect_printed ""
done
for signal in TERM HUP INT; do
    start_pick --pick
    wait_for_magnifier
    kill -s "$signal" "$app_pid"
    expect_exit "SIG$signal" 1
    expect_printed ""
done

# Another program holds the pointer: status 3, the reason on standard error.
coproc holder { exec "$grabpointer" hold; }
server_pids+=("$holder_PID")
read -r -t "$event_timeout" said <&"${holder[0]}" || fail "grabpointer did not take the pointer"
[ "$said" = holding ] || fail "grabpointer said \"$said\""
start_pick --pick
expect_exit "a pick while another program holds the pointer" 3
expect_printed ""
grep -q "Another program holds the pointer" "$app_log" ||
    fail "no reason on standard error: $(cat "$app_log")"
stop_process "$holder_PID"

# The picker's grab taken away under it: the pick ends as cancelled. Its own
# waits take 13 s at the most.
(cd "$work" && exec timeout -k "$stop_timeout" "$window_timeout" "$pickgrab") \
    >"$work/pickgrab.log" 2>&1 || {
    cat "$work/pickgrab.log" >&2
    fail "the picker with its grab taken away"
}
log "a pick whose keyboard grab is taken away ends as cancelled"

# A bad format: status 2, as every mistake on the command line.
start_pick --pick=cmyk
expect_exit "--pick=cmyk" 2
expect_printed ""

# Scaled screens: every device pixel, odd ones too, by click and by keys.
scaled_picks() {
    local name=$1
    pick_by_click 301 201 html "($name)"
    pick_by_click 777 555 rgb "($name)"
    pick_by_keys 300 200 Right Down -- 301 201 "($name)"
    pick_by_keys 500 400 shift+Right Right Left Left Down -- 509 401 "($name)"
    log "$name: picks by click and keys read the device pixel"
}
export QT_SCALE_FACTOR=1.5
scaled_picks "QT_SCALE_FACTOR=1.5"
export QT_SCALE_FACTOR=2
scaled_picks "QT_SCALE_FACTOR=2"
unset QT_SCALE_FACTOR
echo "Xft.dpi: 144" | xrdb -merge
scaled_picks "Xft.dpi 144"
echo "Xft.dpi: 192" | xrdb -merge
scaled_picks "Xft.dpi 192"
xrdb -remove

# The main window under openbox: Edit > Pick from Screen by its key.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
server_pids+=("$!")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll "$window_timeout" wm_running || fail "openbox did not start within ${window_timeout}s"
log "openbox runs"

# start_window_pick LINE...: the main window with that config.ini, picking.
start_window_pick() {
    xdotool mousemove 5 5
    start_program "$@"
    wait_for_window "Huevix 98"
    focus_window
    key ctrl+p
    wait_for_magnifier
}

# A pick by click stays; Exit saves it.
start_window_pick 10 0255 30 4500 3000
xdotool mousemove 650 450 mousemove 651 452
xdotool click 1
expect_pointer_free "a pick in the main window"
focus_window
key ctrl+q
expect_exit "File > Exit after a pick"
# shellcheck disable=SC2046
expect_config_ini $(colour_at 651 452 numbers) 4500 3000
log "a pick in the main window: $(colour_at 651 452 html) saved"

# Cancels put back the colour held before, exactly: a green of 0255 (its
# slider never moved from 255) stays 0255.
start_window_pick 10 0255 30 4500 3000
xdotool mousemove 650 450 mousemove 660 470
key Left Escape
expect_pointer_free "Esc in the main window"
close_box "$window"
expect_exit "closing the window after Esc"
expect_config_ini 10 0255 30 4500 3000

start_window_pick 10 0255 30 4500 3000
xdotool mousemove 600 420 click 3
expect_pointer_free "a right click in the main window"
focus_window
key ctrl+q
expect_exit "File > Exit after a right click"
expect_config_ini 10 0255 30 4500 3000
log "Esc and a right click put 10 0255 30 back"

# The end of the session while picking: the colour held before is saved.
start_window_pick 10 0255 30 4500 3000
xdotool mousemove 600 420 mousemove 610 430
kill -TERM "$app_pid"
expect_exit "SIGTERM while picking"
expect_config_ini 10 0255 30 4500 3000

# The contrast window's Pick takes the pixel as its background; the main
# window keeps its colour.
start_program 10 0255 30 4500 3000
wait_for_window "Huevix 98"
main_window=$window
focus_window
key alt+e n
wait_for_window "Huevix 98 - Contrast"
contrast_window=$window
focus_window
xdotool mousemove 5 5
key alt+p
wait_for_magnifier
xdotool mousemove 700 600 mousemove 701 602
xdotool click 1
expect_pointer_free "a pick in the contrast window"
# The background's swatch, lblBack, is centred on 1387, 697 twips.
read -r cx cy _ _ <<<"$(geometry_of "$contrast_window")"
background_shown() { [ "$(screen_pixel $((cx + 92)) $((cy + 46)))" = "$(colour_at 701 602 html)" ]; }
poll "$event_timeout" background_shown ||
    fail "the contrast window's background shows $(screen_pixel $((cx + 92)) $((cy + 46))), not the picked $(colour_at 701 602 html)"
window=$main_window
focus_window
key ctrl+q
expect_exit "File > Exit after a pick into the contrast window's background"
expect_config_ini 10 0255 30 4500 3000
log "a pick in the contrast window: $(colour_at 701 602 html) became its background"

# And --pick under the window manager.
pick_by_click 333 222 html "(openbox)"

# A server with two X screens: the display's name picks the second (":N.1"),
# and the pick reads that screen, not the first. Each screen shows a colour of
# its own.
start_xserver 640x480x24 800x600x24
first_screen=$DISPLAY
printf 'P3\n1 1\n255\n51 102 153\n' >"$work/second.ppm"
DISPLAY="$first_screen.1" "$rootpicture" "$work/second.ppm" ||
    fail "could not put a colour on the second screen"
# Held elsewhere: grabpointer could reach the server and found the pointer
# taken (status 1), not that it could not ask at all.
pointer_grabbed() {
    local status=0
    timeout 5 "$grabpointer" try >/dev/null || status=$?
    [ "$status" -eq 1 ]
}
DISPLAY="$first_screen.1" start_pick --pick
poll "$event_timeout" pointer_grabbed || fail "--pick on the second X screen took no grab"
xdotool click 1
expect_exit "a click on the second X screen" 0
expect_printed "#336699"
# The same named by Qt's -display, while DISPLAY names the first screen.
start_pick --pick -display "$first_screen.1"
poll "$event_timeout" pointer_grabbed || fail "--pick -display $first_screen.1 took no grab"
xdotool click 1
expect_exit "a click on the second X screen named by -display" 0
expect_printed "#336699"
log "--pick reads the X screen the display names, by DISPLAY and by -display"

# A 16-bit screen: the pixels read in the server's byte order and scaled to
# 0..255, and the magnifier showing each as the screen holds it (its framed
# centre read back from the screen as the picked pixel is).
start_xserver 1024x768x16
load_picture "$source_dir/tests/e2e/fixtures/pick16.ppm"
"$rootpicture" "$fixture" || fail "could not put the picture on the 16-bit screen"
for point in "300 200" "301 200" "302 200" "300 201" "301 201" "302 201"; do
    read -r x y <<<"$point"
    start_pick --pick
    wait_for_magnifier
    xdotool mousemove "$x" "$y"
    poll "$event_timeout" magnifier_beside "$x" "$y" ||
        fail "16-bit: the magnifier is not beside $x, $y"
    read -r mx my _ _ <<<"$(magnifier_geometry)"
    shown=$(screen_pixel $((mx + 1 + 7 * 8 + 4)) $((my + 1 + 7 * 8 + 4)))
    under=$(screen_pixel "$x" "$y")
    [ "$shown" = "$under" ] ||
        fail "16-bit: the magnifier shows $shown for $x, $y, where the screen shows $under"
    xdotool click 1
    expect_exit "a click at $x, $y on the 16-bit screen" 0
    expect_printed "$(colour_at "$x" "$y" html)"
done
log "16-bit screen: picks read each pixel, and the magnifier shows it as the screen does"

log "passed"
