# Helpers for the end-to-end scripts that run the program under a headless
# sway, sourced after lib.sh.
#
#   start_sway [--xwayland] [--keyboard] [CONFIG_LINE...]
#
# starts sway with its headless backend (one output, HEADLESS-1; more through
# add_sway_output), with XWayland when asked, and exports WAYLAND_DISPLAY,
# SWAYSOCK, XDG_RUNTIME_DIR and, with XWayland, DISPLAY for the session.
# CONFIG_LINEs are added to the session's sway configuration. With
# --keyboard, it calls start_sway_keyboard.
#
# Keys: X windows on XWayland take them from xdotool (XTEST), once
# wait_for_sway_focus says the window has the focus. The headless seat has no
# keyboard, and Wayland windows take keys only from one: start_sway_keyboard
# holds a virtual keyboard (wtype) until stop_sway_keyboard, as a program only
# binds a keyboard the seat has when it starts or gains one, and a virtual
# keyboard made for each key press would come and go before the program bound
# it; sway_key presses keys through it. XWayland takes its keymap from the
# seat's keyboard, and wtype's holds only the keys it typed: while the
# keyboard is held, xdotool's keys do not reach X windows.
#
# sway will not run as root, and its XWayland admits only clients of the user
# it runs as. Run as root (as in CI), the session therefore runs as the system
# user $sway_user, made when missing; run as anyone else, as that user. Every
# client of the session must run as that user: sway_run and sway_start run a
# command so, in the session's environment; route_to_sway makes commands such
# as xdotool or xclip, which lib.sh's helpers call, go there too.
#
# As root the session also gets a mount namespace of its own with a private
# /tmp/.X11-unix: XWayland's socket there can neither clash with the sockets
# of other X servers (another user's stale socket cannot be replaced) nor
# outlive the session. The lock files in /tmp stay shared, so display numbers
# are still handed out without clashes; wlroots only takes :0 to :32.
#
# Every process of the session carries $sway_marker in its environment; the
# cleanup ends sway and then everything that still carries it.
#
# The session's user must reach whatever its clients run and read, and the
# checkout may sit in a folder that only its owner enters (a home folder of
# mode 0700, as root's is). So, as root, the script's work folder moves to
# one of its own under /tmp, which others may pass through, and $huevix
# names a copy of the program, with its keeper beside it as in the build,
# in there: nothing of the checkout needs to be open to others. The
# session's processes get a TMPDIR of the session's own, which its user may
# write (wl-copy keeps what it serves in a file there from wl-clipboard 2.3
# on), and carry the build's TMPDIR as HUEVIX_E2E_TMPDIR, by which the
# leftovers check finds them.

sway_user=huevix-e2e
sways=0
sway_pid=
sway_marker=
sway_as_root=false
[ "$(id -u)" -eq 0 ] && sway_as_root=true

if $sway_as_root; then
    rm -rf "$work"
    work=$(make_work_folder /tmp/huevix-e2e-sway.XXXXXX)
    chmod 711 "$work"
    mkdir -m 755 "$work/program"
    cp "$huevix" "$(dirname "$huevix")/huevix-clipboard" "$work/program/" ||
        fail "could not copy the program for the session's user"
    huevix="$work/program/huevix"
    # The script's own folder may be closed to the session's user too, and
    # the session's commands start in the script's current folder.
    cd "$work"
fi

# sway_account: makes sure the user the session runs as exists.
sway_account() {
    if ! $sway_as_root; then
        sway_user=$(id -un)
        return
    fi
    id -u "$sway_user" >/dev/null 2>&1 && return
    # Another test may be making it at the same moment.
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$sway_user" 2>/dev/null ||
        id -u "$sway_user" >/dev/null 2>&1 ||
        fail "could not make the user $sway_user that sway runs as"
}

