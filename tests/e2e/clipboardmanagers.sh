#!/usr/bin/env bash
# End-to-end test under Xvfb with real clipboard managers, xfce4-clipman and
# copyq: the code the program copied is kept after it ends, and neither the
# end of the program nor a script reading `$(huevix --print)` waits on the
# manager (Qt's own hand-over waits 5 s for xfce4-clipman's answer).
#
#   clipboardmanagers.sh HUEVIX
#
# The waits checked are of seconds, not of milliseconds: how fast the program
# ends is for the benchmark.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX -- "$@"
needs xvfb xauth xdotool xclip x11-utils dbus-daemon python3 xfce4-clipman copyq

# Longer than any end of the program, far shorter than the 5 s hand-over.
longest_end_ms=2500

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# copy_and_time_the_end [--print]: a run copies the code, Ctrl+Q ends it;
# fails when the program (and, with --print, the reader of its output, as
# $(huevix --print) reads it) ends later than $longest_end_ms after the key.
copy_and_time_the_end() {
    local print=${1:-} pressed ended
    prepare_run_folder
    if [ -n "$print" ]; then
        launch_program_read --print
    else
        launch_program
    fi
    wait_for_window "Huevix 98"
    focus_window
    copy ctrl+t "#FFFFFF"
    pressed=$(now_ms)
    key ctrl+q
    expect_exit "File > Exit (Ctrl+Q)${print:+ with --print}"
    [ -z "$print" ] || expect_reader_end "File > Exit (Ctrl+Q)"
    ended=$(now_ms)
    [ $((ended - pressed)) -le "$longest_end_ms" ] ||
        fail "$((ended - pressed)) ms passed between Ctrl+Q and the end${print:+ of the reader of huevix --print}: it waited on the clipboard manager"
    if [ -n "$print" ]; then
        [ "$(cat "$work/output")" = "#FFFFFF" ] ||
            fail "huevix --print gave \"$(cat "$work/output" 2>/dev/null)\", not #FFFFFF"
    fi
    log "ended $((ended - pressed)) ms after Ctrl+Q${print:+, the reader of huevix --print with it}"
}

# print_without_keeper: a program file alone in its folder, without the
# keeper beside it, copies the code; Ctrl+Q ends it. Qt's own hand-over then
# waits on xfce4-clipman, but the --print line's reader gets its end of file
# at once: the program closes its standard output as soon as the line is
# written. Fails when the reader waited longer than $longest_end_ms.
print_without_keeper() {
    local pressed eof ended
    prepare_run_folder
    rm "$run_dir/huevix"
    cp "$huevix" "$run_dir/huevix"
    launch_program_read --print
    wait_for_window "Huevix 98"
    focus_window
    copy ctrl+t "#FFFFFF"
    pressed=$(now_ms)
    key ctrl+q
    expect_reader_end "File > Exit (Ctrl+Q) without the keeper"
    eof=$(now_ms)
    [ "$(cat "$work/output")" = "#FFFFFF" ] ||
        fail "huevix --print gave \"$(cat "$work/output")\", not #FFFFFF"
    [ $((eof - pressed)) -le "$longest_end_ms" ] ||
        fail "the --print line's reader waited $((eof - pressed)) ms after Ctrl+Q for its end of file: standard output stayed open while the program waited on the manager"
    expect_exit "File > Exit (Ctrl+Q) without the keeper"
    ended=$(now_ms)
    # Else the manager took the clipboard before the end, and nothing waited.
    [ $((ended - pressed)) -gt "$longest_end_ms" ] ||
        fail "without the keeper the program ended $((ended - pressed)) ms after Ctrl+Q: Qt's own hand-over did not wait on xfce4-clipman, and this run shows nothing"
    log "without the keeper the reader had its end of file $((eof - pressed)) ms after Ctrl+Q, the program itself ended after $((ended - pressed)) ms"
}

# expect_kept MANAGER: the code stays on the clipboard after the program
# ended (whoever keeps it), and another program's copy replaces it.
expect_kept() {
    expect_clipboard "#FFFFFF"
    local kept_by="$1"
    [ -z "$(keepers)" ] || kept_by="keeper $(keepers)"
    log "with $1 the code outlives the program, kept by $kept_by"
    copy_elsewhere "copied elsewhere with $1"
    poll "$exit_timeout" no_keeper || fail "keeper $(keepers) still runs after another program copied"
}

# selection_owner NAME: prints the window that owns the selection, 0 for none.
selection_owner() {
    python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x.XOpenDisplay(None))
atom = x.XInternAtom(display, sys.argv[1].encode(), 0)
print(x.XGetSelectionOwner(display, ctypes.c_ulong(atom)))
EOF
}

# with_clipman STEP...: runs the steps on an X server of their own with a
# fresh xfce4-clipman, as at a session's first copy. (Once xfce4-clipman has a
# history, it takes each copy over at once, and a program no longer owns the
# clipboard as it ends: nothing would wait on it.) xfce4-clipman owns
# CLIPBOARD_MANAGER, and does not answer a program that asks it to save at its
# end.
with_clipman() {
    start_xserver
    rm -rf "$XDG_CACHE_HOME/xfce4"
    xfce4-clipman >"$work/clipman.log" 2>&1 &
    clipman_pid=$!
    server_pids+=("$clipman_pid")
    manager_owned() { [ "$(selection_owner CLIPBOARD_MANAGER)" != 0 ]; }
    poll "$window_timeout" manager_owned || {
        cat "$work/clipman.log" >&2
        fail "xfce4-clipman took no CLIPBOARD_MANAGER within ${window_timeout}s"
    }
    "$@"
    stop_process "$clipman_pid"
    stop_process "$xvfb_pid"
}

private_environment
# Both managers want a session bus.
start_session_bus

end_and_keep() {
    copy_and_time_the_end "$@"
    expect_kept xfce4-clipman
}
with_clipman end_and_keep
with_clipman end_and_keep --print
with_clipman print_without_keeper

start_xserver
# copyq keeps a history of its own; it needs a configuration folder of its
# own (in the test's home) and ends through `copyq exit`.
QT_QPA_PLATFORM=xcb copyq >"$work/copyq.log" 2>&1 &
copyq_pid=$!
server_pids+=("$copyq_pid")
copyq_ready() { timeout 5 copyq eval 1 >/dev/null 2>&1; }
poll "$window_timeout" copyq_ready || {
    cat "$work/copyq.log" >&2
    fail "copyq did not start within ${window_timeout}s"
}
copy_and_time_the_end
expect_kept copyq
copy_and_time_the_end --print
expect_kept copyq
# The copy reached copyq's history too.
timeout 5 copyq read 0 1 2 3 | grep -qF "#FFFFFF" || fail "copyq's history lacks the code"
timeout 10 copyq exit >/dev/null 2>&1 || fail "copyq exit failed"
poll "$exit_timeout" process_gone "$copyq_pid" || fail "copyq was still running after copyq exit"
stop_process "$copyq_pid"

log "passed"
