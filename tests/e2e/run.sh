#!/usr/bin/env bash
# End-to-end test: starts the real program under a private X server, drives it
# with real key events (XTEST, through xdotool) and reads the real X clipboard.
#
#   run.sh HUEVIX CLOSEWINDOW
#
# HUEVIX is the program, CLOSEWINDOW the helper that sends a window the close
# request a window manager's close box would send.
#
# Every wait polls a condition with a deadline; nothing relies on a fixed sleep
# being long enough. Each run of the program gets a fresh run folder, as the
# program reads and writes config.ini in its current folder.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW -- "$@"
needs xvfb xauth xdotool xclip x11-utils x11-xserver-utils

private_environment
start_xserver

# The colour editor: the colour editor through the keyboard, then File > Exit.
start_program
wait_for_window "Huevix 98"
focus_window
copy ctrl+t "#FFFFFF"

# The window starts with the focus on sldRed, the first tab stop; a field that
# takes the focus through Tab has all its text selected, so typing replaces it.
key Tab Tab Tab Tab
type_text 0
copy ctrl+t "#FF00FF"

# Back to sldBlue. Home is its minimum; a page key moves it 5, an arrow key 1.
key shift+Tab shift+Tab
key Home Prior Prior Right Right Left Left
copy ctrl+t "#FF000A"
copy ctrl+g "RGB(255, 0, 10)"
copy ctrl+h "0x0A00FF"

# txtRed: "00" leaves the slider at 0, so the text stays; the 7 moves the
# slider, which writes its value back as "7".
key Tab
type_text 007
copy ctrl+g "RGB(7, 0, 10)"
copy ctrl+t "#07000A"

# txtGreen: 300 is more than 255 and becomes 255.
key Tab
type_text 300
copy ctrl+g "RGB(7, 255, 10)"

# txtBlue: Copy takes the selected text, and with nothing selected it empties
# the clipboard even though the field itself wants Ctrl+C.
key Tab
copy ctrl+c "10"
key End
copy ctrl+c ""

key ctrl+q
expect_exit "File > Exit (Ctrl+Q)"
expect_config_ini 7 255 10 7020 2295

# The state file: the program starts from the saved state; closing the window the way
# a close box does saves the colour and the place it was moved to, and ends
# the program. The texts the sliders already hold are saved as they stand.
start_program 0 128 255.0 7020 2295
wait_for_window "Huevix 98"
focus_window
copy ctrl+t "#0080FF"
key Right Right Right
copy ctrl+g "RGB(3, 128, 255.0)"
xdotool windowmove --sync "$window" 300 210 || fail "could not move window $window"
moved_to() { [ "$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Position: \([0-9]*,[0-9]*\).*/\1/p')" = "300,210" ]; }
poll "$event_timeout" moved_to || fail "window $window did not move to 300,210"
close_box "$window"
expect_exit "closing the window"
# 15 twips to a pixel at 96 DPI.
expect_config_ini 3 128 255.0 4500 3150

# The state file again: the next start, from that file, opens the window where it was left.
start_program --from "$work/run2/config.ini"
wait_for_window "Huevix 98"
poll "$event_timeout" moved_to || fail "the window did not open at 300,210 where it was left"
focus_window
copy ctrl+g "RGB(3, 128, 255.0)"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q)"

# The options window: while it is open the main window takes no input; Apply
# writes the menu and desktop entries under our private home, and the entry
# starts the program as a desktop would.
start_program
wait_for_window "Huevix 98"
main_window=$window
focus_window
copy ctrl+t "#FFFFFF"
key ctrl+o
wait_for_window "Options for Huevix 98"
options_window=$window
window=$main_window
focus_window
# Keys to the disabled main window: Ctrl+H must not copy, Right must not move
# the slider. The X server delivers events in order, so once Apply's files
# appear below, these keys have been handled already.
key ctrl+h Right
window=$options_window
focus_window
# The focus starts on chkAddSM; Tab leads to chkAddDesk; Return is Apply.
key space Tab space Return
menu_entry="$XDG_DATA_HOME/applications/Huevix 98/Huevix 98.desktop"
entries=("$menu_entry" "$XDG_DATA_HOME/applications/Huevix 98/Readme.desktop"
    "$HOME/Desktop/Huevix 98.desktop" "$XDG_CONFIG_HOME/menus/applications-merged/huevix-98.menu"
    "$XDG_DATA_HOME/desktop-directories/huevix-98.directory")