# sway_check_access PATH...: fails with a clear message when the session's
# user cannot reach a path (the program in the build tree, say): every folder
# above it must let others in.
sway_check_access() {
    local path
    for path in "$@"; do
        $sway_as_root || return 0
        setpriv --reuid="$sway_user" --regid="$sway_user" --init-groups test -r "$path" ||
            fail "the user $sway_user, whom sway runs as, cannot read $path: every folder above it must be open to others (chmod o+rx)"
    done
}

# sway_give PATH...: hands files and folders of the script to the session's
# user (a run folder the program writes its config.ini to, say).
sway_give() {
    $sway_as_root || return 0
    chown -R "$sway_user:" "$@"
}

# The environment of the session's clients.
sway_environment() {
    env_vars=("$sway_marker_name=$sway_marker" "HOME=$sway_home" "${sway_tmp_vars[@]}"
        "XDG_RUNTIME_DIR=$sway_runtime" "XDG_CONFIG_HOME=$sway_home/.config"
        "XDG_CACHE_HOME=$sway_home/.cache" "XDG_DATA_HOME=$sway_home/.local/share"
        "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" "SWAYSOCK=$SWAYSOCK" "XDG_SESSION_TYPE=wayland")
    if [ -n "${DISPLAY:-}" ]; then
        env_vars+=("DISPLAY=$DISPLAY")
    fi
}
sway_marker_name=HUEVIX_E2E_SWAY

# sway_command: sets the array $sway_argv to the words that run a command
# as the session's user, in the session's namespace and environment, in the
# current folder; the script's other variables (QT_QPA_PLATFORM, TMPDIR, ...)
# are passed on.
sway_command() {
    [ -n "$sway_pid" ] || fail "no sway session runs"
    local env_vars
    sway_environment
    sway_argv=()
    if $sway_as_root; then
        # Entering a mount namespace moves a process to the namespace's root,
        # which is not the test's own where the test runs chrooted (in a
        # fresh system made for the tests): the root is sway's, and the
        # current folder is found from there.
        sway_argv=(nsenter --target="$sway_pid" --mount --root --
            setpriv --reuid="$sway_user" --regid="$sway_user" --init-groups --)
    fi
    sway_argv+=(env --chdir="$PWD" "${env_vars[@]}")
}

# sway_run COMMAND...: runs COMMAND as a client of the session.
sway_run() {
    local sway_argv
    sway_command
    "${sway_argv[@]}" "$@"
}

# sway_start COMMAND...: starts COMMAND as sway_run does, in the background,
# and sets $sway_started to its process id (COMMAND's own: nsenter, setpriv
# and env each replace themselves, so stop_process ends it). Redirect its
# output as that of any command.
sway_start() {
    local sway_argv
    sway_command
    exec_in_background "${sway_argv[@]}" "$@"
    sway_started=$!
}
exec_in_background() { (exec "$@") & }

# route_to_sway COMMAND...: from now on each COMMAND (by its plain name, as
# lib.sh's helpers call xdotool and xclip) runs in the session, through
# sway_run. lib.sh calls some under timeout: route timeout too.
route_to_sway() {
    local command
    for command in "$@"; do
        eval "$command() { sway_run $command \"\$@\"; }"
    done
}

# sway_launch_program [NAME=VALUE...]: starts the program in the run folder
# prepare_run_folder made, as launch_program does, but as a client of the
# session, with those variables set in its environment.
sway_launch_program() {
    : >"$app_log"
    sway_give "$run_dir" "$app_log"
    local here=$PWD
    cd "$run_dir" || fail "no run folder $run_dir"
    sway_start env "$@" ./huevix >"$app_log" 2>&1
    cd "$here" || fail "cannot return to $here"
    app_pid=$sway_started
    log "run $runs: started the program in the sway session (pid $app_pid)"
}

