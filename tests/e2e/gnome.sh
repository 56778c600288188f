#!/usr/bin/env bash
# End-to-end test in a GNOME Shell session of the test's own: Debian's
# gnome-shell, headless on one 1280x800 virtual monitor, with its XWayland,
# PipeWire, and the desktop portal with GNOME's own backend, started on demand
# by the session bus. The program runs on XWayland (its default in a Wayland
# session) and on Wayland itself (-platform wayland).
#
#   gnome.sh HUEVIX ROOTPICTURE
#
# Keys, pointer moves and clicks go in through Mutter's own remote desktop
# interface (gnomeinput.py), as from a remote desktop program. What it checks:
# a code copied with Ctrl+T outlives the program, whether Ctrl+Q or SIGTERM
# ended it, for X programs (xclip) and Wayland programs (wl-paste); --pick and
# Edit > Pick from Screen take the exact colour of a known pixel through
# GNOME's own picker, and its Esc cancels; on XWayland the window, moved by
# Mutter's keyboard move, reopens where it saved itself.
#
# GNOME Shell needs a system bus even where it finds nothing there: an empty
# one of the test's own is enough. Nothing stands in for any part of GNOME.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX ROOTPICTURE -- "$@"

# The exit status CTest counts as a skip.
skip_status=77
if ! needs gnome-shell mutter xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-gtk \
    pipewire dbus-daemon dbus-bin libglib2.0-bin xwayland qt6-wayland wl-clipboard xdotool xclip \
    x11-utils imagemagick python3 python3-gi; then
    log "SKIPPED: GNOME Shell and what this test needs with it are not installed and cannot be installed here"
    exit "$skip_status"
fi

private_environment
unset QT_QPA_PLATFORM XAUTHORITY
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
# Every process of the session carries this, so that its end finds them all:
# the buses start the portal and GNOME's helpers, which outlive their parents.
export HUEVIX_E2E_GNOME="$work"
# GNOME's settings in a file of the test's own, read by the shell and the
# portal alike; no settings daemon is needed. Without animations the shell
# leaves the overview at once.
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
printf '%s\n' '[org/gnome/desktop/interface]' 'enable-animations=false' \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"

monitor_width=1280
monitor_height=800
shell_pid=
input_pid=
input_fd=
reply_fd=

# stop_gnome: ends the input driver, GNOME Shell and then every process of the
# session still running, and unmounts what they left mounted. The shell may
# spin or crash after SIGTERM: it is killed after a short wait.
stop_gnome() {
    stop_input
    if [ -n "$shell_pid" ] && kill -0 "$shell_pid" 2>/dev/null; then
        kill -TERM "$shell_pid" 2>/dev/null || true
        poll 2 process_gone "$shell_pid" || kill -KILL "$shell_pid" 2>/dev/null || true
        wait "$shell_pid" 2>/dev/null || true
    fi
    shell_pid=
    stop_marked "HUEVIX_E2E_GNOME=$work"
    # The portal starts the document portal, which mounts its file system in
    # the runtime folder; ended with the rest, it may leave the mount behind.
    local mount
    for mount in $(awk -v dir="$work/" 'index($2, dir) == 1 { print $2 }' /proc/mounts); do
        fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null ||
            echo "$e2e_name: could not unmount $mount" >&2
    done
}
trap 'stop_gnome; cleanup' EXIT

# shell_log_fail MESSAGE: fails, showing the end of what the shell said.
shell_log_fail() {
    echo "$e2e_name: GNOME Shell said:" >&2
    tail -n 30 "$work/shell.log" | sed 's/^/    /' >&2
    fail "$@"
}

# start_system_bus: a system bus of the test's own with nothing on it.
start_system_bus() {
    {
        echo '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
        echo ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">'
        echo "<busconfig><type>system</type><listen>unix:path=$work/system-bus</listen>"
        echo '<auth>EXTERNAL</auth><policy context="default">'
        echo '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>'
        echo '<allow own="*"/></policy></busconfig>'
    } >"$work/system-bus.conf"
    start_bus_daemon system-bus --config-file="$work/system-bus.conf"
    export DBUS_SYSTEM_BUS_ADDRESS=$bus_address
}

# shell_property NAME: prints a property of org.gnome.Shell as gdbus does.
shell_property() {
    timeout 5 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell "$1" 2>/dev/null
}

