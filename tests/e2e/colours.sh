#!/usr/bin/env bash
# End-to-end test of colours coming in: a code another program (xclip) put on
# the real X clipboard, pasted with the real Ctrl+Shift+V; real drag and drop
# between the program and another program (colourpeer), both ways, through
# the X server's drag and drop protocol; and --colour on the command line.
# Pastes from clipboard owners that hang (clipboardowner) leave the window
# answering.
#
#   colours.sh HUEVIX COLOURPEER CLIPBOARDOWNER
#
# What the window shows is read where a user or a screen reader sees it: the
# fields and the status line over AT-SPI (colours.py, with a session bus and
# an accessibility bus of our own), the sample's pixels from the X server.
# Every wait polls a condition with a deadline.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX COLOURPEER CLIPBOARDOWNER -- "$@"
needs xvfb xauth xdotool xclip x11-utils imagemagick dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi

private_environment
start_xserver

start_accessibility_buses

reader="$source_dir/tests/e2e/colours.py"

# centre_of ROLE NAME: sets $centre_x and $centre_y to the middle of that part
# of the window on the screen, as the accessibility tree places it.
centre_of() {
    read -r centre_x centre_y < <(/usr/bin/python3 "$reader" centre "$1" "$2") ||
        fail "could not find the $1 \"$2\" on the screen"
}

# expect_shown STATUS RED GREEN BLUE: the status line and the three fields
# show that, and the sample is that colour on the screen.
expect_shown() {
    local status=$1 red=$2 green=$3 blue=$4 wanted seen=
    /usr/bin/python3 "$reader" expect "$status" "$red" "$green" "$blue" ||
        fail "the window does not show \"$status\" with $red $green $blue"
    centre_of label "Mixed colour"
    wanted=$(printf '#%02X%02X%02X' "$red" "$green" "$blue")
    sample_is() {
        seen=$(screen_pixel "$centre_x" "$centre_y")
        [ "$seen" = "$wanted" ]
    }
    poll "$event_timeout" sample_is || fail "the sample shows $seen, expected $wanted"
    log "the window shows \"$status\", $red $green $blue"
}

# paste_code TEXT: another program copies TEXT, and Ctrl+Shift+V pastes it.
paste_code() {
    copy_elsewhere "$1"
    key ctrl+shift+v
}

# The peer program, its output in $peer_out.
peer_pid=
start_peer() {
    peer_out="$work/peer$runs-$1.out"
    "$colourpeer" "$@" >"$peer_out" 2>"$work/peer.log" &
    peer_pid=$!
    server_pids+=("$peer_pid")
    peer_window=
    peer_shown() {
        peer_window=$(xdotool search --onlyvisible --pid "$peer_pid" 2>/dev/null | head -n 1)
        [ -n "$peer_window" ]
    }
    poll "$window_timeout" peer_shown || fail "colourpeer $1 showed no window"
}
stop_peer() {
    stop_process "$peer_pid"
    peer_pid=
}
peer_said() { grep -qx "$1" "$peer_out"; }
peer_said_times() { [ "$(grep -cx "$1" "$peer_out")" -ge "$2" ]; }

# The pointer, moved in small steps as a hand would, each step waited for.
pointer_to() {
    local x=$1 y=$2 steps=12 i from_x from_y at_x at_y step_x step_y
    eval "$(xdotool getmouselocation --shell)"
    from_x=$X from_y=$Y at_x=$X at_y=$Y
    for ((i = 1; i <= steps; i++)); do
        step_x=$((from_x + (x - from_x) * i / steps))
        step_y=$((from_y + (y - from_y) * i / steps))
        # --sync waits for the pointer to move, so never for a step in place,
        # and only until a deadline.
        [ "$step_x,$step_y" != "$at_x,$at_y" ] || continue
        timeout "$event_timeout" xdotool mousemove --sync "$step_x" "$step_y" ||
            fail "the pointer did not move to $step_x, $step_y"
        at_x=$step_x at_y=$step_y
    done
}
# wiggle: one more small move where the pointer is; the drag protocol tells
# the target where the pointer is only when it moves.
wiggle() {
    timeout "$event_timeout" xdotool mousemove_relative --sync 1 0 &&
        timeout "$event_timeout" xdotool mousemove_relative --sync -- -1 0 ||
        fail "the pointer did not move by a pixel and back"
}