# start_sway [--xwayland] [--keyboard] [CONFIG_LINE...]
start_sway() {
    local xwayland=disable keyboard=false
    while [ $# -gt 0 ]; do
        case $1 in
        --xwayland) xwayland=enable ;;
        --keyboard) keyboard=true ;;
        *) break ;;
        esac
        shift
    done
    [ -z "$sway_pid" ] || fail "start_sway: a sway session runs already"
    sway_account
    sways=$((sways + 1))
    local dir="$work/sway$sways"
    sway_home="$dir/home"
    sway_runtime="$dir/runtime"
    sway_tmp_vars=("TMPDIR=$dir/tmp" "HUEVIX_E2E_TMPDIR=${TMPDIR:-}")
    sway_marker="$dir"
    sway_log="$dir/sway.log"
    mkdir -p "$sway_home/.config" "$sway_home/.cache" "$sway_home/.local/share"
    mkdir -m 700 "$sway_runtime" "$dir/tmp"
    # The session's user walks through the script's folder to its own.
    chmod o+x "$work"
    {
        echo "xwayland $xwayland"
        # What the script needs of the session, once sway takes clients.
        printf '%s\n' "exec printf '%s\\n' \"\$WAYLAND_DISPLAY\" \"\$SWAYSOCK\" \"\${DISPLAY:-}\" >'$dir/session.new' && mv '$dir/session.new' '$dir/session'"
        local line
        for line in "$@"; do
            echo "$line"
        done
    } >"$dir/config"
    sway_give "$dir"
    sway_check_access "$dir/config"

    local session_env=("$sway_marker_name=$sway_marker" "HOME=$sway_home" "${sway_tmp_vars[@]}"
        "XDG_RUNTIME_DIR=$sway_runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1
        WLR_RENDERER=pixman)
    if $sway_as_root; then
        [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix 2>/dev/null || true
        # unshare and setpriv replace themselves: $! is sway's own id.
        unshare --mount --propagation private -- sh -c '
            mount -t tmpfs -o mode=1777,size=1m tmpfs /tmp/.X11-unix || exit 1
            user=$1
            shift
            exec setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"' \
            sh "$sway_user" env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK "${session_env[@]}" \
            sway --debug --config "$dir/config" >"$sway_log" 2>&1 &
    else
        env -u DISPLAY -u WAYLAND_DISPLAY -u SWAYSOCK "${session_env[@]}" \
            sway --debug --config "$dir/config" >"$sway_log" 2>&1 &
    fi
    sway_pid=$!
    server_pids+=("$sway_pid")
    session_known() { [ -s "$dir/session" ] || ! kill -0 "$sway_pid" 2>/dev/null; }
    if ! poll "$window_timeout" session_known || ! [ -s "$dir/session" ]; then
        tail -n 30 "$sway_log" >&2
        fail "sway did not start within ${window_timeout}s"
    fi
    {
        read -r WAYLAND_DISPLAY
        read -r SWAYSOCK
        read -r DISPLAY || true
    } <"$dir/session"
    export WAYLAND_DISPLAY SWAYSOCK XDG_RUNTIME_DIR=$sway_runtime
    if [ -n "$DISPLAY" ]; then
        export DISPLAY
    else
        unset DISPLAY
    fi
    # XWayland takes no cookie: it admits the session's user.
    unset XAUTHORITY
    log "sway (pid $sway_pid) on $WAYLAND_DISPLAY${DISPLAY:+, XWayland on $DISPLAY}, as $sway_user"
    if $keyboard; then
        start_sway_keyboard
    fi
}

# start_sway_keyboard: holds a virtual keyboard in the session's seat, for
# sway_key.
start_sway_keyboard() {
    [ -z "${sway_keyboard_pid:-}" ] || return 0
    local added
    added=$(grep -c 'adding virtual keyboard' "$sway_log" || true)
    # It waits a day before its one key: the session ends long before.
    sway_start wtype -s 86400000 -k F35 >/dev/null 2>&1
    sway_keyboard_pid=$sway_started
    keyboard_there() { [ "$(grep -c 'adding virtual keyboard' "$sway_log" || true)" -gt "$added" ]; }
    poll "$event_timeout" keyboard_there || fail "sway took no virtual keyboard"
}