# start_gnome: the session: buses, PipeWire (Mutter's screen casts, and so
# absolute pointer moves, need it), GNOME Shell with its XWayland, and the
# input driver; the overview the shell starts in is left. Exports
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY for the session's clients.
start_gnome() {
    start_system_bus
    # The portal starts every backend its portal files name and waits for them
    # before its first answer: a GNOME session's are GNOME's and the GTK one,
    # not KDE's or wlroots' that may be installed beside.
    mkdir -p "$work/portals"
    cp /usr/share/xdg-desktop-portal/portals/{gnome,gtk}.portal "$work/portals/"
    XDG_DESKTOP_PORTAL_DIR="$work/portals" start_session_bus
    pipewire >"$work/pipewire.log" 2>&1 &
    server_pids+=("$!")
    pipewire_ready() { [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; }
    poll "$window_timeout" pipewire_ready || {
        cat "$work/pipewire.log" >&2
        fail "PipeWire did not start within ${window_timeout}s"
    }

    # No core file from a shell that crashes as it is ended.
    (ulimit -c 0 && exec gnome-shell --headless --wayland \
        --virtual-monitor "${monitor_width}x$monitor_height") >"$work/shell.log" 2>&1 &
    shell_pid=$!
    started() {
        kill -0 "$shell_pid" 2>/dev/null || return 0
        grep -q 'GNOME Shell started' "$work/shell.log" &&
            grep -q "Using public X11 display" "$work/shell.log" &&
            compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" >/dev/null
    }
    poll "$window_timeout" started || shell_log_fail "GNOME Shell did not start within ${window_timeout}s"
    kill -0 "$shell_pid" 2>/dev/null || shell_log_fail "GNOME Shell ended at its start"
    WAYLAND_DISPLAY=$(sed -n "s/.*Using Wayland display name '\([^']*\)'.*/\1/p" "$work/shell.log")
    DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/shell.log")
    XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1)
    export WAYLAND_DISPLAY DISPLAY XAUTHORITY
    # What the bus starts (the portal and its backend) connects there too.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.UpdateActivationEnvironment \
        "dict:string:string:WAYLAND_DISPLAY,$WAYLAND_DISPLAY,DISPLAY,$DISPLAY,XAUTHORITY,$XAUTHORITY" \
        >/dev/null || fail "could not give the session bus the session's displays"
    x_answers() { timeout 5 xdpyinfo >/dev/null 2>&1; }
    poll "$window_timeout" x_answers || shell_log_fail "GNOME Shell's XWayland on $DISPLAY does not answer"
    log "GNOME Shell (pid $shell_pid) on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

    start_input
    in_overview() { [ "$(shell_property OverviewActive)" = "(<true>,)" ]; }
    poll "$window_timeout" in_overview || shell_log_fail "GNOME Shell did not show its overview"
    # One Escape leaves it; one sent while the shell still sets it up is lost.
    left_overview() {
        in_overview || return 0
        send_input key Escape
        false
    }
    poll "$event_timeout" left_overview || shell_log_fail "the overview did not end on Escape"
    log "GNOME Shell left its overview"
}

# start_input: the input driver, holding a remote desktop session and a screen
# cast of the monitor; commands go to it and its answers come back through
# FIFOs.
start_input() {
    mkfifo "$work/input" "$work/input-answers"
    /usr/bin/python3 "$source_dir/tests/e2e/gnomeinput.py" <"$work/input" \
        >"$work/input-answers" 2>"$work/input.log" &
    input_pid=$!
    exec {input_fd}>"$work/input" {reply_fd}<"$work/input-answers"
    read_answer "starting"
}

stop_input() {
    if [ -n "$input_fd" ]; then
        exec {input_fd}>&- {reply_fd}<&-
        input_fd=
    fi
    stop_process "$input_pid"
    input_pid=
}

# read_answer WHAT: the driver's answer to WHAT, which must be "ok".
read_answer() {
    local answer=
    read -r -t "$event_timeout" answer <&"$reply_fd" || true
    if [ "$answer" != ok ]; then
        cat "$work/input.log" >&2
        shell_log_fail "the input driver answered \"$answer\" to $1"
    fi
}

