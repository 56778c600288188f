#!/usr/bin/env bash
# End-to-end test under a headless sway (wlroots) with XWayland: a code the
# program copied stays readable after the program ends, by X programs (xclip)
# and by Wayland programs (wl-paste), whether the program ran on XWayland or on
# Wayland itself; another program's copy ends whatever kept it.
#
#   swayclipboard.sh HUEVIX
#
# wlroots' XWayland owns CLIPBOARD_MANAGER but keeps nothing, and lets
# Wayland programs read an X program's clipboard only while an X window has
# the focus: the code reaches them through the data-control protocol
# (wl-copy).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
programs HUEVIX -- "$@"
needs sway xwayland wtype wl-clipboard xdotool xclip x11-utils qt6-wayland python3
source "$source_dir/tests/e2e/sway.sh"

# holders: prints what keeps a text for the session: our keepers and the
# wl-copy servers the keepers started (not the one the test copies with).
holders() { sway_processes | clipboard_holders; }
no_holders() { [ -z "$(holders)" ]; }

# no_windows: sway shows no window (the keeper and wl-copy have none).
no_windows() {
    local shown
    shown=$(sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("pid"):
        print(node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))')
    [ -z "$shown" ] || fail "sway shows windows after the program ended: $shown"
}

# copy_elsewhere_on_wayland TEXT: a Wayland program copies TEXT, as a user
# copying in another window would. (wlroots serves it to X programs only
# while an X window has the focus.)
copy_elsewhere_on_wayland() {
    stop_process "${other_copy:-}"
    sway_start wl-copy --foreground -- "$1" >/dev/null 2>&1
    other_copy=$sway_started
    expect_wayland_clipboard "$1"
}

# expect_kept EXPECTED HOW: after the program ended, X and Wayland programs
# read EXPECTED, nothing shows, and another program's copy ends what kept it.
expect_kept() {
    expect_clipboard "$1"
    expect_wayland_clipboard "$1"
    no_windows
    log "$2: xclip and wl-paste read \"$1\", kept by $(holders | tr '\n' ' ')"
    copy_elsewhere_on_wayland "copied after $2"
    poll "$exit_timeout" no_holders ||
        fail "still running after another program copied: $(holders | tr '\n' ' ')"
    new_or_nothing clipboard "copied after $2" "$1"
    log "$2: another program's copy ended what kept the code"
}

# new_or_nothing READER TEXT OLD: READER (clipboard, wayland_clipboard) gives
# TEXT, the last copy, or nothing, never the OLD code kept before it.
new_or_nothing() {
    local seen
    seen=$($1) || seen=
    [ "$seen" != "$3" ] || fail "$1 still gives \"$3\" after another program copied \"$2\""
    [ -z "$seen" ] || [ "$seen" = "$2" ] || fail "$1 gives \"$seen\" after \"$2\" was copied"
}

# expect_kept_until_x_copies EXPECTED HOW: as expect_kept, but an X program
# without the focus (xclip) copies next: Wayland programs then read its text
# or nothing, never the code.
expect_kept_until_x_copies() {
    expect_clipboard "$1"
    expect_wayland_clipboard "$1"
    log "$2: xclip and wl-paste read \"$1\", kept by $(holders | tr '\n' ' ')"
    copy_elsewhere "copied by X after $2"
    poll "$exit_timeout" no_holders ||
        fail "still running after an X program copied: $(holders | tr '\n' ' ')"
    new_or_nothing wayland_clipboard "copied by X after $2" "$1"
    log "$2: an X program's copy ended what kept the code, for Wayland programs too"
}

# copy_and_quit_on_xwayland KEY CODE [NAME=VALUE...]: the program on
# XWayland, with those variables in its environment, copies CODE by KEY; then
# File > Exit (Ctrl+Q).
copy_and_quit_on_xwayland() {
    local shortcut=$1 code=$2
    shift 2
    prepare_run_folder
    sway_launch_program "$@"
    wait_for_window "Huevix 98"
    wait_for_sway_focus "Huevix 98"
    copy "$shortcut" "$code"
    key ctrl+q
}

# copy_and_quit_on_wayland KEY CODE: as copy_and_quit_on_xwayland, the
# program on Wayland itself, its keys from sway's virtual keyboard.
copy_and_quit_on_wayland() {
    prepare_run_folder
    QT_QPA_PLATFORM=wayland sway_launch_program
    wait_for_sway_focus "Huevix 98"
    expect_sway_app_id
    sway_key "$1"
    expect_wayland_clipboard "$2"
    sway_key ctrl+q
}