# stop_sway_keyboard: lets the held virtual keyboard go.
stop_sway_keyboard() {
    stop_process "${sway_keyboard_pid:-}"
    sway_keyboard_pid=
}

# sway_key KEY...: presses each key (xdotool's names: Right, ctrl+t,
# ctrl+shift+v) in the Wayland window that has sway's focus; needs
# start_sway_keyboard.
sway_key() {
    [ -n "${sway_keyboard_pid:-}" ] || fail "sway_key needs start_sway_keyboard"
    local spec words modifier modifiers=()
    for spec in "$@"; do
        IFS=+ read -r -a words <<<"$spec"
        modifiers=("${words[@]:0:${#words[@]}-1}")
        local argv=()
        for modifier in "${modifiers[@]}"; do
            argv+=(-M "$modifier")
        done
        argv+=(-k "${words[-1]}")
        for modifier in "${modifiers[@]}"; do
            argv+=(-m "$modifier")
        done
        sway_run wtype "${argv[@]}" || fail "wtype could not press $spec"
    done
}

# sway_focused [FIELD]: prints the title (or that field of sway's tree) of the
# window that has sway's focus.
sway_focused() {
    sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("focused") and node.get("type") in ("con", "floating_con"):
        print(node.get(sys.argv[1]) or "")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "${1:-name}"
}

# expect_sway_app_id: the focused window, a Wayland client's, has the
# installed desktop entry's ID as its app id, by which desktops match it to
# the entry and its icon.
expect_sway_app_id() {
    local entry expected seen
    entry=$(echo "$source_dir"/resources/install/*.desktop)
    expected=$(basename "$entry" .desktop)
    seen=$(sway_focused app_id) || fail "sway did not say which window has the focus"
    [ "$seen" = "$expected" ] || fail "the window's app id is \"$seen\", expected \"$expected\""
    log "the window's app id is $expected"
}

# wait_for_sway_focus TITLE: waits until the window with exactly that title,
# on XWayland or Wayland, has sway's focus, so that keys reach it. Gives up at
# once when the program has ended.
wait_for_sway_focus() {
    local title=$1 focused=
    focused_or_ended() {
        app_running || return 0
        focused=$(sway_focused 2>/dev/null) && [ "$focused" = "$title" ]
    }
    poll "$window_timeout" focused_or_ended ||
        fail "no window \"$title\" had the focus within ${window_timeout}s (focused: \"$focused\")"
    app_running || fail "the program ended before \"$title\" had the focus"
}

# add_sway_output: adds a headless output and sets $sway_output to its name.
add_sway_output() {
    local before after
    before=$(sway_outputs)
    sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -q create_output || fail "sway made no new output"
    new_output() {
        after=$(sway_outputs)
        sway_output=$(comm -13 <(sort <<<"$before") <(sort <<<"$after") | head -n 1)
        [ -n "$sway_output" ]
    }
    poll "$event_timeout" new_output || fail "the new output did not appear"
    log "sway output $sway_output added"
}
sway_outputs() {
    sway_run timeout -k "$stop_timeout" "$event_timeout" swaymsg -t get_outputs -r | grep -o '"name": *"[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/'
}

# sway_processes: prints the ids of the session's processes still running.
sway_processes() {
    [ -z "$sway_marker" ] || marked_processes "$sway_marker_name=$sway_marker"
}

# stop_sway: ends sway, then every process of the session still running
# (XWayland ends with sway; clients of the session may not).
stop_sway() {
    [ -n "$sway_pid" ] || return 0
    stop_session "$sway_pid" "$sway_marker_name=$sway_marker" 10
    sway_pid=
    sway_keyboard_pid=
    unset WAYLAND_DISPLAY SWAYSOCK DISPLAY
}

trap 'stop_sway; cleanup' EXIT