all_written() {
    local f
    for f in "${entries[@]}"; do [ -f "$f" ] || return 1; done
}
poll "$event_timeout" all_written || fail "Apply did not write all of: ${entries[*]}"
[ "$(clipboard)" = "#FFFFFF" ] || fail "the disabled main window copied \"$(clipboard)\""
[ -x "$HOME/Desktop/Huevix 98.desktop" ] || fail "the desktop entry is not executable"
log "Apply wrote the menu and desktop entries; the main window took no keys"
key alt+o
poll "$event_timeout" sh -c '! xdotool search --onlyvisible --name "^Options for Huevix 98\$" >/dev/null' ||
    fail "OK did not close the options window"
window=$main_window
focus_window
copy ctrl+h "0xFFFFFF"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q)"
options_run_dir=$run_dir

"$source_dir/scripts/install-deps" libglib2.0-bin
runs=$((runs + 1))
app_log="$work/program$runs.log"
timeout "$event_timeout" gio launch "$menu_entry" >"$app_log" 2>&1 || fail "gio launch refused the menu entry"
launched_window() { window=$(xdotool search --onlyvisible --name '^Huevix 98$' 2>/dev/null | head -n 1) && [ -n "$window" ]; }
poll "$window_timeout" launched_window || fail "the menu entry showed no window within ${window_timeout}s"
focus_window
app_pid=$(xdotool getwindowpid "$window") || fail "the launched window has no process id"
[ "$(readlink "/proc/$app_pid/cwd")" = "$options_run_dir" ] ||
    fail "the menu entry started the program in $(readlink "/proc/$app_pid/cwd"), not $options_run_dir"
key Left
copy ctrl+g "RGB(254, 255, 255)"
key ctrl+q
poll "$exit_timeout" sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the launched program did not end"
app_pid=
log "the menu entry started the program in its run folder"

# The program ends when its last window closes: the readme viewer and the
# about window outlive the main window, which saves the state as it closes.
start_program
wait_for_window "Huevix 98"
main_window=$window
focus_window
key Left F1
wait_for_window "Huevix 98 - Readme"
readme_window=$window
window=$main_window
focus_window
# Help > "About Huevix 98...", the menu's last item.
key alt+h Up Return
wait_for_window "About Huevix 98"
about_window=$window
close_box "$main_window"
main_closed() { ! xdotool search --onlyvisible --name '^Huevix 98$' >/dev/null 2>&1; }
poll "$event_timeout" main_closed || fail "the main window did not close"
expect_config_ini 254 255 255 7020 2295
app_running || fail "the program ended with the readme viewer still open"
xdotool search --onlyvisible --name '^Huevix 98 - Readme$' >/dev/null ||
    fail "closing the main window closed the readme viewer too"
# lblExit, "Close", sits 5175 twips from the left of the viewer's client area.
xdotool mousemove --window "$readme_window" 361 6 click 1
readme_closed() { ! xdotool search --onlyvisible --name '^Huevix 98 - Readme$' >/dev/null 2>&1; }
poll "$event_timeout" readme_closed || fail "the readme viewer's Close did not close it"
app_running || fail "the program ended with the about window still open"
# "Close About" is centred on 2587, 2640 twips.
xdotool mousemove --window "$about_window" 172 176 click 1
expect_exit "closing the about window, the last window"

# No state file: without config.ini the program says so and does not start.
start_program --no-config
wait_for_window "CONFIG.INI Error"
focus_window
key Return
expect_exit "the missing config.ini message" 1