private_environment
unset QT_QPA_PLATFORM
start_sway --xwayland
sway_check_access "$huevix" "$(dirname "$huevix")/huevix-clipboard"
route_to_sway timeout xdotool xclip wl-paste

# On XWayland, the program's default in a Wayland session with an X display.
copy_and_quit_on_xwayland ctrl+t "#FFFFFF"
expect_exit "File > Exit (Ctrl+Q) on XWayland"
expect_kept "#FFFFFF" "on XWayland"

copy_and_quit_on_xwayland ctrl+t "#FFFFFF"
expect_exit "File > Exit (Ctrl+Q) on XWayland, an X program copying next"
expect_kept_until_x_copies "#FFFFFF" "on XWayland"

# On XWayland where wl-copy is missing: the keeper does not trust XWayland's
# CLIPBOARD_MANAGER, which says it saved and keeps nothing, and goes on
# serving X programs.
copy_and_quit_on_xwayland ctrl+h "0xFFFFFF" PATH=/nonexistent
expect_exit "File > Exit (Ctrl+Q) on XWayland, without wl-copy"
expect_clipboard "0xFFFFFF"
no_windows
[ -n "$(holders)" ] || fail "nothing keeps the code without wl-copy"
log "on XWayland without wl-copy: xclip reads \"0xFFFFFF\", kept by $(holders | tr '\n' ' ')"
copy_elsewhere_on_wayland "copied after the run without wl-copy"
poll "$exit_timeout" no_holders ||
    fail "still running after another program copied: $(holders | tr '\n' ' ')"

# A keeper handed a text longer than a pipe holds, where wl-copy cannot
# start: wl-copy's end before it read the text leaves the keeper serving X
# programs, as a short text would.
# (A command started in the background reads /dev/null: the text comes
# through another descriptor.)
head -c 200000 /dev/zero | tr '\0' k >"$work/long"
sway_start env PATH=/nonexistent /bin/sh -c 'exec "$0" --from=x11 <&3 3<&-' \
    "$(dirname "$huevix")/huevix-clipboard" 3<"$work/long" >/dev/null 2>&1
long_kept() { clipboard | cmp -s - "$work/long"; }
poll "$event_timeout" long_kept ||
    fail "X programs do not read a long text the keeper holds without wl-copy"
[ -n "$(holders)" ] || fail "nothing keeps the long text without wl-copy"
log "a long text without wl-copy: xclip reads it, kept by $(holders | tr '\n' ' ')"
copy_elsewhere_on_wayland "copied after the long text"
poll "$exit_timeout" no_holders ||
    fail "still running after another program copied: $(holders | tr '\n' ' ')"

# A keeper starting while an X window has the focus, as when the program's
# window is slow to go or the user turns to another X window as it ends:
# wlroots' XWayland would put the keeper's X clipboard on the Wayland
# selection in wl-copy's place, which ends wl-copy as another program's copy
# does. The text stays once that window has gone too.
sway_start xmessage -title "another X window" "another X window" >/dev/null 2>&1
other_window=$sway_started
other_focused() {
    [ "$(sway_focused 2>/dev/null)" = "another X window" ] && return 0
    # A new window takes the focus; one shown without it is given it, as a
    # click on it would.
    sway_run timeout -k "$stop_timeout" "$event_timeout" \
        swaymsg '[title="^another X window$"] focus' >/dev/null 2>&1 || true
    return 1
}
poll "$window_timeout" other_focused ||
    fail "the other X window did not get the focus: sway's focus is on \"$(sway_focused 2>/dev/null)\", xmessage $(process_gone "$other_window" && echo ended || echo runs)"
printf '%s' "#ABCDEF" >"$work/short"
sway_start /bin/sh -c 'exec "$0" --from=x11 <&3 3<&-' \
    "$(dirname "$huevix")/huevix-clipboard" 3<"$work/short" >/dev/null 2>&1
expect_wayland_clipboard "#ABCDEF"
stop_process "$other_window"
expect_kept "#ABCDEF" "started while another X window had the focus"

# On Wayland itself.
start_sway_keyboard
copy_and_quit_on_wayland ctrl+g "RGB(255, 255, 255)"
expect_exit "File > Exit (Ctrl+Q) on Wayland"
expect_kept "RGB(255, 255, 255)" "on Wayland"

copy_and_quit_on_wayland ctrl+g "RGB(255, 255, 255)"
expect_exit "File > Exit (Ctrl+Q) on Wayland, an X program copying next"
expect_kept_until_x_copies "RGB(255, 255, 255)" "on Wayland"

log "passed"
