# Shared helpers of the end-to-end scripts, sourced by each first. They start
# the real program under servers of their own and drive it from outside.
#
# A script then names the programs it takes as arguments (programs) and the
# Debian packages it uses (needs). $source_dir is the source tree,
# $shipped_config the default config.ini, and the script's own name starts its
# log lines.
#
# Every wait polls a condition with a deadline; nothing relies on a fixed sleep
# being long enough. Each run of the program gets a fresh run folder, as the
# program reads and writes config.ini in its current folder.

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
shipped_config="$source_dir/resources/config.ini"
e2e_name=$(basename "$0" .sh)

# Deadlines, in seconds, each fitting what it waits for, so that a failing test
# reports within seconds: a server or a Qt program starting on a loaded
# two-core machine, a window or the clipboard answering a key, a program ending
# that ends within milliseconds when all is well.
window_timeout=20
event_timeout=10
exit_timeout=10
# A process asked to end with SIGTERM, before it is killed.
stop_timeout=5

# process_start PID: when process PID started, in clock ticks since boot,
# which tells it from a later process given the same id.
process_start() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # The name, in parentheses, may hold blanks; the start is the 22nd field.
    stat=${stat##*) }
    set -- $stat
    echo "${20}"
}

# make_work_folder TEMPLATE: prints the path of a fresh folder made from the
# mktemp TEMPLATE (ending in .XXXXXX), in which the script's process, by id
# and start, is written down. A run killed before its cleanup leaves its folder
# behind: the folders of that name that are ours and whose writer has ended
# are removed first. A folder whose writer still runs (a test running at the
# same time) and one without the record stay as they are.
work_owner_file=.huevix-e2e-owner
make_work_folder() {
    local template=$1 folder pid start
    for folder in "${template%.XXXXXX}".*; do
        [ -d "$folder" ] && [ ! -L "$folder" ] && [ -O "$folder" ] || continue
        read -r pid start 2>/dev/null <"$folder/$work_owner_file" || continue
        [ "$(process_start "$pid")" != "$start" ] || continue
        # A file system a killed desktop session left mounted in there stays.
        rm -rf --one-file-system "$folder" 2>/dev/null || true
    done
    folder=$(mktemp -d "$template") || return 1
    echo "$$ $(process_start $$)" >"$folder/$work_owner_file"
    echo "$folder"
}

work=$(make_work_folder "${TMPDIR:-/tmp}/huevix-e2e.XXXXXX")
xvfb_pid=
# Every server a script starts (X servers, compositors, window managers), so
# that the cleanup ends them all.
server_pids=()
app_pid=
reader_pid=
app_log=
window=
runs=0

log() { echo "$e2e_name: $*"; }

show_app_log() {
    if [ -n "$app_log" ] && [ -s "$app_log" ]; then
        echo "$e2e_name: program output:" >&2
        sed 's/^/    /' "$app_log" >&2
    fi
}

fail() {
    echo "$e2e_name: FAILED: $*" >&2
    show_app_log
    exit 1
}

# stop_process PID: ends the process and waits for it to be gone. One that
# does not end on SIGTERM (a program whose signal handling is broken, say) is
# killed after $stop_timeout seconds, so the test reports instead of hanging.
stop_process() {
    local pid=$1
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        if ! poll "$stop_timeout" process_gone "$pid"; then
            echo "$e2e_name: process $pid did not end on SIGTERM within ${stop_timeout}s; killed" >&2
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    fi
}

# process_gone PID: the process has ended; one not yet reaped counts as ended.
process_gone() {
    # One read of the state: a process that ends between two looks at its
    # status file is gone, not running.
    local state
    state=$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null) || true
    [ -z "$state" ] || [ "$state" = Z ]
}

cleanup() {
    local pid
    # The program and the reader of its output first, then the servers, the
    # last started first.
    for pid in "$app_pid" "$reader_pid" $(printf '%s\n' "${server_pids[@]}" | tac); do
        stop_process "$pid"
    done
    unmount_inside "$work"
    rm -rf "$work"
}

