#!/usr/bin/env bash
# End-to-end test under a Wayland compositor with a seat: weston's x11 backend
# shows its output in a window of a private Xvfb server and takes its keyboard
# from there, so real key presses reach the program, on Wayland itself and on
# XWayland, and Wayland programs can read the clipboard after the program has
# ended.
#
#   waylandseat.sh HUEVIX
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX -- "$@"
needs xvfb xauth xdotool x11-utils weston xwayland qt6-wayland imagemagick wl-clipboard
source "$source_dir/tests/e2e/weston.sh"

# wkey KEY...: presses keys on the X server that weston's output window lives
# on; weston hands them to the window that has its keyboard focus, the one it
# showed last. The pointer rests over weston's window, which covers the whole
# screen, so without a window manager the keys go there.
wkey() { DISPLAY=$outer_display key "$@"; }

private_environment
unset QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland
start_xserver
outer_display=$DISPLAY

# On Wayland itself: the keys change the colour, File > Exit saves it, and the
# place saved is the one loaded.
start_compositor x11
start_program 10 20 30 1500 1500
sample_at
wkey Right Right ctrl+t ctrl+q
expect_exit "File > Exit (Ctrl+Q) on Wayland"
expect_config_ini 12 20 30 1500 1500
# weston keeps the Wayland clipboard itself when its owner ends, as a
# clipboard manager would: the code outlives the program with no keeper.
expect_wayland_clipboard "#0C141E"
no_keeper || fail "a keeper runs without XWayland"
log "on Wayland the keys change the colour, the loaded place is saved back, and weston keeps the code"
stop_compositor

# With XWayland the program runs on X: its window is an X window, the keys
# reach it and the place is saved. weston's XWayland support is a clipboard
# manager: Qt hands the code to it as the program ends, weston keeps it for
# Wayland programs, and no keeper starts.
export DISPLAY=$outer_display
start_compositor x11 --xwayland
sample_gone
start_program 10 20 30 3000 4500
wait_for_window "Huevix 98"
sample_at
wkey Right Right ctrl+t ctrl+q
expect_exit "File > Exit (Ctrl+Q) on XWayland"
expect_config_ini 12 20 30 3000 4500
expect_wayland_clipboard "#0C141E"
no_keeper || fail "a keeper runs although weston takes the clipboard over"
log "on XWayland the keys reach the window, and weston keeps the code"

# On Wayland itself by choice, with XWayland at hand: the same.
sample_gone
QT_QPA_PLATFORM=wayland start_program 10 20 30 1500 1500
sample_at
wkey ctrl+g ctrl+q
expect_exit "File > Exit (Ctrl+Q) on Wayland with XWayland at hand"
expect_config_ini 10 20 30 1500 1500
expect_wayland_clipboard "RGB(10, 20, 30)"
no_keeper || fail "a keeper runs although weston takes the clipboard over"
log "on Wayland with XWayland at hand weston keeps the code, and no keeper runs"

log "passed"
