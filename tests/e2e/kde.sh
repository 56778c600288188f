#!/usr/bin/env bash
# End-to-end test in a KDE session of its own: KWin (Plasma's compositor) with
# its virtual output and XWayland, a session bus that starts the desktop
# portal with KDE's backend on demand, and input as a person gives it, through
# KWin's fake input protocol. The program on XWayland (its default in a
# Wayland session) and on Wayland itself: the code it copied outlives it for X
# and Wayland programs alike, after File > Exit and after SIGTERM; Edit > Pick
# from Screen and --pick take the exact pixel through KWin's own colour
# picker, and Esc there cancels; the window reopens where it saved itself.
# Whatever an X or a Wayland program copies later is what everyone pastes.
#
#   kde.sh HUEVIX FAKEINPUT ROOTPICTURE
#
# FAKEINPUT moves the pointer, clicks and presses keys (fakeinput.cpp);
# ROOTPICTURE shows the known picture in an override-redirect X window, which
# KWin shows where it asks to be. Nothing stands in for a part of KDE.
#
# /usr/bin/kwin_wayland carries a file capability (to raise its limits) that
# a container may refuse to grant; a plain copy of it runs without.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX FAKEINPUT ROOTPICTURE -- "$@"
# The portal's KDE backend is a Qt 5 program: on Wayland it needs Qt 5's
# Wayland platform.
needs kwin-wayland xwayland xdg-desktop-portal xdg-desktop-portal-kde qtwayland5 qt6-wayland \
    dbus-daemon dbus-bin wl-clipboard xclip xdotool x11-utils
source "$source_dir/tests/e2e/picklib.sh"

kde="$work/kde"
# Every process of the session carries this in its environment: the bus
# starts the portal and its helpers, KWin starts XWayland, and the cleanup
# ends whatever still carries it.
kde_marker_name=HUEVIX_E2E_KDE
kde_pid=

# kde_processes: prints the ids of the session's processes still running.
kde_processes() { marked_processes "$kde_marker_name=$kde"; }

# stop_kde: ends KWin, then every process of the session still running (the
# session bus, the portal and what it started).
stop_kde() {
    stop_session "$kde_pid" "$kde_marker_name=$kde"
    kde_pid=
}
trap 'stop_kde; cleanup' EXIT

private_environment
unset QT_QPA_PLATFORM XAUTHORITY
mkdir -p "$kde/portals"
export "$kde_marker_name=$kde" XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE
export WAYLAND_DISPLAY=wayland-huevix
# The portal reads only KDE's backend file: the others would start their
# backends too.
cp /usr/share/xdg-desktop-portal/portals/kde.portal "$kde/portals/"
XDG_DESKTOP_PORTAL_DIR="$kde/portals" QT_QPA_PLATFORM=wayland start_session_bus

cp /usr/bin/kwin_wayland "$kde/kwin_wayland"
# KWin 6.7 opens XWayland's sockets itself, in their folder, which a booted
# system makes at its start (tmpfiles' x11.conf) and X servers make where it
# is missing: a fresh /tmp has none.
mkdir -p -m 1777 /tmp/.X11-unix
# KWin starts this once it takes clients, in the session's environment.
cat >"$kde/started" <<EOF
#!/bin/sh
printf '%s\n' "\$DISPLAY" "\${XAUTHORITY:-}" >'$kde/session.new' && mv '$kde/session.new' '$kde/session'
exec sleep 86400
EOF
chmod 755 "$kde/started"
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$kde/kwin_wayland" --virtual --width 1280 --height 800 \
    --xwayland --no-lockscreen --socket "$WAYLAND_DISPLAY" "$kde/started" \
    >"$kde/kwin.log" 2>&1 &
kde_pid=$!
session_known() { [ -s "$kde/session" ] || ! kill -0 "$kde_pid" 2>/dev/null; }
if ! poll "$window_timeout" session_known || ! [ -s "$kde/session" ]; then
    tail -n 30 "$kde/kwin.log" >&2
    fail "KWin did not start within ${window_timeout}s"