# drag_in SOURCE-ARGUMENTS... -- TAKEN: drags what colourpeer source offers
# from its window onto the program's sample and lets go there. TAKEN is yes
# when the program must take it: then the button is let go only once the
# program has said so through the drag protocol, which the source reports.
# A refusal sends no answer of its own to wait for, so a refused drag goes on
# to the red field, which takes any text, and back to the sample: only once
# the source has seen the field take it and the sample refuse it after that
# is the refusal the program's answer, and not an answer still on its way.
drag_in() {
    local arguments=() taken result
    while [ "$1" != -- ]; do
        arguments+=("$1")
        shift
    done
    taken=$2
    start_peer source "${arguments[@]}"
    timeout "$event_timeout" xdotool mousemove --sync 140 140 mousedown 1 ||
        fail "could not press the button at 140, 140"
    pointer_to 150 150
    poll "$event_timeout" peer_said dragging || fail "colourpeer did not start the drag"
    centre_of label "Mixed colour"
    local sample_x=$centre_x sample_y=$centre_y
    pointer_to "$sample_x" "$sample_y"
    accepted() { peer_said "action copy" || { wiggle && false; }; }
    refused() { peer_said "action ignore" || { wiggle && false; }; }
    if [ "$taken" = yes ]; then
        poll "$event_timeout" accepted || fail "the program did not take the drag of ${arguments[*]}"
        result="result copy"
    else
        wiggle
        ! peer_said "action copy" || fail "the program took the drag of ${arguments[*]}"
        centre_of text "Red value"
        pointer_to "$centre_x" "$centre_y"
        poll "$event_timeout" accepted ||
            fail "the red field did not take the drag of ${arguments[*]}: $(tr '\n' ' ' <"$peer_out")"
        pointer_to "$sample_x" "$sample_y"
        poll "$event_timeout" refused ||
            fail "the program did not refuse the drag of ${arguments[*]}: $(tr '\n' ' ' <"$peer_out")"
        result="result ignore"
    fi
    xdotool mouseup 1
    poll "$event_timeout" peer_said "$result" ||
        fail "the drag of ${arguments[*]} did not end in \"$result\": $(tr '\n' ' ' <"$peer_out")"
    log "dragged ${arguments[*]} onto the sample: $(tr '\n' ' ' <"$peer_out")"
    stop_peer
}

# Paste Code: fields, status line and sample follow a code from the real
# clipboard; a refused text changes nothing but the status line.
prepare_run_folder 255 255 255 7020 2295
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 launch_program
wait_for_window "Huevix 98"
main_window=$window
focus_window
paste_code "0x0080FF"
expect_shown "Pasted: 0x0080FF (blue, green, red)" 255 128 0
paste_code "  'rgb(51, 102, 153)';"
expect_shown "Pasted: rgb(51, 102, 153)" 51 102 153
paste_code "256 0 0"
expect_shown "Not a colour code: 256 0 0" 51 102 153
paste_code $'hello\nworld'
expect_shown "Not a colour code: hello↵world" 51 102 153
# Megabytes come over the X clipboard in pieces (INCR); only their start
# shows.
big="$work/big.txt"
{
    printf '#FF8000 '
    head -c $((4 * 1024 * 1024)) /dev/zero | tr '\0' 'x'
} >"$big"
xclip -selection clipboard -i "$big" >/dev/null 2>&1 || fail "xclip could not copy $big"
key ctrl+shift+v
expect_shown "Not a colour code: #FF8000 $(printf 'x%.0s' $(seq 32))..." 51 102 153

# Owners that make pasting hard, each run by clipboardowner, its requests in
# $owner_log.
owner_pid=
start_owner() {
    owner_log="$work/owner$runs-$1.log"
    "$clipboardowner" "$@" >"$owner_log" 2>"$work/owner.log" &
    owner_pid=$!
    server_pids+=("$owner_pid")
    poll "$event_timeout" grep -qx ready "$owner_log" || fail "clipboardowner $* did not start"
}
stop_owner() {
    stop_process "$owner_pid"
    owner_pid=
}
asked_times() { grep -cx "asked $1" "$owner_log" || true; }