# send_input COMMAND...: has the driver carry out COMMAND (see gnomeinput.py).
send_input() {
    kill -0 "$input_pid" 2>/dev/null || {
        cat "$work/input.log" >&2
        fail "the input driver has ended"
    }
    echo "$*" >&"$input_fd"
    read_answer "$*"
}

# Keys reach the window with the focus, on XWayland and on Wayland alike.
key() {
    app_running || fail "the program ended before the keys $*"
    send_input key "$@"
}

# launch [ARGUMENT...]: starts the program with ARGUMENTs in the run folder
# prepare_run_folder made.
launch() {
    (cd "$run_dir" && exec ./huevix "$@") >"$app_log" 2>&1 &
    app_pid=$!
    log "run $runs: started the program${*:+ with $*} (pid $app_pid)"
}

# window_ready PLATFORM: waits until the window on PLATFORM (xcb or wayland)
# takes keys: until it has the focus, Ctrl+T copies nothing. Its colour is
# 10 20 30.
window_ready() {
    if [ "$1" = xcb ]; then
        wait_for_window "Huevix 98"
    fi
    expect_shown "#0A141E"
}

# expect_shown CODE: the window shows the colour CODE: Edit > Copy HTML Code
# copies it. Until a pick has arrived (or the window has the focus) the window
# may show the colour before, so the key is pressed again until the deadline.
expect_shown() {
    local expected=$1 seen=
    [ "$(clipboard)" != "$expected" ] || copy_elsewhere "not $expected"
    shows() {
        key ctrl+t
        seen=$(clipboard) && [ "$seen" = "$expected" ]
    }
    poll "$event_timeout" shows || fail "the window shows \"$seen\", expected \"$expected\""
}

# copied_and_ended PLATFORM HOW: after Ctrl+T and then Ctrl+Q or SIGTERM (HOW)
# on PLATFORM (xcb or wayland), the program ended at once, and X and Wayland
# programs read the code. GNOME keeps it itself; on XWayland, where nobody
# owns CLIPBOARD_MANAGER, the keeper serves it as well.
copied_and_ended() {
    local platform=$1 how=$2 args=()
    [ "$platform" = xcb ] || args=(-platform "$platform")
    prepare_run_folder 10 20 30 3000 4500
    launch "${args[@]}"
    window_ready "$platform"
    if [ "$how" = ctrl+q ]; then
        key ctrl+q
        expect_exit "File > Exit (Ctrl+Q) on $platform"
    else
        kill -TERM "$app_pid"
        expect_exit "SIGTERM on $platform"
    fi
    expect_clipboard "#0A141E"
    expect_wayland_clipboard "#0A141E"
    log "on $platform after $how: xclip and wl-paste read \"#0A141E\""
    # Another program's copy is what every program reads next, and nothing
    # of ours keeps the old code any more.
    copy_elsewhere "copied after $how on $platform"
    expect_wayland_clipboard "copied after $how on $platform"
    poll "$exit_timeout" no_keeper || fail "a keeper still runs after another program copied: $(keepers)"
}

# The known picture, tiled from the monitor's top left corner:
#   #336699 #993366 #669933
#   #1E2D3C #C0FFEE #200A40
# so the pixel at X,Y is the one at X mod 3, Y mod 2. It is an X window over
# the whole monitor, above every other: override-redirect, so the shell
# neither places it nor gives it the focus, and a click on it does nothing.
# Where the pointer is over it X programs read (xdotool).
show_picture() {
    printf '%s\n' P3 '3 2' 255 '51 102 153  153 51 102  102 153 51' \
        '30 45 60  192 255 238  32 10 64' >"$work/tile.ppm"
    "$rootpicture" --window 0 0 "$monitor_width" "$monitor_height" "$work/tile.ppm" ||
        fail "could not show the picture"
    picture_shown() {
        picture=$(xdotool search --onlyvisible --name '^Huevix 98 test picture$' 2>/dev/null)
    }
    poll "$window_timeout" picture_shown || fail "the picture was not shown"
}

# point_at X Y: moves the pointer to X, Y over the picture. After Mutter's
# keyboard move a first motion may not reach XWayland: the pointer is moved
# until X programs see it there.
point_at() {
    local seen=
    there() {
        local X Y WINDOW SCREEN
        send_input move "$1" "$2"
        eval "$(timeout 5 xdotool getmouselocation --shell 2>/dev/null)" || return 1
        seen="$X $Y $WINDOW"
        [ "$seen" = "$1 $2 $picture" ]
    }
    poll "$event_timeout" there "$1" "$2" ||
        fail "the pointer is at \"$seen\", not at $1 $2 over the picture (window $picture)"
}

