#!/usr/bin/env bash
# End-to-end test: a text the program copied stays on the X clipboard after the
# program ends, served by huevix-clipboard beside the program, until another
# program copies; nothing is left running when there is nothing to keep.
#
#   clipboard.sh HUEVIX CLOSEWINDOW CLIPBOARD_MANAGER
#
# CLIPBOARD_MANAGER stands in for a clipboard manager, one that saves and one
# that only says it saved.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX CLOSEWINDOW CLIPBOARD_MANAGER -- "$@"
needs xvfb xauth xdotool xclip x11-utils x11-xserver-utils

# alive PID: the process runs; one that has ended but is not yet reaped by
# whoever adopted it does not count.
alive() { ! process_gone "$1"; }

# the_keeper: sets $keeper to the one keeper serving our display.
the_keeper() {
    local found
    found=$(keepers)
    [ -n "$found" ] || fail "no keeper serves the clipboard"
    [ "$(wc -l <<<"$found")" -eq 1 ] || fail "more than one keeper: $(tr '\n' ' ' <<<"$found")"
    keeper=$found
}

# expect_detached PID: the keeper holds nothing of the program's: its own
# session, the root folder, standard descriptors on /dev/null, and nothing
# else open but its X connection.
expect_detached() {
    local pid=$1 fd target
    [ "$(ps -o sid= -p "$pid" | tr -d ' ')" = "$pid" ] || fail "keeper $pid has no session of its own"
    [ "$(readlink "/proc/$pid/cwd")" = / ] || fail "keeper $pid works in $(readlink "/proc/$pid/cwd")"
    for fd in /proc/"$pid"/fd/*; do
        target=$(readlink "$fd")
        case "${fd##*/}:$target" in
        [012]:/dev/null) ;;
        [012]:*) fail "keeper $pid holds standard descriptor ${fd##*/} on $target" ;;
        *:socket:*) ;;
        *) fail "keeper $pid holds descriptor ${fd##*/} on $target" ;;
        esac
    done
}

# copy_white_and_exit [HOW]: a run of the program copies the shipped colour's
# HTML code and ends through File > Exit; HOW tells the run apart in the log.
copy_white_and_exit() {
    start_program
    wait_for_window "Huevix 98"
    focus_window
    copy ctrl+t "#FFFFFF"
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q)${1:+ $1}"
}

private_environment
start_xserver

# Copy, end, paste: the code outlives the program, and the keeper shows nothing.
copy_white_and_exit
expect_clipboard "#FFFFFF"
the_keeper
expect_detached "$keeper"
# The forms X programs ask for: the list of them, UTF-8 and Latin-1 text.
targets=$(timeout 5 xclip -selection clipboard -t TARGETS -o 2>/dev/null) ||
    fail "the keeper lists no targets"
for target in TARGETS UTF8_STRING STRING TEXT; do
    grep -qx "$target" <<<"$targets" || fail "the keeper does not offer $target: $(tr '\n' ' ' <<<"$targets")"
done
for target in UTF8_STRING STRING TEXT; do
    [ "$(timeout 5 xclip -selection clipboard -t "$target" -o 2>/dev/null)" = "#FFFFFF" ] ||
        fail "the keeper does not give the code as $target"
done
root=$(printf '%d' "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')")
shown=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -vx "$root" || true)
[ -z "$shown" ] || fail "windows $(tr '\n' ' ' <<<"$shown")are still shown after the program ended"
log "the code outlives the program, served by keeper $keeper"

# Another program copies: the keeper ends.
copy_elsewhere "copied elsewhere"
poll "$exit_timeout" no_keeper || fail "the keeper was still running after another program copied"
log "the keeper ended when another program copied"

# A script that reads the program's output gets its end while the keeper
# still serves: the keeper keeps no descriptor of the program's open.
prepare_run_folder
launch_program_read
wait_for_window "Huevix 98"
focus_window
copy ctrl+g "RGB(255, 255, 255)"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q), its output read through a pipe"
expect_reader_end "File > Exit (Ctrl+Q)"
expect_clipboard "RGB(255, 255, 255)"
the_keeper
log "the reader of the program's output had its end of file while keeper $keeper serves"