# paste_from_hung_owner MODE: an owner that never answers (or answers only
# TARGETS) holds the clipboard. While the paste waits, the window answers
# a screen reader; then the status line says the owner did not answer, the
# colour is kept, and the owner was asked once: TARGETS, then the text.
paste_from_hung_owner() {
    local mode=$1 text_asks=$2 before="Copied: RGB(51, 102, 153)" ready="$work/ready$runs-$1"
    copy ctrl+g "RGB(51, 102, 153)"
    start_owner "$mode"
    /usr/bin/python3 "$reader" waiting "$before" "$owner_log" "$ready" 2>"$work/waiting.log" &
    local waiting_pid=$!
    poll "$window_timeout" test -s "$ready" || fail "colours.py did not find the window"
    key ctrl+shift+v
    wait "$waiting_pid" || fail "the window did not answer while the paste waited ($mode): $(cat "$work/waiting.log")"
    # A second paste while the first waits asks nothing more.
    key ctrl+shift+v
    expect_shown "Not pasted: the clipboard's owner did not answer" 51 102 153
    [ "$(asked_times TARGETS)" = 1 ] ||
        fail "the paste asked the $mode owner $(asked_times TARGETS) times for TARGETS"
    [ "$(asked_times UTF8_STRING)" = "$text_asks" ] ||
        fail "the paste asked the $mode owner $(asked_times UTF8_STRING) times for the text"
    log "a paste from an owner $mode gave up with the colour kept, the window answering"
    stop_owner
}
paste_from_hung_owner --never-answers 0
paste_from_hung_owner --targets-only 1

# paste_in_one_form [OWNER-OPTION...] FORM TEXT STATUS RED GREEN BLUE: a
# text offered in one form alone, as a field's own paste reads it.
paste_in_one_form() {
    local options=()
    while [[ $1 == --* ]]; do
        options+=("$1")
        shift
    done
    local form=$1 text=$2 status=$3
    shift 3
    start_owner "${options[@]}" --form "$form" "$text"
    key ctrl+shift+v
    expect_shown "$status" "$@"
    stop_owner
}
paste_in_one_form "text/plain;charset=utf-8" " #C04020 " "Pasted: #C04020" 192 64 32
paste_in_one_form --time-zero UTF8_STRING "#102030" "Pasted: #102030" 16 32 48
paste_in_one_form --nul-ended UTF8_STRING "#405060" "Pasted: #405060" 64 80 96
paste_in_one_form STRING $'caf\xe9' "Not a colour code: café" 64 80 96
paste_in_one_form STRING "rgb(1, 2, 3)" "Pasted: rgb(1, 2, 3)" 1 2 3
paste_in_one_form TEXT "#336699" "Pasted: #336699" 51 102 153
paste_in_one_form text/plain "0x0080FF" "Pasted: 0x0080FF (blue, green, red)" 255 128 0
paste_in_one_form text/plain "  " "Not pasted: the clipboard's text is only blanks" 255 128 0
start_owner --image
key ctrl+shift+v
expect_shown "Not pasted: the clipboard holds an image, no text" 255 128 0
stop_owner
# A text in pieces that never end is read only so far: the paste ends, and
# the next one reads again.
start_owner --endless
key ctrl+shift+v
expect_shown "Not a colour code: #336699 #336699 #336699 #336699 #336699 ..." 255 128 0
stop_owner
# Nobody owns the clipboard once its owner has gone.
key ctrl+shift+v
expect_shown "Not pasted: the clipboard is empty" 255 128 0
paste_code "#336699"
expect_shown "Pasted: #336699" 51 102 153

# Drops onto the program: a colour alone, as colour programs drag it; a text
# that is a code; a text that is none, refused between two that are taken.
drag_in --colour "#C04020" -- yes
expect_shown "Dropped: #C04020" 192 64 32
drag_in --text "hello" -- no
expect_shown "Dropped: #C04020" 192 64 32
drag_in --text "hsl(120, 100%, 25%)" -- yes
expect_shown "Dropped: hsl(120, 100%, 25%)" 0 128 0