# unmount_inside FOLDER: lets go of whatever is still mounted inside FOLDER:
# a desktop portal started on the session bus starts the document portal,
# which mounts its store in the runtime folder ($XDG_RUNTIME_DIR/doc) and may
# not have let go of it yet as the session ends.
unmount_inside() {
    local point
    awk -v folder="$1/" 'index($2, folder) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r point; do
            fusermount3 -u -z "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
        done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A command that fails outside any check of the script's own ends the script
# (set -e); this names it, so that no run ends without a FAILED line. A
# command substitution's failure is told by the command that holds it.
failed_command() {
    [ "$BASH_SUBSHELL" -eq 0 ] || return 0
    echo "$e2e_name: FAILED: ${3%%$'\n'*} (${2##*/}) ended with status $1" >&2
    show_app_log
}
set -o errtrace
trap 'failed_command $? "${BASH_SOURCE[0]}:$LINENO" "$BASH_COMMAND"' ERR

# poll SECONDS COMMAND...: runs COMMAND until it succeeds; fails when SECONDS
# have passed first.
poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# programs NAME... -- ARGUMENT...: checks the script's arguments against its
# usage, the names of the programs it takes, and sets the variable of each
# name in lower case to the full path of its argument: HUEVIX sets $huevix.
# With another count of arguments it prints the usage and ends.
programs() {
    local names=() name
    while [ "$1" != -- ]; do
        names+=("$1")
        shift
    done
    shift
    if [ $# -ne ${#names[@]} ]; then
        echo "usage: $0 ${names[*]}" >&2
        exit 2
    fi
    for name in "${names[@]}"; do
        printf -v "${name,,}" '%s' "$(realpath "$1")"
        shift
    done
}

# needs PACKAGE...: installs the Debian packages the script uses that are
# missing.
needs() { "$source_dir/scripts/install-deps" "$@"; }

app_running() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }

# start_xserver [WIDTHxHEIGHTxDEPTH]: an Xvfb of the test's own, 1024x768x24 unless
# told; exports DISPLAY and XAUTHORITY.
start_xserver() {
    local size=${1:-1024x768x24} screens=()
    # A second size makes a second X screen, ":N.1".
    [ -z "${2:-}" ] || screens=(-screen 1 "$2")
    export XAUTHORITY="$work/xauthority"
    local cookie
    cookie=$(mcookie)
    : >"$XAUTHORITY"
    # The server accepts every cookie in its file whatever display it is filed
    # under; the entry for the real display number is added once it is known.
    xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    # -displayfd lets the server take the first free display number itself, so
    # parallel runs cannot collide; it writes the number once it accepts clients.
    # The file is emptied here, not by the redirection: that happens in the
    # started process, after which the wait may already have read the number
    # of an earlier server of the script.
    : >"$work/display"
    Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset \
        -screen 0 "$size" "${screens[@]}" -dpi 96 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    server_pids+=("$xvfb_pid")
    display_written() { grep -q '^[0-9][0-9]*$' "$work/display"; }
    if ! poll "$window_timeout" display_written; then
        cat "$work/xvfb.log" >&2
        fail "the X server did not start within ${window_timeout}s"
    fi
    export DISPLAY=":$(cat "$work/display")"
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
    log "X server on $DISPLAY"
}

# A home of our own keeps the user's settings, caches and buses out.
private_environment() {
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER QT_SCALE_FACTOR
}

# prepare_run_folder [LINE...]: makes a fresh run folder ($run_dir) whose
# config.ini holds the given lines, or is the shipped one. With the single
# argument --no-config the folder has none; with --from FILE it is a copy of
# FILE. Sets $app_log for the program's output.
prepare_run_folder() {
    runs=$((runs + 1))
    run_dir="$work/run$runs"
    mkdir -p "$run_dir"
    if [ $# -eq 0 ]; then
        cp "$shipped_config" "$run_dir/config.ini"
    elif [ "$1" = --from ]; then
        cp "$2" "$run_dir/config.ini"
    elif [ "$*" != --no-config ]; then
        printf '%s\n' "$@" >"$run_dir/config.ini"
    fi
    app_log="$work/program$runs.log"
    # As in the real run folder, the program file sits beside its config.ini:
    # the shortcuts the options window writes start the one found there.
    ln -s "$huevix" "$run_dir/huevix"
}

# start_program [LINE...]: starts the program in a fresh run folder, as
# prepare_run_folder makes it.
start_program() {
    prepare_run_folder "$@"
    launch_program
}

# launch_program: starts the program in the run folder prepare_run_folder made.
launch_program() {
    (cd "$run_dir" && exec ./huevix) >"$app_log" 2>&1 &
    app_pid=$!
    log "run $runs: started the program (pid $app_pid)"
}

# launch_program_read [ARGUMENT...]: starts the program with ARGUMENTs in the
# run folder prepare_run_folder made, its standard output read through a pipe
# as a script's $(huevix ...) reads it. $app_pid is the program's own id;
# $reader_pid is the reader's, which writes what it read to $work/output and
# ends at the pipe's end of file, once every process holding the pipe's
# writing end has let go of it.
launch_program_read() {
    rm -f "$work/output" "$work/stdout"
    mkfifo "$work/stdout"
    (exec cat "$work/stdout" >"$work/output") &
    reader_pid=$!
    (cd "$run_dir" && exec ./huevix "$@" >"$work/stdout" 2>"$app_log") &
    app_pid=$!
    log "run $runs: started the program (pid $app_pid), its output read through a pipe"
}

# expect_reader_end WHAT: waits for the reader of launch_program_read to have
# its end of file after WHAT.
expect_reader_end() {
    poll "$exit_timeout" process_gone "$reader_pid" ||
        fail "the reader of the program's output got no end of file ${exit_timeout}s after $1"
    wait "$reader_pid" 2>/dev/null || true
    reader_pid=
}

# wait_for_window TITLE: sets $window to the program's shown top-level window
# with exactly that title. Gives up at once when the program has ended.
wait_for_window() {
    local title=$1 ids=
    # The program's own, told by its process id: another program's window
    # may carry the title too (an earlier run's, or, from GNOME 44 on, the
    # frame window of mutter-x11-frames, the client that draws Mutter's title
    # bars), and the X server gives each program the window ids the one
    # before it had.
    shown_or_ended() {
        app_running || return 0
        ids=$(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$title\$" 2>/dev/null)
    }
    poll "$window_timeout" shown_or_ended ||
        fail "no window \"$title\" was shown within ${window_timeout}s"
    if [ -z "$ids" ]; then
        local status=0
        wait "$app_pid" || status=$?
        app_pid=
        fail "the program ended with status $status before showing \"$title\""
    fi
    window=$(head -n 1 <<<"$ids")
}

# close_box ID: asks the program's window ID to close as a window
# manager's close box does (the script's CLOSEWINDOW helper), and fails
# unless that was the program's window and it closed.
close_box() {
    "$closewindow" "$1" "$app_pid" || fail "window $1 of the program (pid $app_pid) did not close when asked"
}

# focus_window: gives $window the keyboard focus. Without a window manager
# nothing else would, and key events go to the focused window.
focus_window() {
    has_focus() {
        timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null &&
            [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
    }
    poll "$event_timeout" has_focus || fail "window $window did not take the keyboard focus"
}

# geometry_of ID: the place and size of window ID on the screen, in the
# screen's own pixels: "X Y WIDTH HEIGHT".
geometry_of() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# screen_pixel X Y: the HTML code of what the screen shows at X, Y
# (ImageMagick's import).
screen_pixel() {
    import -silent -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1
}

# key KEY...: presses each key (xdotool names, e.g. Tab, shift+Tab, ctrl+t).
key() {
    app_running || fail "the program ended before the keys $*"
    local keys=() name code
    for name in "$@"; do
        # xdotool (3.20160805) holds down the modifiers of the first entry in
        # a key type's map that gives the key's plain level. Since
        # xkeyboard-config 2.46 the function keys' "CTRL+ALT" type lists Alt
        # there, so `xdotool key F1` sends Alt+F1; a bare keycode it presses
        # bare.
        if [[ $name =~ ^F[0-9]+$ ]]; then
            code=$(xmodmap -pke | awk -v name="$name" '!code && $3 == "=" && $4 == name { code = $2; print code }')
            [ -n "$code" ] || fail "the X server's keymap has no key $name"
            name=$code
        fi
        keys+=("$name")
    done
    xdotool key --delay 20 "${keys[@]}"
}

# type_text TEXT: types TEXT as single key presses.
type_text() {
    app_running || fail "the program ended before typing \"$1\""
    xdotool type --delay 20 "$1"
}

# clipboard: prints the X clipboard's text; fails while nobody offers text.
clipboard() { timeout 5 xclip -selection clipboard -o 2>/dev/null; }

# expect_clipboard EXPECTED: waits until the clipboard holds EXPECTED.
expect_clipboard() {
    local expected=$1 seen=
    clipboard_is() { seen=$(clipboard) && [ "$seen" = "$expected" ]; }
    poll "$event_timeout" clipboard_is ||
        fail "the clipboard holds \"$seen\", expected \"$expected\""
}

# wayland_clipboard: prints the Wayland clipboard's text, as a Wayland
# program reads it (wl-paste, from wl-clipboard); fails while it holds none.
wayland_clipboard() { timeout 5 wl-paste --no-newline 2>/dev/null; }

# expect_wayland_clipboard EXPECTED: waits until Wayland programs read
# EXPECTED from the clipboard.
expect_wayland_clipboard() {
    local expected=$1 seen=
    holds() { seen=$(wayland_clipboard) && [ "$seen" = "$expected" ]; }
    poll "$event_timeout" holds ||
        fail "the Wayland clipboard holds \"$seen\", not \"$expected\""
}

# copy_elsewhere TEXT: another program (xclip) copies TEXT, as a user copying
# in some other window would. xclip serves it until the next copy.
copy_elsewhere() {
    local text=$1 seen=
    printf '%s' "$text" | xclip -selection clipboard -i >/dev/null 2>&1 ||
        fail "xclip could not copy \"$text\""
    clipboard_is() { seen=$(clipboard) && [ "$seen" = "$text" ]; }
    poll "$event_timeout" clipboard_is ||
        fail "the clipboard holds \"$seen\" after xclip copied \"$text\""
}

# copy KEY EXPECTED: presses KEY and expects EXPECTED on the clipboard. The
# clipboard must not hold EXPECTED already, or the step would prove nothing: a
# text an earlier run left there is replaced by another program's copy first.
copy() {
    local shortcut=$1 expected=$2 before
    if before=$(clipboard) && [ "$before" = "$expected" ]; then
        copy_elsewhere "not $expected"
    fi
    key "$shortcut"
    expect_clipboard "$expected"
    log "$shortcut gives \"$expected\""
}

# expect_exit WHAT [STATUS]: waits for the program to end after WHAT and checks
# its exit status (0 unless given).
expect_exit() {
    local what=$1 expected=${2:-0} status=0
    poll "$exit_timeout" app_ended ||
        fail "the program was still running ${exit_timeout}s after $what"
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq "$expected" ] ||
        fail "the program ended with status $status after $what, expected $expected"
    log "the program ended with status $status after $what"
}

# expect_config_ini LINE...: compares the run folder's config.ini with the
# given lines, ignoring line-end differences.
expect_config_ini() {
    local expected actual
    expected=$(printf '%s\n' "$@")
    actual=$(tr -d '\r' <"$run_dir/config.ini")
    [ "$actual" = "$expected" ] ||
        fail "config.ini holds $(tr '\n' ' ' <<<"$actual")instead of $(tr '\n' ' ' <<<"$expected")"
}

# expect_colour_saved R G B: the colour in the run folder's config.ini, its
# first three lines, whatever place it saved (where a compositor puts the
# window is the compositor's business).
expect_colour_saved() {
    local saved
    saved=$(head -n 3 "$run_dir/config.ini" | tr -d '\r' | tr '\n' ' ')
    [ "$saved" = "$* " ] || fail "config.ini holds the colour $saved, expected $*"
}

# keepers: prints the process ids of the clipboard keepers, the
# huevix-clipboard beside the program, that serve our display. Other tests may
# run keepers of their own on other displays at the same time.
keepers() {
    local keeper_program exe pid
    keeper_program="$(dirname "$huevix")/huevix-clipboard"
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$keeper_program" ] || continue
        pid=${exe#/proc/}
        pid=${pid%/exe}
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "DISPLAY=${DISPLAY:-}" &&
            echo "$pid"
    done
    return 0
}
no_keeper() { [ -z "$(keepers)" ]; }

# marked_processes NAME=VALUE: prints the ids of the processes still running
# whose environment holds NAME=VALUE, the mark a session's every process
# carries.
marked_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "$1" &&
            ! grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2>/dev/null && echo "$pid"
    done
    return 0
}

# stop_marked NAME=VALUE [SECONDS]: ends every process that carries the mark,
# with SIGKILL for those still there after SECONDS ($stop_timeout if not given).
stop_marked() {
    local pids
    pids=$(marked_processes "$1")
    [ -z "$pids" ] || kill $pids 2>/dev/null || true
    marked_gone() { [ -z "$(marked_processes "$1")" ]; }
    if ! poll "${2:-$stop_timeout}" marked_gone "$1"; then
        pids=$(marked_processes "$1")
        [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    fi
}

# stop_session PID NAME=VALUE [SECONDS]: ends a desktop session: its
# compositor PID as stop_process does, then every process that carries the
# session's mark as stop_marked does. An empty VALUE marks nothing.
stop_session() {
    stop_process "$1"
    [ -z "${2#*=}" ] || stop_marked "$2" "${3:-$stop_timeout}"
}

# clipboard_holders: of the process ids on its input, one a line, prints
# those that keep a copied text for the session, each as "PID NAME": the
# program's keepers and the wl-copy servers they started, not $other_copy, the
# wl-copy a test copies with itself.
clipboard_holders() {
    local pid exe
    while read -r pid; do
        [ "$pid" != "${other_copy:-}" ] || continue
        exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
        # The keeper is known by its file, not by the path to it: a process
        # in another mount namespace (sway's, say) shows its path from that
        # namespace's root, which is not ours where the tests run chrooted.
        if [ "/proc/$pid/exe" -ef "$(dirname "$huevix")/huevix-clipboard" ]; then
            echo "$pid huevix-clipboard"
        elif [ "${exe##*/}" = wl-copy ]; then
            echo "$pid wl-copy"
        fi
    done
    return 0
}

# start_bus_daemon NAME OPTION...: a dbus-daemon of our own with these
# options, its log in $work/NAME.log; sets bus_address to where it listens.
start_bus_daemon() {
    local name=$1
    shift
    # The daemon writes its address once it listens.
    dbus-daemon --nofork --nopidfile "$@" --print-address=3 3>"$work/$name-address" \
        >"$work/$name.log" 2>&1 &
    server_pids+=("$!")
    address_written() { [ -s "$work/$name-address" ]; }
    poll "$window_timeout" address_written ||
        fail "the $name did not start within ${window_timeout}s"
    bus_address=$(head -n 1 "$work/$name-address")
}

# start_session_bus: a D-Bus session bus of our own; exports
# DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    start_bus_daemon session-bus --session --address="unix:path=$XDG_RUNTIME_DIR/bus"
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
}

# start_accessibility_buses: a session bus of our own and the accessibility
# bus, as a desktop session starts them; programs and AT-SPI clients find the
# accessibility bus through the session bus. The launcher's own bus daemon,
# and the registry that bus starts, end with the launcher and the session bus.
start_accessibility_buses() {
    start_session_bus
    local launcher=/usr/libexec/at-spi-bus-launcher
    [ -x "$launcher" ] || fail "at-spi2-core's $launcher is not installed"
    "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
    server_pids+=("$!")
    a11y_bus_ready() {
        dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress 2>/dev/null | grep -q unix:
    }
    poll "$window_timeout" a11y_bus_ready ||
        fail "the accessibility bus did not start within ${window_timeout}s"
    log "accessibility bus up"
}
