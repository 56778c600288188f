#!/usr/bin/env bash
# End-to-end test under a real window manager (openbox) on a private X
# server: the window opens at the saved place and saves it back unchanged,
# run after run, though the window manager frames it.
#
#   openbox.sh HUEVIX CLOSEWINDOW
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW -- "$@"
needs xvfb xauth xdotool x11-utils openbox

private_environment
start_xserver

# framed_window ID: the window manager has put the window ID into its frame.
framed_window() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

openbox --sm-disable >"$work/openbox.log" 2>&1 &
server_pids+=("$!")
# A window manager announces itself on the root window.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll "$window_timeout" wm_running || fail "openbox did not start within ${window_timeout}s"
# It does so before it takes windows, and a window mapped in between is never
# managed (nor shown): openbox takes windows once it has framed one mapped
# for the purpose.
wm_takes_windows() {
    local probe framed=
    xmessage -name huevix-e2e-probe -title "Probe" "A probe" >/dev/null 2>&1 &
    probe=$!
    probe_framed() {
        local id
        id=$(xdotool search --classname '^huevix-e2e-probe$' 2>/dev/null | head -n 1) &&
            [ -n "$id" ] && framed_window "$id"
    }
    poll 2 probe_framed && framed=yes
    stop_process "$probe"
    [ -n "$framed" ]
}
poll "$window_timeout" wm_takes_windows || fail "openbox framed no window within ${window_timeout}s"
log "openbox runs"

# framed: the program's window is in its frame.
framed() { framed_window "$window"; }

# frame_at X Y: the frame's top-left corner, where the saved place puts it, is
# at X, Y: the window's own corner less the frame's left and top extents.
frame_at() {
    local extents left top inner_x inner_y
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || return 1
    IFS=, read -r left _ top _ <<<"$extents"
    inner_x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
    inner_y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
    seen="$((inner_x - left)),$((inner_y - top))"
    [ "$seen" = "$1,$2" ]
}

# Each run starts from the file the one before saved and ends through the close
# box, the way a user would: the place must not creep.
start_program 10 20 30 4500 3000
for run in 1 2 3 4; do
    [ "$run" -eq 1 ] || start_program --from "$work/run$((runs))/config.ini"
    wait_for_window "Huevix 98"
    poll "$event_timeout" framed || fail "openbox did not frame the window"
    # 4500, 3000 twips at 15 twips to a pixel.
    poll "$event_timeout" frame_at 300 200 || fail "run $run: the frame is at $seen, not 300,200"
    close_box "$window"
    expect_exit "closing the window, run $run"
    expect_config_ini 10 20 30 4500 3000
done
log "four runs under openbox kept the place"

# And through File > Exit, with the keyboard, which the window manager gives
# the window's focus to.
start_program --from "$work/run$runs/config.ini"
wait_for_window "Huevix 98"
poll "$event_timeout" framed || fail "openbox did not frame the window"
focus_window
key Right ctrl+q
expect_exit "File > Exit (Ctrl+Q)"
expect_config_ini 11 20 30 4500 3000

log "passed"