fi
{
    read -r DISPLAY
    read -r XAUTHORITY || true
} <"$kde/session"
export DISPLAY
if [ -n "$XAUTHORITY" ]; then
    export XAUTHORITY
else
    unset XAUTHORITY
fi
log "KWin (pid $kde_pid) on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

# Every call of KWin's colour picker, as the portal's backend makes it: the
# picker is up once one has arrived.
dbus-monitor --session "type='method_call',interface='org.kde.kwin.ColorPicker',member='pick'" \
    >"$kde/picks.log" 2>&1 &
server_pids+=("$!")
picks_asked() { grep -c 'member=pick' "$kde/picks.log" || true; }
monitor_ready() { grep -q 'NameAcquired' "$kde/picks.log"; }
poll "$event_timeout" monitor_ready || fail "dbus-monitor did not start"

# The picture, tiled from its top left corner over the right half of the
# screen; the program's windows open in the left half.
picture_x=640
"$rootpicture" --window "$picture_x" 0 640 800 "$fixture" || fail "could not show the picture"

# A mouse plugged in for the whole session: without it the seat's pointer
# comes and goes with each call of fakeinput, and XWayland may drop a motion
# with the pointer it is given for it.
"$fakeinput" hold >"$kde/mouse.log" 2>&1 &
server_pids+=("$!")
mouse_held() { grep -q '^held$' "$kde/mouse.log"; }
poll "$event_timeout" mouse_held || fail "KWin took no mouse: $(cat "$kde/mouse.log")"