# A drag out of the sample into another program, which gets the colour and
# its HTML code.
start_peer target
centre_of label "Mixed colour"
# The last drop left the pointer on the sample already: xdotool's --sync
# waits there for a move that never comes, until it gives up after some
# seconds; pointer_to makes no move in place.
pointer_to "$centre_x" "$centre_y"
xdotool mousedown 1
pointer_to $((centre_x - 20)) $((centre_y + 10))
pointer_to 140 140
# A second position reaches the target only once the program has its answer
# to the first.
moved_twice() { peer_said_times move 2 || { wiggle && false; }; }
poll "$event_timeout" moved_twice || fail "the drag from the sample did not reach colourpeer"
xdotool mouseup 1
poll "$event_timeout" peer_said dropped || fail "colourpeer got no drop from the sample"
peer_said "colour #008000" || fail "colourpeer got $(tr '\n' ' ' <"$peer_out")instead of the colour #008000"
peer_said "text #008000" || fail "colourpeer got $(tr '\n' ' ' <"$peer_out")instead of the text #008000"
stop_peer
log "the sample's drag gave colourpeer the colour #008000 and the text #008000"
window=$main_window
focus_window
key ctrl+q
expect_exit "File > Exit (Ctrl+Q)"
expect_config_ini 0 128 0 7020 2295

# --colour: the window opens with that colour at the saved place, and with
# --print the program is a colour dialog for scripts.
prepare_run_folder 255 255 255 300 450
printed="$work/printed$runs"
(cd "$run_dir" && exec ./huevix --colour '#336699' --print) >"$printed" 2>"$app_log" &
app_pid=$!
wait_for_window "Huevix 98"
at_saved_place() { [ "$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Position: \([0-9]*,[0-9]*\).*/\1/p')" = "20,30" ]; }
poll "$event_timeout" at_saved_place || fail "the window did not open at the place config.ini gives"
focus_window
copy ctrl+g "RGB(51, 102, 153)"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) with --colour and --print"
[ "$(cat "$printed")" = "#336699" ] || fail "the program printed \"$(cat "$printed")\", expected #336699"
expect_config_ini 51 102 153 300 450
log "--colour '#336699' --print printed #336699"

# A code it does not read, or none: one line, then the usage, on standard
# error; status 2; nothing printed, no window, config.ini untouched. A long
# code or one with a line break still gives one line.
refused_colour() {
    local said=$1 what
    shift
    what=${*@Q}
    prepare_run_folder 1 2 3 7020 2295
    (cd "$run_dir" && exec ./huevix "$@") >"$work/printed$runs" 2>"$app_log" &
    app_pid=$!
    expect_exit "$what" 2
    [ "$(head -n 1 "$app_log")" = "huevix: $said" ] ||
        fail "$what said \"$(head -n 1 "$app_log")\""
    sed -n 2p "$app_log" | grep -q '^Usage: ' || fail "$what gave no usage after its error line"
    [ ! -s "$work/printed$runs" ] || fail "$what printed $(cat "$work/printed$runs")"
    expect_config_ini 1 2 3 7020 2295
}
# Every window mapped on the screen during the refused runs: xev reports each,
# and a mark set on the root window tells when it has reported all before it.
# xev may not watch yet when the first mark is set: it is set until reported.
xev -root -event substructure -event property >"$work/maps" 2>&1 &
server_pids+=("$!")
marks=0
marked() {
    marks=$((marks + 1))
    local name="HUEVIX_E2E_MARK$marks"
    reported() {
        xprop -root -f "$name" 8s -set "$name" set || fail "xprop could not set $name on the root window"
        grep -qF "($name)" "$work/maps"
    }
    poll "$event_timeout" reported || fail "xev did not report $name on the root window"
}
marked
refused_colour "Not a colour code for --colour: '#12345'." --color='#12345'
refused_colour "Not a colour code for --colour: '0x1000000'." --colour '0x1000000' --print
refused_colour "Not a colour code for --colour: ''." --color=
refused_colour "Not a colour code for --colour: 'red↵blue'." --colour $'red\nblue'
refused_colour "Not a colour code for --colour: '$(printf '#%.0s' $(seq 40))...'." \
    --colour "$(printf '#%.0s' $(seq 100))"
refused_colour "Missing value after '--colour'." --print html --colour
marked
! grep -q '^MapNotify' "$work/maps" || fail "a window was shown for an unreadable code"

log "passed"
