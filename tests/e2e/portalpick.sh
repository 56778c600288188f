#!/usr/bin/env bash
# Picking from the screen in a Wayland session through the real desktop
# portal: xdg-desktop-portal, started on demand by a session bus of the test's
# own, with xdg-desktop-portal-wlr under a headless sway, whose real grim reads
# the pixel from sway's real output. That output shows a known picture: a tile
# of six distinct pixels repeated, so a pixel beside the one asked for would
# show.
#
#   portalpick.sh HUEVIX
#
# Only the region chooser, slurp, which needs a person, is a stand-in: a
# script that answers a fixed point as `slurp -p` prints it, or cancels as a
# user's Esc does, or waits. Everything else is the real thing: the program on
# XWayland (its default in a Wayland session) and on Wayland itself (also as
# -platform wayland-egl, found by Qt's default socket), by Edit > Pick from
# Screen and by --pick, and a session bus without the portal.
#
# wlroots' backend answers slurp's Esc as a failure ("ended otherwise", 2), so
# a cancel ("cancelled", 1) goes through the real portal from a stand-in
# backend, pickbackend.py, that answers as GNOME's and KDE's do when the
# person cancels there.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX -- "$@"
# xdg-desktop-portal 1.16 offers its Screenshot interface, and so PickColor,
# only where some backend offers Access as well: the wlroots backend has none,
# the GTK one has.
needs sway swaybg xwayland qt6-wayland xdg-desktop-portal xdg-desktop-portal-wlr \
    xdg-desktop-portal-gtk grim pipewire dbus-daemon wtype wl-clipboard xdotool xclip \
    imagemagick python3 python3-gi
source "$source_dir/tests/e2e/sway.sh"

private_environment
unset QT_QPA_PLATFORM XAUTHORITY
sway_account
sway_check_access "$huevix"

portal="$work/portal"
mkdir -p "$portal/bin"

# The picture, repeated over the whole output from its top left corner:
#   #336699 #993366 #669933
#   #1E2D3C #C0FFEE #200A40
# so the pixel at X,Y is the one at X mod 3, Y mod 2.
convert -size 3x2 xc:'#336699' -fill '#993366' -draw 'point 1,0' \
    -fill '#669933' -draw 'point 2,0' -fill '#1E2D3C' -draw 'point 0,1' \
    -fill '#C0FFEE' -draw 'point 1,1' -fill '#200A40' -draw 'point 2,1' \
    "PNG24:$portal/tile.png" || fail "could not make the picture"

# The stand-in slurp. It records how it was asked, then does what
# $portal/slurp.answer says: a point ("X,Y 1x1", as slurp -p prints one),
# "cancel", or "wait" (until $portal/slurp.release appears, then cancel).
cat >"$portal/bin/slurp" <<EOF
#!/bin/sh
# Stands in for the interactive region chooser.
echo "slurp \$*" >>'$portal/slurp.log'
answer=\$(cat '$portal/slurp.answer')
case \$answer in
cancel)
    echo "selection cancelled" >&2
    exit 1 ;;
wait)
    i=0
    while [ ! -e '$portal/slurp.release' ] && [ \$i -lt 600 ]; do
        sleep 0.1
        i=\$((i + 1))
    done
    echo released >>'$portal/slurp.log'
    exit 1 ;;
*)
    echo "\$answer" ;;
esac
EOF
chmod 755 "$portal/bin/slurp"

# bus_config FILE SOCKET [SERVICEDIR]: a session bus's configuration; with
# SERVICEDIRs it starts the services found there on demand.
bus_config() {
    {
        echo '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
        echo ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">'
        echo "<busconfig><type>session</type><listen>unix:path=$2</listen>"
        local dir
        for dir in "${@:3}"; do
            echo "<servicedir>$dir</servicedir>"
        done
        echo '<auth>EXTERNAL</auth><policy context="default">'
        echo '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>'
        echo '<allow own="*"/></policy></busconfig>'
    } >"$1"
}
bus_config "$portal/portal-bus.conf" "$portal/portal-bus" /usr/share/dbus-1/services
bus_config "$portal/bare-bus.conf" "$portal/bare-bus"

# The stand-in backend that cancels: the portal on the cancel bus finds it,
# and the GTK backend for Access, in a folder of portal files of their own.
mkdir -p "$portal/portals" "$portal/services" "$portal/sway-portals"
cp /usr/share/xdg-desktop-portal/portals/gtk.portal "$portal/portals/"
cp /usr/share/xdg-desktop-portal/portals/{wlr,gtk}.portal "$portal/sway-portals/"
printf '%s\n' '[portal]' 'DBusName=org.freedesktop.impl.portal.desktop.huevixtest' \
    'Interfaces=org.freedesktop.impl.portal.Screenshot;' 'UseIn=sway;' \
    >"$portal/portals/huevixtest.portal"