# key KEY...: as a person presses them, into the window with KWin's focus.
key() {
    app_running || fail "the program ended before the keys $*"
    "$fakeinput" key "$@" || fail "KWin took no keys $*"
}
# pointer_to X Y: puts the pointer at X, Y.
pointer_to() {
    # KWin passes the motion on to XWayland after fakeinput's round trip
    # with it has ended: the pointer is moved until XWayland sees it there.
    local x=$1 y=$2
    there() {
        "$fakeinput" move "$x" "$y" &&
            [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:$x y:$y" ]
    }
    poll "$event_timeout" there || fail "the pointer did not move to $x, $y"
}
# screen_colour X Y FORMAT: the code of the picture's pixel at X, Y on the
# screen.
screen_colour() {
    # shellcheck disable=SC2046
    format_colour $(picture_colour $(($1 - picture_x)) "$2") "$3"
}

# launch_on PLATFORM: starts the program in the run folder on PLATFORM: xcb
# (XWayland, the program's default), or wayland (by -platform).
launch_on() {
    if [ "$1" = wayland ]; then
        (cd "$run_dir" && exec ./huevix -platform wayland) >"$app_log" 2>&1 &
        app_pid=$!
        log "run $runs: started the program on Wayland (pid $app_pid)"
    else
        launch_program
    fi
}

# copied_text PLATFORM: what the clipboard holds for programs on PLATFORM.
copied_text() {
    if [ "$1" = wayland ]; then
        wayland_clipboard
    else
        clipboard
    fi
}

# x_copy TEXT: an X program (xclip) copies TEXT. KWin may clear the X
# clipboard once more as its mirror of an earlier Wayland copy goes away:
# xclip copies again then.
x_copy() {
    local text=$1
    holds_text() { [ "$(clipboard)" = "$text" ]; }
    copied() {
        printf '%s' "$text" | xclip -selection clipboard -i >/dev/null 2>&1 && poll 1 holds_text
    }
    poll "$event_timeout" copied || fail "the clipboard holds \"$(clipboard)\" after xclip copied \"$text\""
}

# window_ready PLATFORM CODE: waits until the window, showing CODE, takes
# keys: Edit > Copy HTML Code (Ctrl+T) copies it. A Wayland window's focus
# is known only so, and the first keys may get lost while the window takes
# the focus.
window_ready() {
    local platform=$1 expected=$2 seen=
    if [ "$platform" = wayland ]; then
        timeout 5 wl-copy "not yet" || fail "wl-copy could not copy"
    else
        wait_for_window "Huevix 98"
        x_copy "not yet"
    fi
    copies() {
        key ctrl+t
        seen=$(copied_text "$platform") && [ "$seen" = "$expected" ]
    }
    poll "$event_timeout" copies || fail "Ctrl+T copied \"$seen\", expected \"$expected\""
    log "on $platform the window takes keys: Ctrl+T copies \"$expected\""
}

# expect_kept CODE HOW: after the program ended, X and Wayland programs read
# CODE from the clipboard.
expect_kept() {
    expect_clipboard "$1"
    expect_wayland_clipboard "$1"
    log "$2: xclip and wl-paste read \"$1\""
}

# holders: the keepers and the wl-copy servers they started.
holders() { kde_processes | clipboard_holders; }
no_holders() { [ -z "$(holders)" ]; }

# expect_new_or_nothing WHAT SHOWN TEXT OLD: after another program copied
# TEXT over the kept OLD, SHOWN (copied_text's platform) reads TEXT or
# nothing, never OLD, and nothing of ours holds anything any more.
expect_new_or_nothing() {
    local what=$1 shown=$2 text=$3 old=$4 seen=
    poll "$exit_timeout" no_holders ||
        fail "still holding \"$old\" after $what copied: $(holders | tr '\n' ' ')"
    seen=$(copied_text "$shown") || seen=
    [ "$seen" != "$old" ] || fail "$shown programs still read \"$old\" after $what copied \"$text\""
    [ -z "$seen" ] || [ "$seen" = "$text" ] ||
        fail "$shown programs read \"$seen\" after $what copied \"$text\""
    log "$what copied over \"$old\": $shown programs read \"$seen\", and nothing of ours holds it"
}

# copy_on_wayland TEXT: a Wayland program (wl-copy) copies TEXT, as a user
# copying in a Wayland window would.
copy_on_wayland() {
    stop_process "${other_copy:-}"
    wl-copy --foreground -- "$1" >/dev/null 2>&1 &
    other_copy=$!
    expect_wayland_clipboard "$1"
}

# An X window with the focus: KWin shows the Wayland selection to X programs
# only while one is active.
start_x_window() {
    xmessage -name huevix-e2e-x-window -title "X window" "An X window" >/dev/null 2>&1 &
    x_window_pid=$!
    local id=
    active() {
        id=$(xdotool search --onlyvisible --name '^X window$' 2>/dev/null | head -n 1) &&
            [ -n "$id" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]
    }
    poll "$window_timeout" active || fail "no active X window"
}

# The code outlives the program, after File > Exit and after SIGTERM, on
# both platforms; whatever is copied next, by an X or a Wayland program,
# replaces it everywhere.
for platform in xcb wayland; do
    prepare_run_folder 10 20 30 3000 4500
    launch_on "$platform"
    window_ready "$platform" "#0A141E"
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q) on $platform"
    expect_kept "#0A141E" "on $platform after Ctrl+Q"
    # xclip has no window: KWin does not hand its copy to Wayland programs.
    copy_elsewhere "copied by X after $platform"
    expect_new_or_nothing "an X program" wayland "copied by X after $platform" "#0A141E"

    prepare_run_folder 10 20 30 3000 4500
    launch_on "$platform"
    window_ready "$platform" "#0A141E"
    kill -TERM "$app_pid"
    expect_exit "SIGTERM on $platform"
    expect_kept "#0A141E" "on $platform after SIGTERM"
    copy_on_wayland "copied on Wayland after $platform"
    expect_new_or_nothing "a Wayland program" xcb "copied on Wayland after $platform" "#0A141E"
    stop_process "$other_copy"
    other_copy=

    # An X window active after the end: KWin serves X programs from the
    # Wayland copy, which stays; a Wayland program's copy then reaches them.
    prepare_run_folder 10 20 30 3000 4500
    launch_on "$platform"
    window_ready "$platform" "#0A141E"
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q) on $platform, before an X window"
    start_x_window
    expect_kept "#0A141E" "on $platform with an X window active"
    copy_on_wayland "copied on Wayland beside an X window"
    expect_clipboard "copied on Wayland beside an X window"
    poll "$exit_timeout" no_holders ||
        fail "still holding the code after wl-copy copied: $(holders | tr '\n' ' ')"
    log "a Wayland program's copy reaches X programs while an X window is active"
    stop_process "$other_copy"
    other_copy=
    stop_process "$x_window_pid"