# The shell's picker takes its click or Esc once it is up, and X programs
# cannot tell when that is: the backend's call to the shell (PickColor) and
# the portal's answer to the program (Response) are watched on the session
# bus. The answer is given once the shell has been asked, and again only
# while the portal has not answered: one that came too early reached the
# window, or the picture, which ignore it. None is given after the portal's
# answer, as it would reach the window (and close a message box there, say).
start_pick_watch() {
    dbus-monitor --session "interface='org.gnome.Shell.Screenshot',member='PickColor'" \
        "interface='org.freedesktop.portal.Request',member='Response'" >"$work/picks.log" 2>&1 &
    server_pids+=("$!")
    watching() { grep -q 'member=NameAcquired' "$work/picks.log"; }
    poll "$event_timeout" watching || fail "dbus-monitor did not start"
}
picks_asked() { grep -c 'member=PickColor' "$work/picks.log" || true; }
portal_answers() { grep -c 'member=Response' "$work/picks.log" || true; }

# ask_pick COMMAND...: runs COMMAND (a start of a pick), and waits until the
# shell has been asked to pick, or the program has ended.
ask_pick() {
    local before
    before=$(picks_asked)
    answers_before=$(portal_answers)
    "$@"
    asked_or_ended() { app_ended || [ "$(picks_asked)" -gt "$before" ]; }
    poll "$event_timeout" asked_or_ended || shell_log_fail "the portal did not ask GNOME Shell to pick"
    app_running || fail "the program ended before GNOME Shell was asked to pick"
}

# answer_picker ANSWER: clicks (click) or presses Escape (Escape) in the
# shell's picker that ask_pick brought up, until the portal answers. The
# picker first samples the pixel under the pointer, and a click while that
# sample is under way picks nothing and cancels (GNOME Shell 43 to 50 alike;
# on GNOME 48 here the sample takes long enough to be met): X programs cannot
# see it end, so a click comes only after a second without an answer.
answer_picker() {
    local deadline=$((SECONDS + event_timeout))
    answered() { [ "$(portal_answers)" -gt "$answers_before" ]; }
    [ "$1" != click ] || ! poll 1 answered || return 0
    until answered; do
        [ "$SECONDS" -lt "$deadline" ] || shell_log_fail "the portal did not answer $1 in the shell's picker"
        if [ "$1" = click ]; then
            send_input click
        else
            send_input key Escape
        fi
        poll 1 answered || true
    done
}

# launch_pick ARGUMENT...: starts the program with ARGUMENTs in the run folder
# prepare_run_folder made, its standard output going to $work/pick.out.
launch_pick() {
    (cd "$run_dir" && exec ./huevix "$@") >"$work/pick.out" 2>"$app_log" &
    app_pid=$!
}

# pick_command PLATFORM X Y ANSWER STATUS OUTPUT ARGUMENT...: the program
# with ARGUMENTs (--pick...) on PLATFORM, the shell's picker answered with
# ANSWER (click or Escape) at X, Y: the program ends with STATUS, printing
# OUTPUT, and writes no config.ini.
pick_command() {
    local platform=$1 x=$2 y=$3 answer=$4 status=$5 expected=$6 args=()
    shift 6
    [ "$platform" = xcb ] || args=(-platform "$platform")
    point_at "$x" "$y"
    prepare_run_folder --no-config
    ask_pick launch_pick "${args[@]}" "$@"
    answer_picker "$answer"
    expect_exit "huevix $* on $platform" "$status"
    [ "$(cat "$work/pick.out")" = "$expected" ] ||
        fail "huevix $* on $platform printed \"$(cat "$work/pick.out")\", expected \"$expected\""
    [ "$status" -eq 0 ] || [ ! -s "$app_log" ] || fail "a cancel said: $(cat "$app_log")"
    [ ! -e "$run_dir/config.ini" ] || fail "huevix $* wrote a config.ini"
    log "on $platform huevix $*, $answer at $x,$y: status $status${expected:+, printed $expected}"
}