# The session's user runs it: a copy in the session's folder, which that user
# reaches.
cp "$source_dir/tests/e2e/pickbackend.py" "$portal/" || fail "could not copy the stand-in backend"
printf '%s\n' '[D-BUS Service]' 'Name=org.freedesktop.impl.portal.desktop.huevixtest' \
    "Exec=/usr/bin/python3 $portal/pickbackend.py $portal/backend.log" \
    >"$portal/services/huevixtest.service"
bus_config "$portal/cancel-bus.conf" "$portal/cancel-bus" /usr/share/dbus-1/services \
    "$portal/services"
sway_give "$portal"

# start_bus NAME: starts the session bus configured in $portal/NAME.conf in
# the sway session and prints its address.
start_bus() {
    local name=$1
    sway_start dbus-daemon --nofork --print-address=1 --config-file="$portal/$name.conf" \
        >"$portal/$name.address" 2>"$portal/$name.log"
    address_known() { [ -s "$portal/$name.address" ]; }
    poll "$window_timeout" address_known || {
        cat "$portal/$name.log" >&2
        fail "the session bus $name did not start"
    }
    head -n 1 "$portal/$name.address"
}

# start_session [--xwayland|--keyboard]: sway showing the picture, PipeWire
# (xdg-desktop-portal-wlr ends at its start without it), a session bus that
# starts the portal on demand, one without it, and the stand-in slurp first on
# the PATH of every process of the session.
start_session() {
    export PATH="$portal/bin:$PATH" XDG_CURRENT_DESKTOP=sway
    start_sway "$@" "output HEADLESS-1 bg $portal/tile.png tile" \
        'for_window [title=".*"] floating enable'
    sway_start pipewire >"$portal/pipewire.log" 2>&1
    pipewire_ready() { [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; }
    poll "$window_timeout" pipewire_ready || {
        cat "$portal/pipewire.log" >&2
        fail "PipeWire did not start"
    }
    # The portal starts every backend its portal files name, and waits for them
    # before its first answer: with GNOME's and KDE's installed beside, that
    # can take longer than a pick may. A sway session's portal has wlroots'
    # and the GTK one.
    portal_bus=$(XDG_DESKTOP_PORTAL_DIR="$portal/sway-portals" start_bus portal-bus)
    bare_bus=$(start_bus bare-bus)
    # The portal it starts reads its portal files from there.
    cancel_bus=$(XDG_DESKTOP_PORTAL_DIR="$portal/portals" start_bus cancel-bus)
    export DBUS_SESSION_BUS_ADDRESS=$portal_bus
    route_to_sway xdotool xclip timeout
}

# slurp_answers ANSWER: what the stand-in slurp does next.
slurp_answers() {
    rm -f "$portal/slurp.release" "$portal/slurp.log"
    echo "$1" >"$portal/slurp.answer"
}
slurp_asked() { [ -s "$portal/slurp.log" ]; }
expect_slurp_asked() {
    poll "$event_timeout" slurp_asked || fail "the portal's backend never ran slurp"
    [ "$(cat "$portal/slurp.log")" = "slurp -p" ] ||
        fail "slurp was run as \"$(cat "$portal/slurp.log")\", expected \"slurp -p\" once"
}

# portal_fail MESSAGE: fails, showing what the portal and its backend said.
portal_fail() {
    echo "$e2e_name: the portal's session bus, the portal and its backend said:" >&2
    tail -n 20 "$portal/portal-bus.log" | sed 's/^/    /' >&2
    fail "$@"
}

# run_pick ARGUMENT...: runs the program with ARGUMENTs (--pick...) in the
# session, without the session's variable $pick_unset names if set; sets
# $pick_status, $pick_output and $pick_errors (its standard error). It must
# not write a config.ini.
run_pick() {
    pick_status=0
    prepare_run_folder --no-config
    sway_give "$run_dir"
    local here=$PWD
    cd "$run_dir"
    sway_run env ${pick_unset:+-u "$pick_unset"} timeout -k "$stop_timeout" "$exit_timeout" \
        ./huevix "$@" >"$work/pick.out" 2>"$work/pick.err" || pick_status=$?
    cd "$here"
    pick_output=$(cat "$work/pick.out")
    pick_errors=$(cat "$work/pick.err")
    [ ! -e "$run_dir/config.ini" ] || fail "huevix $* wrote a config.ini"
}

# pick_command EXPECTED_STATUS EXPECTED_OUTPUT ARGUMENT...: run_pick, and
# checks its status and standard output.
pick_command() {
    local expected_status=$1 expected_output=$2
    shift 2
    run_pick "$@"
    [ "$pick_status" -eq "$expected_status" ] ||
        portal_fail "huevix $* ended with status $pick_status, expected $expected_status (standard error: $pick_errors)"
    [ "$pick_output" = "$expected_output" ] ||
        portal_fail "huevix $* printed \"$pick_output\", expected \"$expected_output\""
    log "huevix $* ended with status $pick_status${expected_output:+, printing $expected_output}"
}

# What the program says, before the reason, when no portal that can pick is
# there, and when the portal there gave no colour.
needed_message="Picking a colour from the screen on Wayland needs the desktop portal (xdg-desktop-portal) with a backend that can pick colours: GNOME's, KDE's, or wlroots' with grim and slurp."
could_not_pick_message="The desktop portal (xdg-desktop-portal) could not pick a colour from the screen."
expect_needs_portal() {
    grep -qxF "huevix: $needed_message" <<<"$pick_errors" ||
        fail "standard error does not say what picking needs: $pick_errors"
}
expect_could_not_pick() {
    grep -qxF "huevix: $could_not_pick_message" <<<"$pick_errors" ||
        fail "standard error does not say that the portal could not pick: $pick_errors"
    ! grep -qF "$needed_message" <<<"$pick_errors" ||
        fail "standard error says the desktop needs the portal, which is there: $pick_errors"
}

# The stand-in backend's cancels.
backend_answers_cancel() { rm -f "$portal/backend.log"; }
backend_asked() { [ -s "$portal/backend.log" ]; }
expect_backend_asked() {
    poll "$event_timeout" backend_asked || portal_fail "the portal never asked the stand-in backend"
    [ "$(cat "$portal/backend.log")" = PickColor ] ||
        portal_fail "the stand-in backend was asked $(tr '\n' ' ' <"$portal/backend.log")"
}
cancelled_command() {
    backend_answers_cancel
    DBUS_SESSION_BUS_ADDRESS=$cancel_bus pick_command 1 "" --pick
    expect_backend_asked
    [ -z "$pick_errors" ] || fail "a cancel said: $pick_errors"
    log "... when the pick was cancelled"
}

pick_commands() {
    slurp_answers "10,20 1x1"
    pick_command 0 "#993366" --pick
    expect_slurp_asked
    slurp_answers "30,41 1x1"
    pick_command 0 "RGB(30, 45, 60)" --pick=rgb
    slurp_answers "101,100 1x1"
    pick_command 0 "0x339966" --pick hex

    # slurp's Esc: xdg-desktop-portal-wlr cannot tell it from a failure, and
    # the portal answers "ended otherwise" (2), not "cancelled" (1).
    slurp_answers cancel
    pick_command 3 "" --pick
    expect_slurp_asked
    expect_could_not_pick
    log "... when slurp was cancelled"

    cancelled_command

    DBUS_SESSION_BUS_ADDRESS=$bare_bus pick_command 3 "" --pick
    expect_needs_portal
    grep -q 'not running' <<<"$pick_errors" || fail "standard error does not say why: $pick_errors"
    log "... on a session bus without the portal"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$portal/no-such-bus" pick_command 3 "" --pick
    expect_needs_portal
    log "... without a session bus"

    pick_command 2 "" --pick=cmyk

    # xdg-desktop-portal-wlr 0.7 reads the pixel's bytes after grim's PPM
    # header with fscanf("%d\n"), which also swallows a first byte that is
    # white space, as this red of 0x20: it cannot read the pixel and answers
    # "ended otherwise". The program says so and prints no colour, never a
    # wrong one; a backend that reads the pixel gives exactly its colour.
    slurp_answers "32,43 1x1"
    run_pick --pick
    if [ "$pick_status" -eq 3 ]; then
        [ -z "$pick_output" ] || portal_fail "huevix --pick printed $pick_output and failed"
        expect_could_not_pick
        log "huevix --pick on a pixel the backend cannot read ended with status 3"
    else
        [ "$pick_status" -eq 0 ] && [ "$pick_output" = "#200A40" ] ||
            portal_fail "huevix --pick on #200A40 ended with status $pick_status, printing \"$pick_output\""
        log "huevix --pick read #200A40"
    fi
}

# The end of the session while the portal's picker is up cancels the pick.
pick_command_ended() {
    local platform=$1
    slurp_answers wait
    prepare_run_folder --no-config
    sway_give "$run_dir"
    cd "$run_dir"
    QT_QPA_PLATFORM=$platform sway_start ./huevix --pick >"$work/pick.out" 2>"$work/pick.err"
    cd - >/dev/null
    app_pid=$sway_started
    poll "$event_timeout" slurp_asked || fail "the portal's backend never ran slurp"
    kill -TERM "$app_pid"
    expect_exit "SIGTERM during --pick" 1
    [ ! -s "$work/pick.out" ] || fail "--pick printed $(cat "$work/pick.out") after SIGTERM"
    # The backend answers one pick at a time: the next waits for this one.
    touch "$portal/slurp.release"
    released() { grep -qx released "$portal/slurp.log"; }
    poll "$event_timeout" released || fail "the stand-in slurp did not end"
}

# The program's window on PLATFORM (xcb: XWayland, as the program chooses by
# itself; wayland) takes keys from xdotool or from sway's virtual keyboard.
press() {
    if [ "$platform" = wayland ]; then
        sway_key "$@"
    else
        key "$@"
    fi
}
copied_text() {
    if [ "$platform" = wayland ]; then
        sway_run timeout 5 wl-paste -n 2>/dev/null
    else
        clipboard
    fi
}

# expect_shown CODE: the window shows the colour CODE: Edit > Copy HTMLCode
# copies it. Until a pick has arrived the window may show the colour before,
# so the key is pressed again until the deadline.
expect_shown() {
    local expected=$1 seen=
    shows() {
        press ctrl+t
        seen=$(copied_text) && [ "$seen" = "$expected" ]
    }
    poll "$event_timeout" shows || fail "the window shows \"$seen\", expected \"$expected\""
}

# window_ready: waits until the window takes keys: the first may get lost
# while the window is only getting the focus.
window_ready() {
    if [ "$platform" = wayland ]; then
        sway_run wl-copy "not yet" || fail "wl-copy could not copy"
    else
        copy_elsewhere "not yet"
    fi
    expect_shown "#0A141E"
}

close_window() {
    sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -q "[title=\"^Huevix 98\$\"] kill" || fail "sway could not close the window"
    expect_exit "closing the window"
}

# window_start_pick PLATFORM [NAME=VALUE...]: the window on PLATFORM (xcb or
# wayland) with the colour 10 20 30 and those variables in its environment,
# and Edit > Pick from Screen by its key.
window_start_pick() {
    platform=$1
    shift
    prepare_run_folder 10 20 30 3000 4500
    QT_QPA_PLATFORM=${platform/xcb/} sway_launch_program "$@"
    wait_for_sway_focus "Huevix 98"
    window_ready
    press ctrl+p
}

# window_pick PLATFORM ANSWER CODE R G B: Edit > Pick from Screen in the window
# on PLATFORM (xcb or wayland), the stand-in slurp answering ANSWER, shows
# CODE, and R G B are saved when the window closes.
window_pick() {
    local answer=$2 code=$3
    slurp_answers "$answer"
    window_start_pick "$1"
    shift 3
    expect_slurp_asked
    expect_shown "$code"
    close_window
    expect_colour_saved "$@"
    log "on $platform Pick from Screen took $code from the screen"
}

# window_cancelled PLATFORM: Edit > Pick from Screen in the window on
# PLATFORM, which the stand-in backend cancels: no message, nothing changes.
window_cancelled() {
    backend_answers_cancel
    window_start_pick "$1" DBUS_SESSION_BUS_ADDRESS="$cancel_bus"
    expect_backend_asked
    expect_shown "#0A141E"
    wait_for_sway_focus "Huevix 98"
    close_window
    expect_colour_saved 10 20 30
    log "on $platform Pick from Screen cancelled: no message, and nothing changed"
}

# window_cannot_pick PLATFORM ANSWER WHY: Edit > Pick from Screen in the
# window on PLATFORM shows a message box, and the colour stays as it was.
window_cannot_pick() {
    local answer=$2 why=$3
    slurp_answers "$answer"
    window_start_pick "$1"
    wait_for_sway_focus "Pick from Screen"
    press Return
    wait_for_sway_focus "Huevix 98"
    expect_shown "#0A141E"
    close_window
    expect_colour_saved 10 20 30
    log "on $platform Pick from Screen $why: a message, and nothing changed"
}

# sway_pixel X Y: the HTML code of what sway's output shows at X, Y, as grim
# reads it.
sway_pixel() {
    sway_run grim -g "$1,$2 1x1" -t ppm - 2>/dev/null | convert ppm:- -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1
}

# content_origin TITLE: "X Y" of the top left corner of that window's content
# on sway's output.
content_origin() {
    sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1] and node.get("type") in ("con", "floating_con"):
        print(node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}

# contrast_pick PLATFORM ANSWER CODE: Edit > Contrast... in the window on
# PLATFORM, and its Pick, the stand-in slurp answering ANSWER: the contrast
# window's background shows CODE, and the main window keeps its colour.
contrast_pick() {
    platform=$1
    local answer=$2 code=$3 x y seen=
    slurp_answers "$answer"
    prepare_run_folder 10 20 30 3000 4500
    QT_QPA_PLATFORM=${platform/xcb/} sway_launch_program
    wait_for_sway_focus "Huevix 98"
    window_ready
    press alt+e n
    wait_for_sway_focus "Huevix 98 - Contrast"
    press alt+p
    expect_slurp_asked
    read -r x y <<<"$(content_origin "Huevix 98 - Contrast")"
    [ -n "$y" ] || fail "sway does not show the contrast window"
    # The background's swatch, lblBack, is centred on 1387, 697 twips.
    background_shown() { seen=$(sway_pixel $((x + 92)) $((y + 46))) && [ "$seen" = "$code" ]; }
    poll "$event_timeout" background_shown ||
        fail "on $platform the contrast window's background shows $seen, not the picked $code"
    close_window
    expect_colour_saved 10 20 30
    log "on $platform the contrast window's Pick took $code as its background"
}

start_session --xwayland --keyboard

# On XWayland, the program's own choice in a Wayland session.
pick_commands
pick_command_ended ""
window_pick xcb "11,20 1x1" "#669933" 102 153 51
contrast_pick xcb "13,21 1x1" "#C0FFEE"
window_cannot_pick xcb cancel "cancelled in slurp"
window_cancelled xcb
DBUS_SESSION_BUS_ADDRESS=$bare_bus window_cannot_pick xcb "11,20 1x1" "without a portal"

# On Wayland itself.
slurp_answers "31,41 1x1"
QT_QPA_PLATFORM=wayland pick_command 0 "#C0FFEE" --pick
QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS=$bare_bus pick_command 3 "" --pick
expect_needs_portal
log "... on a session bus without the portal"
# Qt's other Wayland platforms pick through the portal too, also where Qt
# finds the compositor by its default socket, without WAYLAND_DISPLAY.
[ "$WAYLAND_DISPLAY" = wayland-0 ] || sway_run ln -s "$WAYLAND_DISPLAY" "$XDG_RUNTIME_DIR/wayland-0"
slurp_answers "31,41 1x1"
pick_unset=WAYLAND_DISPLAY pick_command 0 "#C0FFEE" --pick -platform wayland-egl
cancelled_command
pick_command_ended wayland
window_pick wayland "100,101 1x1" "#C0FFEE" 192 255 238
contrast_pick wayland "31,40 1x1" "#993366"
window_cannot_pick wayland cancel "cancelled in slurp"
window_cancelled wayland
DBUS_SESSION_BUS_ADDRESS=$bare_bus window_cannot_pick wayland "11,20 1x1" "without a portal"

# At scale 2 xdg-desktop-portal-wlr 0.7 fails every pick ("Operation not
# permitted" in the portal's log), and the portal answers "ended otherwise":
# the program says that the portal, which is there, could not pick. A backend
# that picks there gives a colour of the picture.
sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -q output HEADLESS-1 scale 2 ||
    fail "sway could not scale its output"
scaled_pick() {
    slurp_answers "10,20 1x1"
    run_pick --pick
    expect_slurp_asked
    if [ "$pick_status" -eq 3 ]; then
        [ -z "$pick_output" ] || portal_fail "huevix --pick printed $pick_output and failed"
        expect_could_not_pick
        log "on ${QT_QPA_PLATFORM:-xcb} at scale 2 huevix --pick said the portal could not pick"
    else
        [ "$pick_status" -eq 0 ] &&
            grep -qxE '#(336699|993366|669933|1E2D3C|C0FFEE|200A40)' <<<"$pick_output" ||
            portal_fail "huevix --pick at scale 2 ended with status $pick_status, printing \"$pick_output\""
        log "on ${QT_QPA_PLATFORM:-xcb} at scale 2 huevix --pick read $pick_output"
    fi
}
scaled_pick
QT_QPA_PLATFORM=wayland scaled_pick

stop_sway
log "passed"