done

# pick_command PLATFORM X Y INPUT ARGUMENT...: with the pointer at X, Y runs
# huevix ARGUMENTs (--pick...) on PLATFORM and, once KWin's picker is asked,
# gives INPUT (click, or Escape) until the program ends; sets $pick_status,
# $pick_output and $pick_errors. It must not write a config.ini.
pick_command() {
    local platform=$1 x=$2 y=$3 input=$4 before
    shift 4
    local arguments=("$@")
    [ "$platform" != wayland ] || arguments=(-platform wayland "$@")
    pointer_to "$x" "$y"
    prepare_run_folder --no-config
    before=$(picks_asked)
    (cd "$run_dir" && exec ./huevix "${arguments[@]}") >"$work/pick.out" 2>"$work/pick.err" &
    app_pid=$!
    asked() { [ "$(picks_asked)" -gt "$before" ] || app_ended; }
    poll "$event_timeout" asked || fail "huevix $* never asked KWin's colour picker"
    # The picker takes input a moment after it is asked.
    given() {
        app_ended && return 0
        if [ "$input" = click ]; then
            "$fakeinput" click
        else
            "$fakeinput" key "$input"
        fi
        sleep 0.1
        app_ended
    }
    poll "$exit_timeout" given || fail "huevix $* was still running after ${exit_timeout}s of $input"
    pick_status=0
    wait "$app_pid" || pick_status=$?
    app_pid=
    pick_output=$(cat "$work/pick.out")
    pick_errors=$(cat "$work/pick.err")
    [ ! -e "$run_dir/config.ini" ] || fail "huevix $* wrote a config.ini"
}

# KWin's colour picker reads the pixel through OpenGL. KWin 5 composites
# with OpenGL in software (Mesa's llvmpipe) on any machine; KWin 6 only on a
# DRM render node (a GPU under /dev/dri), and with QPainter it has no colour
# picker: KDE's portal then answers every pick at once as cancelled, which
# the program takes as such.
compositing=$(dbus-send --session --print-reply=literal --dest=org.kde.KWin /KWin \
    org.kde.KWin.supportInformation | sed -n 's/^ *Compositing Type: //p')
[ -n "$compositing" ] || fail "KWin's support information names no compositing type"
if [ "$compositing" = OpenGL ]; then
    kwin_picks=yes
else
    kwin_picks=
    log "KWin composites with $compositing here and has no colour picker: every pick is cancelled"
fi

# picks PLATFORM: --pick in its formats gives the exact pixel (where KWin
# picks); Esc cancels.
picks() {
    local platform=$1 format x y expected
    for format in ${kwin_picks:+html:900:300 rgb:1001:402 hex:1203:777}; do
        IFS=: read -r format x y <<<"$format"
        expected=$(screen_colour "$x" "$y" "$format")
        pick_command "$platform" "$x" "$y" click "--pick=$format"
        [ "$pick_status" -eq 0 ] && [ "$pick_output" = "$expected" ] ||
            fail "on $platform huevix --pick=$format at $x, $y ended with status $pick_status, printing \"$pick_output\", expected \"$expected\" (standard error: $pick_errors)"
        log "on $platform huevix --pick=$format at $x, $y printed $pick_output"
    done
    pick_command "$platform" 900 300 Escape --pick
    [ "$pick_status" -eq 1 ] && [ -z "$pick_output" ] && [ -z "$pick_errors" ] ||
        fail "on $platform huevix --pick cancelled by Esc ended with status $pick_status, printing \"$pick_output\" (standard error: $pick_errors)"
    log "on $platform Esc in KWin's picker cancels huevix --pick: status 1, nothing printed"
}

