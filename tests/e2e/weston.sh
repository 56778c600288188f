# Helpers for the end-to-end scripts that run the program under weston,
# sourced after lib.sh.

compositors=0

# start_compositor BACKEND [--xwayland]: starts weston with its headless or
# x11 backend on a socket of its own and points WAYLAND_DISPLAY (and with
# XWayland, DISPLAY) at it. The x11 backend shows its output in a window on
# the X display in $DISPLAY, and takes its seat's keyboard and pointer from
# there. --debug lets the screenshot client in; pixman renders, so
# screenshots show windows.
start_compositor() {
    local backend=$1
    shift
    compositors=$((compositors + 1))
    local socket="huevix-e2e-$$-$compositors" log="$work/weston$compositors.log"
    weston --backend="$backend-backend.so" --use-pixman --width=1024 --height=768 --idle-time=0 \
        --debug --socket="$socket" "$@" >"$log" 2>&1 &
    server_pids+=("$!")
    compositor_pid=$!
    socket_there() { [ -S "$XDG_RUNTIME_DIR/$socket" ]; }
    poll "$window_timeout" socket_there || {
        cat "$log" >&2
        fail "weston did not open its socket within ${window_timeout}s"
    }
    export WAYLAND_DISPLAY=$socket
    unset DISPLAY
    if [ "${1:-}" = --xwayland ]; then
        x_display() { grep -o 'xserver listening on display :[0-9]*' "$log" | grep -o ':[0-9]*$'; }
        poll "$window_timeout" x_display >/dev/null || {
            cat "$log" >&2
            fail "weston opened no X display within ${window_timeout}s"
        }
        DISPLAY=$(x_display)
        export DISPLAY
    fi
    log "weston on $WAYLAND_DISPLAY${DISPLAY:+, XWayland on $DISPLAY}"
}

stop_compositor() { stop_process "$compositor_pid"; }

# box_in_shot: sets $box to the size and place of the sample box, in the
# colour 10, 20, 30, in a screenshot of the compositor's output: "W H X Y",
# or to nothing when the output shows no such box.
box_in_shot() {
    local shots="$work/shots" shot
    mkdir -p "$shots"
    (cd "$shots" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
    shot=$(ls "$shots"/*.png 2>/dev/null | tail -n 1) && [ -n "$shot" ] || return 1
    # Everything but the box turns black and is trimmed away: what is left is
    # the box's size and, in the page geometry, its offset.
    box=$(convert "$shot" -fill black +opaque 'rgb(10,20,30)' -trim \
        -format '%w %h %X %Y' info:- 2>/dev/null | tr -d +)
    rm -f "$shot"
    # The whole box, 2650 x 1330 twips, or nothing.
    [ "${box%% *}" = 177 ] || box=
}

# sample_at: sets $sample to the top-left corner of the sample box on the
# screen, "X Y", once two screenshots in a row agree on it.
sample_at() {
    local previous=
    settled() {
        box_in_shot || return 1
        [ -n "$box" ] && [ "$box" = "$previous" ] && return 0
        previous=$box
        return 1
    }
    poll "$window_timeout" settled || fail "the compositor does not show the sample box"
    read -r _ _ x y <<<"$box"
    sample="$x $y"
}

# sample_gone: waits until the compositor shows no sample box any more (a
# closed window fades out for a moment).
sample_gone() {
    gone() { box_in_shot && [ -z "$box" ]; }
    poll "$window_timeout" gone || fail "the compositor still shows the sample box"
}