# The readme viewer's Copy, then the last window closes: the newer keeper
# replaces the older, so there is still only one.
older_keeper=$keeper
# open_readme_viewer: starts the program in the run folder prepare_run_folder
# made and opens its readme viewer with F1; sets $main_window and
# $readme_window.
open_readme_viewer() {
    launch_program
    wait_for_window "Huevix 98"
    main_window=$window
    focus_window
    key F1
    wait_for_window "Huevix 98 - Readme"
    readme_window=$window
    focus_window
}
prepare_run_folder
cp "$source_dir/resources/readme.txt" "$run_dir/"
open_readme_viewer
# A double click selects the first word of readme.txt, which rtMain shows
# from 75, 300 twips; lblCopy, "Copy", sits 2070 twips from the left. The
# viewer may still be settling into its place when it is first shown, so the
# clicks are repeated until the word arrives.
select_and_copy() {
    xdotool mousemove --window "$readme_window" 20 30 click --repeat 2 1 \
        mousemove --window "$readme_window" 150 6 click 1
    [ "$(clipboard)" = Huevix ]
}
poll "$event_timeout" select_and_copy || fail "the readme viewer's Copy did not copy \"Huevix\""
log "the readme viewer's Copy gives \"Huevix\""
close_box "$main_window"
# lblExit, "Close".
xdotool mousemove --window "$readme_window" 361 6 click 1
expect_exit "closing the readme viewer, the last window"
expect_clipboard "Huevix"
the_keeper
[ "$keeper" != "$older_keeper" ] || fail "the older keeper $older_keeper still serves"
alive "$older_keeper" && fail "the older keeper $older_keeper is still running"
log "the readme viewer's copy outlives the program; one keeper, $keeper"

# copy_readme_text TEXT: a run whose readme.txt holds TEXT alone copies all of
# it in the readme viewer and ends with the viewer, its last window.
copy_readme_text() {
    local text=$1 main_window readme_window
    prepare_run_folder
    printf '%s' "$text" >"$run_dir/readme.txt"
    open_readme_viewer
    # The text has the focus: Ctrl+A selects it all, and lblCopy copies it.
    select_all_and_copy() {
        key ctrl+a
        xdotool mousemove --window "$readme_window" 150 6 click 1
        [ "$(clipboard)" = "$text" ]
    }
    poll "$event_timeout" select_all_and_copy ||
        fail "the readme viewer's Copy did not copy \"$text\" but \"$(clipboard)\""
    close_box "$main_window"
    xdotool mousemove --window "$readme_window" 361 6 click 1
    expect_exit "closing the readme viewer after copying \"$text\""
}

# expect_target TARGET FILE: the clipboard's TARGET holds the bytes of FILE.
expect_target() {
    timeout 5 xclip -selection clipboard -t "$1" -o >"$work/target" 2>/dev/null ||
        fail "the keeper does not give the text as $1"
    cmp -s "$work/target" "$2" ||
        fail "the keeper gives $1 as $(od -An -tx1 "$work/target"), expected $(od -An -tx1 "$2")"
}

# Letters of Latin-1 from both halves of its upper range (UTF-8 lead bytes
# C2 and C3) are offered as Latin-1 STRING too, byte for byte.
latin1_text="À la française: ¿qué? über Straße, ÿ © ½"
copy_readme_text "$latin1_text"
the_keeper
printf '%s' "$latin1_text" >"$work/utf8"
iconv -f UTF-8 -t ISO-8859-1 "$work/utf8" >"$work/latin1"
for target in UTF8_STRING text/plain\;charset=utf-8; do expect_target "$target" "$work/utf8"; done
for target in STRING TEXT text/plain; do expect_target "$target" "$work/latin1"; done
log "Latin-1 letters outlive the program as UTF-8 and as Latin-1"

# Characters beyond Latin-1: UTF-8 only; no STRING that would lose them.
wide_text="5 € – Ωmega, Őrség"
copy_readme_text "$wide_text"
the_keeper
targets=$(timeout 5 xclip -selection clipboard -t TARGETS -o 2>/dev/null) ||
    fail "the keeper lists no targets"
grep -qx UTF8_STRING <<<"$targets" || fail "the keeper does not offer UTF8_STRING"
! grep -qx -e STRING -e text/plain <<<"$targets" ||
    fail "the keeper offers Latin-1 for \"$wide_text\": $(tr '\n' ' ' <<<"$targets")"
printf '%s' "$wide_text" >"$work/utf8"
for target in UTF8_STRING TEXT; do expect_target "$target" "$work/utf8"; done
log "text beyond Latin-1 outlives the program as UTF-8 alone"

