# shellcheck shell=bash
# The fresh system that dist-check and deb-check prove the program on: a
# minimal Debian 12 made with debootstrap from the package source this
# machine's apt uses. Sourced by those scripts, after they set $check_name
# (their name, for messages) and $work (the folder that keeps the base).
#
# The base is debootstrapped once and kept in $work/base, with the packages
# apt downloads in $work/apt-archives; fresh_root then lays a fresh copy of it
# in $work/root-$check_name for each run, with /proc and /dev mounted, and the
# script's end unmounts and removes it. Two checks at the same time share the
# base and each has a root of its own. Needs root.

log() { echo "$check_name: $*"; }
fail() {
    echo "$check_name: FAILED: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"
fresh_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The package source this machine's apt uses for Debian 12, read from its own
# configuration (one-line and deb822 files alike).
bookworm_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                if ($(i + 1) == "bookworm") { print $i; exit }
            }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
            {
                types = uris = suites = ""
                for (n = 1; n <= NF; n++) {
                    if ($n ~ /^Types:/) types = $n
                    if ($n ~ /^URIs:/) uris = $n
                    if ($n ~ /^Suites:/) suites = $n
                }
                if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ /[ \t]bookworm([ \t]|$)/) {
                    split(uris, u, /[ \t]+/); print u[2]; exit
                }
            }' "$f"
    done
}

base="$work/base"
apt_cache="$work/apt-archives"
root="$work/root-$check_name"
mounted=()

# fresh_base: debootstraps the base unless it is there; a second check
# waits for the one making it.
fresh_base() {
    "$fresh_source_dir/scripts/install-deps" debootstrap
    mkdir -p "$work" "$apt_cache"
    exec {lock}>"$work/base.lock"
    flock "$lock"
    if [ ! -f "$base/.complete" ]; then
        local mirror
        mirror=$(bookworm_mirror | head -n 1)
        [ -n "$mirror" ] || fail "no Debian 12 package source in this machine's apt configuration"
        log "debootstrap --variant=minbase bookworm (once; kept in $base)"
        rm -rf "$base"
        debootstrap --variant=minbase bookworm "$base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
            { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap did not finish"; }
        touch "$base/.complete"
    fi
    flock -u "$lock"
}

# Unmounts whatever is mounted inside the root, deepest first, then removes it.
# A run that was killed may have left the host's /dev mounted there: removing
# the folder through it would remove the host's device files.
release_root() {
    local point
    awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r point; do umount -l "$point"; done
    if awk -v root="$root/" 'index($2, root) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
        fail "could not unmount everything inside $root"
    fi
    rm -rf --one-file-system "$root"
}
# inside_processes: the ids of the processes still running inside the root.
inside_processes() {
    # find complains of the processes that end while it reads /proc.
    find /proc -mindepth 2 -maxdepth 2 -name root -lname "$root" 2>/dev/null | cut -d/ -f3 || true
}
# end_inside: ends whatever a step left running inside the root (an X server
# whose step failed as it started, say), killing what does not end on
# SIGTERM within 5 seconds, so that nothing outlives the check.
end_inside() {
    local pids deadline=$((SECONDS + 5))
    pids=$(inside_processes)
    [ -n "$pids" ] || return 0
    log "ending what still runs inside: $(tr '\n' ' ' <<<"$pids")"
    kill $pids 2>/dev/null || true
    while [ -n "$(inside_processes)" ] && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
    done
    pids=$(inside_processes)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}
fresh_cleanup() {
    local i
    end_inside
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    release_root
}
bind() {
    mkdir -p "$2"
    mount --bind "$1" "$2"
    mounted+=("$2")
}

# fresh_root: a fresh copy of the base in $root, its package lists updated.
fresh_root() {
    fresh_base
    trap fresh_cleanup EXIT
    trap 'exit 130' INT TERM
    release_root
    cp -a "$base" "$root"
    mount -t proc proc "$root/proc"
    mounted+=("$root/proc")
    bind /dev "$root/dev"
    bind "$apt_cache" "$root/var/cache/apt/archives"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    in_root apt-get update -qq >"$work/apt-$check_name.log" 2>&1 ||
        { cat "$work/apt-$check_name.log" >&2; fail "apt-get update"; }
}

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }

# root_install APT_ARGUMENT...: apt-get install inside, without questions.
root_install() {
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" \
        >>"$work/apt-$check_name.log" 2>&1 ||
        { tail -n 30 "$work/apt-$check_name.log" >&2; fail "apt-get install $*"; }
}

# no_build_tools [--headers]: nothing for building came along; with
# --headers, no package for building against a library (-dev).
no_build_tools() {
    local build_tools pattern='-dev$|^(gcc|g\+\+|clang|cpp|make|cmake)(-[0-9.]+)?$'
    [ "${1:-}" != --headers ] || pattern='-dev$'
    build_tools=$(in_root dpkg-query -W -f='${Package}\n' | grep -E -- "$pattern" || true)
    [ -z "$build_tools" ] || fail "build packages were installed: $(tr '\n' ' ' <<<"$build_tools")"
    log "installed $(in_root dpkg-query -W -f='.\n' | wc -l) packages, none for building${1:+ against a library}"
}

# ordinary_user: the user "tester" inside, with a home folder.
ordinary_user() {
    in_root useradd --create-home --shell /bin/bash tester 2>/dev/null || true
}

# as_tester ARGUMENT...: runs bash -s ARGUMENT... inside as the ordinary user,
# in the home folder, the script on standard input.
as_tester() {
    in_root runuser -u tester -- env HOME=/home/tester LC_ALL=C.UTF-8 bash -c 'cd "$HOME" && exec bash -s "$@"' bash "$@"
}

# The helpers the checks run inside as the ordinary user (poll,
# start_x_server, stop_x_server), ready for them to source from $inside_helpers.
inside_helpers=/tmp/check-helpers.sh
install_inside_helpers() {
    cat >"$root$inside_helpers" <<'INSIDE'
# poll SECONDS COMMAND...: runs COMMAND until it succeeds; fails when SECONDS
# have passed first.
poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# start_x_server: an Xvfb of its own; exports DISPLAY and XAUTHORITY and
# sets $xvfb.
start_x_server() {
    export XAUTHORITY="$HOME/.Xauthority" XDG_RUNTIME_DIR="$HOME/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    local cookie
    cookie=$(mcookie)
    : >"$XAUTHORITY"
    xauth -q add :0 MIT-MAGIC-COOKIE-1 "$cookie"
    Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -screen 0 1024x768x24 3>"$HOME/display" \
        >"$HOME/xvfb.log" 2>&1 &
    xvfb=$!
    display_written() { grep -q '^[0-9][0-9]*$' "$HOME/display"; }
    poll 60 display_written || { cat "$HOME/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(cat "$HOME/display")"
    xauth -q add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
}

# stop_x_server: ends the Xvfb, and waits until whatever served its clipboard
# (the program's keeper, xclip) has ended with it: nothing of the user's may
# outlive the step.
stop_x_server() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    others() {
        local dir
        for dir in /proc/[0-9]*; do
            [ -O "$dir" ] && [ "${dir#/proc/}" != $$ ] && [ "${dir#/proc/}" != "$BASHPID" ] &&
                echo "${dir#/proc/} $(tr '\0' ' ' <"$dir/cmdline" 2>/dev/null)"
        done
        return 0
    }
    no_others() { [ -z "$(others)" ]; }
    poll 10 no_others || { echo "still running after the X server ended: $(others)" >&2; exit 1; }
}
INSIDE
}