# --print: when the program ends it prints the colour it shows on standard
# output, exactly as the Edit menu copies it; SIGTERM ends it as the close box
# does, the options window open or not.
# start_printing [--no-config] ARGUMENT...: starts the program with the
# arguments in a fresh run folder, its standard output kept in $printed.
start_printing() {
    runs=$((runs + 1))
    run_dir="$work/run$runs"
    mkdir -p "$run_dir"
    if [ "$1" = --no-config ]; then
        shift
    else
        cp "$shipped_config" "$run_dir/config.ini"
    fi
    ln -s "$huevix" "$run_dir/huevix"
    app_log="$work/program$runs.log"
    printed="$work/printed$runs"
    (cd "$run_dir" && exec ./huevix "$@") >"$printed" 2>"$app_log" &
    app_pid=$!
    log "run $runs: started the program with $* (pid $app_pid)"
}
expect_printed() {
    [ "$(cat "$printed")" = "$1" ] || fail "the program printed \"$(cat "$printed")\", expected \"$1\""
    [ "$(wc -l <"$printed")" -eq 1 ] || fail "the program printed $(wc -l <"$printed") lines"
    log "it printed \"$1\""
}

start_printing --print
wait_for_window "Huevix 98"
focus_window
key Left Left
copy ctrl+t "#FDFFFF"
# The clipboard empties when its owner ends.
copied=$(clipboard)
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) with --print"
expect_printed "$copied"

start_printing --print=rgb
wait_for_window "Huevix 98"
focus_window
key Tab Tab Tab
type_text 9
copy ctrl+g "RGB(9, 255, 255)"
close_box "$window"
expect_exit "closing the window with --print=rgb"
expect_printed "RGB(9, 255, 255)"

start_printing --print=hex
wait_for_window "Huevix 98"
main_window=$window
focus_window
key Left Left
copy ctrl+h "0xFFFFFD"
key ctrl+o
wait_for_window "Options for Huevix 98"
kill -TERM "$app_pid"
expect_exit "SIGTERM with the options window open"
expect_printed "0xFFFFFD"
expect_config_ini 253 255 255 7020 2295

start_printing --no-config --print
wait_for_window "CONFIG.INI Error"
focus_window
key Return
expect_exit "the missing config.ini message with --print" 1
[ ! -s "$printed" ] || fail "the program printed \"$(cat "$printed")\" without its config.ini"
log "nothing was printed without config.ini"

# Displays in front of ours that refuse clients as an X server does that
# resets when its last client leaves. The program's check of its display may
# be such a server's only client: the check's connection stays open until Qt
# has its own, so the start goes on.
cookie=$(xauth -f "$XAUTHORITY" list "$DISPLAY" | awk '{ print $3; exit }')
# front_display once|reset: sets $front to the number of a display in front of
# ours ("once" refuses every client after the first).
front_display() {
    : >"$work/front"
    python3 "$source_dir/tests/e2e/frontdisplay.py" "$DISPLAY" "$1" >"$work/front" &
    server_pids+=($!)
    number_written() { grep -q '^[0-9][0-9]*$' "$work/front"; }
    poll "$window_timeout" number_written || fail "no display in front of $DISPLAY"
    front=$(cat "$work/front")
    xauth -q -f "$XAUTHORITY" add ":$front" MIT-MAGIC-COOKIE-1 "$cookie"
}
front_display reset
prepare_run_folder
# The display in front hands bytes on, not the file descriptors of Qt's
# shared-memory images.
(cd "$run_dir" && DISPLAY=":$front" QT_XCB_NO_MITSHM=1 exec ./huevix) >"$app_log" 2>&1 &
app_pid=$!
wait_for_window "Huevix 98"
focus_window
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) on a display that resets when its last client leaves"

# A display that answers the check and then refuses Qt's own connection: the
# start ends as without a display, with the check's message and status 3.
refused_start() {
    local what=$1
    shift
    front_display once
    prepare_run_folder
    (cd "$run_dir" && DISPLAY=":$front" exec ./huevix "$@") >"$work/printed" 2>"$app_log" &
    app_pid=$!
    expect_exit "a start whose display refused Qt's connection" 3
    local expected="huevix: $what needs a display, and the X display :$front cannot be opened."
    [ "$(cat "$app_log")" = "$expected" ] ||
        fail "the program said \"$(cat "$app_log")\", expected \"$expected\""
    [ ! -s "$work/printed" ] || fail "the program printed \"$(cat "$work/printed")\""
    log "$what: a display that refused Qt's connection ends with status 3 and the check's message"
}
refused_start "The window"
refused_start "The window" --print
refused_start "Picking a colour from the screen" --pick

log "passed"