# start_window_pick PLATFORM X Y: the window showing 10 20 30 on PLATFORM,
# the pointer at X, Y, another text on the clipboard, and Edit > Pick from
# Screen (Ctrl+P), once KWin's picker is asked.
start_window_pick() {
    local platform=$1 before
    prepare_run_folder 10 20 30 3000 4500
    launch_on "$platform"
    window_ready "$platform" "#0A141E"
    pointer_to "$2" "$3"
    if [ "$platform" = wayland ]; then
        copy_on_wayland "not yet"
        stop_process "$other_copy"
    else
        x_copy "not yet"
    fi
    before=$(picks_asked)
    key ctrl+p
    asked() { [ "$(picks_asked)" -gt "$before" ]; }
    poll "$event_timeout" asked || fail "Edit > Pick from Screen never asked KWin's colour picker"
}

# window_picks_pixel PLATFORM X Y: Edit > Pick from Screen takes the pixel
# clicked at X, Y, and it is saved.
window_picks_pixel() {
    local platform=$1 x=$2 y=$3 expected seen=
    expected=$(screen_colour "$x" "$y" html)
    start_window_pick "$platform" "$x" "$y"
    picked() {
        "$fakeinput" click
        key ctrl+t
        seen=$(copied_text "$platform") && [ "$seen" = "$expected" ]
    }
    poll "$event_timeout" picked || fail "after a click the window shows \"$seen\", expected \"$expected\""
    key ctrl+q
    expect_exit "File > Exit after Pick from Screen on $platform"
    # shellcheck disable=SC2046
    expect_colour_saved $(screen_colour "$x" "$y" numbers)
    log "on $platform Edit > Pick from Screen took $expected, and it was saved"
}

# window_picks PLATFORM: Edit > Pick from Screen takes the pixel clicked
# (where KWin picks), and Esc in the picker leaves the colour as it was,
# without a message.
window_picks() {
    local platform=$1 x=1111 y=555 seen=
    [ -z "$kwin_picks" ] || window_picks_pixel "$platform" "$x" "$y"
    start_window_pick "$platform" "$x" "$y"
    # Ctrl+T copies once the picker has let the keys go: until then it
    # takes them itself.
    cancelled() {
        "$fakeinput" key Escape
        key ctrl+t
        seen=$(copied_text "$platform") && [ "$seen" = "#0A141E" ]
    }
    poll "$event_timeout" cancelled || fail "after Esc the window shows \"$seen\", expected \"#0A141E\""
    if [ "$platform" = xcb ] && xdotool search --onlyvisible --name '^Pick from Screen$' >/dev/null 2>&1; then
        fail "Esc in KWin's picker brought a message"
    fi
    key ctrl+q
    expect_exit "File > Exit after a cancelled Pick from Screen on $platform"
    expect_colour_saved 10 20 30
    log "on $platform Esc in KWin's picker left the colour as it was"
}

for platform in xcb wayland; do
    picks "$platform"
    window_picks "$platform"
done

# On XWayland the window opens where it saved itself: moved, closed, and
# opened again from what it saved, it is where it was.
prepare_run_folder 10 20 30 3000 4500
launch_on xcb
window_ready xcb "#0A141E"
read -r x0 y0 _ <<<"$(geometry_of "$window")"
xdotool windowmove "$window" $((x0 + 70)) $((y0 + 40)) || fail "xdotool could not move the window"
moved() {
    read -r x1 y1 _ <<<"$(geometry_of "$window")"
    [ "$x1" != "$x0" ] || [ "$y1" != "$y0" ]
}
poll "$event_timeout" moved || fail "KWin did not move the window from $x0, $y0"
key ctrl+q
expect_exit "File > Exit after moving the window"
saved="$work/moved.ini"
cp "$run_dir/config.ini" "$saved"
[ "$(sed -n 4,5p "$saved" | tr -d '\r' | tr '\n' ' ')" != "3000 4500 " ] ||
    fail "the moved window saved the place it opened at"
prepare_run_folder --from "$saved"
launch_on xcb
window_ready xcb "#0A141E"
read -r x2 y2 _ <<<"$(geometry_of "$window")"
[ "$x2 $y2" = "$x1 $y1" ] || fail "moved to $x1, $y1 and saved, the window opened again at $x2, $y2"
key ctrl+q
expect_exit "File > Exit after opening at the saved place"
log "on XWayland the window opened again at $x2, $y2, where it was moved to and saved"

stop_kde
log "passed"