# window_pick PLATFORM X Y ANSWER CODE R G B: Edit > Pick from Screen (Ctrl+P)
# in the window on PLATFORM, whose colour is 10 20 30, the shell's picker
# answered with ANSWER at X, Y: the window shows CODE, no message comes, and
# R G B are saved as it ends.
window_pick() {
    local platform=$1 x=$2 y=$3 answer=$4 code=$5 args=()
    shift 5
    [ "$platform" = xcb ] || args=(-platform "$platform")
    point_at "$x" "$y"
    prepare_run_folder 10 20 30 3000 4500
    launch "${args[@]}"
    window_ready "$platform"
    ask_pick key ctrl+p
    answer_picker "$answer"
    expect_shown "$code"
    # On Wayland a message would have kept Ctrl+T from the window.
    if [ "$platform" = xcb ] && xdotool search --onlyvisible --name '^Pick from Screen$' >/dev/null 2>&1; then
        fail "a message came after $answer in the shell's picker"
    fi
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q)"
    expect_colour_saved "$@"
    log "on $platform Pick from Screen, $answer at $x,$y: the window shows $code, and $* is saved"
}

# saved_place: on XWayland the window opens at its saved place; moved by
# Mutter, it saves the new place, and opens there again. (On Wayland the
# shell places windows itself.)
saved_place() {
    local x y width height left right top bottom
    prepare_run_folder 10 20 30 3000 4500
    launch
    window_ready xcb
    read -r x y width height <<<"$(geometry_of "$window")"
    IFS=', ' read -r left right top bottom <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')"
    [ "${top:-0}" -gt 0 ] || fail "the window has no title bar (frame extents: $left $right $top $bottom)"
    # The saved place is the frame's: 3000 and 4500 twips, 200 and 300 pixels.
    [ "$((x - left)) $((y - top))" = "200 300" ] ||
        fail "the window's frame opened at $((x - left)),$((y - top)), not at its saved place 200,300"
    # Moved 150 pixels right and 90 down with Mutter's own keyboard move
    # (Alt+F7, the arrow keys by 10 pixels, Return), as a person without a
    # mouse moves it. A drag of the title bar is no sure way here: from GNOME
    # 44 on an X client of Mutter's (mutter-x11-frames) draws the title bar
    # and asks Mutter for the move only once it has seen the drag, which the
    # input a test has may already have passed by then.
    key alt+F7
    key Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right
    key Down Down Down Down Down Down Down Down Down
    key Return
    moved() { [ "$(geometry_of "$window")" = "$((x + 150)) $((y + 90)) $width $height" ]; }
    poll "$event_timeout" moved || fail "moved with the keyboard, the window went from $x $y to $(geometry_of "$window")"
    # The window has its place before the keys reach it again: on GNOME 50 a
    # key pressed at once after Return may go nowhere (the window, focused and
    # active, sees none of it, and it moves nothing), while one a moment later
    # reaches the window. The keys are back once Ctrl+T copies its colour.
    expect_shown "#0A141E"
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q) after the window was moved"
    expect_config_ini 10 20 30 $((3000 + 150 * 15)) $((4500 + 90 * 15))
    log "on XWayland the window opened at its saved place; moved from $x,$y to $((x + 150)),$((y + 90)), saved its new place"

    prepare_run_folder --from "$run_dir/config.ini"
    launch
    window_ready xcb
    [ "$(geometry_of "$window")" = "$((x + 150)) $((y + 90)) $width $height" ] ||
        fail "the window opened at $(geometry_of "$window"), not at $((x + 150)) $((y + 90)) $width $height where it saved itself"
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q)"
    expect_config_ini 10 20 30 $((3000 + 150 * 15)) $((4500 + 90 * 15))
    log "on XWayland the window opened again where it saved itself"
}

start_gnome

for platform in xcb wayland; do
    copied_and_ended "$platform" ctrl+q
    copied_and_ended "$platform" SIGTERM
done
saved_place

show_picture
start_pick_watch
for platform in xcb wayland; do
    pick_command "$platform" 10 50 click 0 "#993366" --pick
    pick_command "$platform" 31 51 click 0 "RGB(192, 255, 238)" --pick=rgb
    pick_command "$platform" 400 400 Escape 1 "" --pick
    window_pick "$platform" 1202 751 click "#200A40" 32 10 64
    window_pick "$platform" 600 300 Escape "#0A141E" 10 20 30
done

log "passed"
