#!/usr/bin/env bash
# End-to-end test of the program under a session manager: a stand-in that
# speaks XSMP, as a desktop's session manager does, over the SESSION_MANAGER
# address, to the real program on a private X server. A checkpoint saves the
# state and the program goes on; a logout saves it, and the manager's Die
# ends the program through the normal close.
#
#   session.sh HUEVIX SESSION_MANAGER
#
# SESSION_MANAGER is the stand-in (sessionmanager.cpp).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX SESSION_MANAGER -- "$@"
needs xvfb xauth xdotool xclip libsm6

private_environment
start_xserver

# The manager reads its commands from a pipe that this script holds open.
mkfifo "$work/manager.in"
"$session_manager" <"$work/manager.in" >"$work/manager.out" 2>"$work/manager.log" &
server_pids+=("$!")
exec 5>"$work/manager.in"
manager_listens() { grep -q '^listening ' "$work/manager.out"; }
poll "$event_timeout" manager_listens ||
    fail "the stand-in session manager did not listen: $(cat "$work/manager.log")"
SESSION_MANAGER=$(sed -n 's/^listening //p' "$work/manager.out")
export SESSION_MANAGER
log "session manager at $SESSION_MANAGER"

# manager_says LINE: waits for the manager's next LINE after the ones seen.
seen=1
manager_says() {
    local line=$1
    said() { tail -n +"$((seen + 1))" "$work/manager.out" | grep -qx "$line"; }
    poll "$event_timeout" said || fail "the session manager did not report \"$line\": $(tail -n +"$((seen + 1))" "$work/manager.out" | tr '\n' ' ')"
    seen=$(grep -nx "$line" "$work/manager.out" | tail -n 1 | cut -d: -f1)
}

start_program
wait_for_window "Huevix 98"
manager_says registered
focus_window
copy ctrl+t "#FFFFFF"
key Left
copy ctrl+t "#FEFFFF"

# A checkpoint: the state is saved, and the program goes on.
echo save >&5
manager_says "saved 1"
expect_config_ini 254 255 255 7020 2295
app_running || fail "the program ended after the session manager's save"
key Left
copy ctrl+t "#FDFFFF"
log "a checkpoint saved the colour and the program went on"

# A logout: the save, then the end.
echo logout >&5
manager_says "saved 1"
expect_config_ini 253 255 255 7020 2295
app_running || fail "the program ended before the session manager told it to"
echo die >&5
expect_exit "the session manager's Die"
manager_says closed
expect_config_ini 253 255 255 7020 2295
log "a logout saved the colour, and Die ended the program"

log "passed"