# Bytes that are no UTF-8, handed to the keeper directly (the program hands
# only UTF-8 over): lead bytes of Latin-1 letters without their continuation
# byte, and overlong forms, are no Latin-1 either. (A command started in the
# background reads /dev/null: the text comes through another descriptor.)
for bytes in '\xc3A' 'x\xc2' '\xc3\xc3\xa9' '\xc1\x81' '\xc0\xaf'; do
    printf "$bytes" >"$work/invalid"
    (exec /bin/sh -c 'exec "$0" --from=x11 <&3 3<&- >/dev/null 2>&1' \
        "$(dirname "$huevix")/huevix-clipboard" 3<"$work/invalid") &
    server_pids+=("$!")
    invalid_kept() {
        timeout 5 xclip -selection clipboard -t UTF8_STRING -o >"$work/target" 2>/dev/null &&
            cmp -s "$work/target" "$work/invalid"
    }
    poll "$event_timeout" invalid_kept || fail "the keeper does not give the bytes $bytes as they are"
    targets=$(timeout 5 xclip -selection clipboard -t TARGETS -o 2>/dev/null) ||
        fail "the keeper lists no targets for $bytes"
    ! grep -qx -e STRING -e text/plain <<<"$targets" ||
        fail "the keeper offers Latin-1 for the bytes $bytes, which are no UTF-8"
done
log "bytes that are no UTF-8 are offered as they are, and not as Latin-1"

# A run that copied nothing leaves nothing running, and the clipboard as it was.
copy_elsewhere "copied before the run"
poll "$exit_timeout" no_keeper || fail "the keeper was still running after another program copied"
start_program
wait_for_window "Huevix 98"
focus_window
key Left
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) without a copy"
no_keeper || fail "a run that copied nothing left keeper $(keepers) running"
expect_clipboard "copied before the run"
log "a run that copied nothing left nothing running"

# A run whose copy another program replaced leaves nothing running either.
start_program
wait_for_window "Huevix 98"
focus_window
copy ctrl+h "0xFFFFFF"
copy_elsewhere "copied while the program ran"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) after another program copied"
no_keeper || fail "a run that no longer owned the clipboard left keeper $(keepers) running"
expect_clipboard "copied while the program ran"
log "a run that no longer owned the clipboard left nothing running"

# A clipboard manager that really saves takes the text over: the keeper asks
# it to, and ends when the manager takes the clipboard.
start_manager() {
    "$clipboard_manager" "$1" >"$work/manager.out" 2>"$work/manager.log" &
    manager_pid=$!
    server_pids+=("$manager_pid")
    manager_ready() { grep -q '^ready$' "$work/manager.out"; }
    poll "$event_timeout" manager_ready || fail "the stand-in clipboard manager did not start"
}
start_manager --saves
copy_white_and_exit "with a clipboard manager that saves"
manager_saved() { grep -qx 'saved #FFFFFF' "$work/manager.out"; }
poll "$event_timeout" manager_saved || fail "the clipboard manager was not given the code to save"
poll "$exit_timeout" no_keeper || fail "keeper $(keepers) still runs after the clipboard manager took the code"
expect_clipboard "#FFFFFF"
stop_process "$manager_pid"
log "a clipboard manager that saves takes the code over, and the keeper ends"

# One that fetches the code, only through MULTIPLE, and takes the clipboard
# only once nobody owns it: the keeper has handed the code over and ends by
# itself, or it would serve beside the manager for good.
start_manager --saves-later
copy_white_and_exit "with a clipboard manager that takes the clipboard once its owner has gone"
poll "$event_timeout" manager_saved || fail "the clipboard manager was not given the code to save"
poll "$exit_timeout" no_keeper ||
    fail "keeper $(keepers) still runs beside the clipboard manager that fetched the code"
expect_clipboard "#FFFFFF"
stop_process "$manager_pid"
log "a clipboard manager that fetches the code through MULTIPLE alone has it, and the keeper ends"

# One that only says it saved, as wlroots' XWayland does, is not trusted: the
# keeper keeps the code. The manager then ends, and the X server gives its
# window's id to the next program to connect, here the xclip that pastes:
# that paste is no fetch by the manager, and the keeper goes on serving.
start_manager --says-only
copy_white_and_exit "with a clipboard manager that only says it saves"
the_keeper
says_only_keeper=$keeper
stop_process "$manager_pid"
expect_clipboard "#FFFFFF"
the_keeper
[ "$keeper" = "$says_only_keeper" ] || fail "keeper $says_only_keeper was replaced by $keeper"
expect_clipboard "#FFFFFF"
log "a clipboard manager that only says it saved leaves the code with keeper $keeper"

# The display goes away: the keeper ends with it.
copy_white_and_exit
the_keeper
stop_process "$xvfb_pid"
keeper_ended() { ! alive "$keeper"; }
poll "$exit_timeout" keeper_ended || fail "keeper $keeper outlived the X server"
log "the keeper ended with the X server"

log "passed"
