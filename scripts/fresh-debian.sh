# shellcheck shell=bash
# The fresh system that test-on, dist-check and deb-check prove the program
# on: a minimal Debian of the release $suite (bookworm unless set) made with
# debootstrap from the archive this machine's apt uses. Sourced by those
# scripts, after they set $check_name (their name, for messages), $work (the
# folder that keeps the base) and $suite.
#
# The base is debootstrapped once and kept in $work/$suite/base, with the
# packages apt downloads in $work/$suite/apt-archives; fresh_root then lays a
# fresh copy of it in $work/root-$suite-$check_name for each run, and the
# script's end removes it. Every command inside runs in namespaces of its
# own (enter_root). Two checks at the same time share the base and each has
# a root of its own. Needs root.

log() { echo "$check_name: $*"; }
fail() {
    echo "$check_name: FAILED: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, namespaces and mounts)"
fresh_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
suite=${suite:-bookworm}

# The address of Debian's archive, as this machine's apt knows it: the
# source of Debian's own release (origin and label Debian, a suite without
# -security or -updates) that its package lists came from. Any release is
# fetched from there, as the archive holds them all side by side.
archive_uri() {
    apt-cache policy 2>/dev/null | awk '
        /^ *[0-9]+ [a-z]+:/ { uri = $2; dist = $3; next }
        /^ *release / && /[ ,]o=Debian,/ && /,l=Debian,/ && dist !~ /-/ { print uri; exit }'
}

# The base and the downloaded packages are kept per release, in the work
# folder or, when HUEVIX_FRESH_CACHE names one, in a folder of the machine
# that outlives the checkout (a fresh clone in CI then downloads nothing
# again).
store="${HUEVIX_FRESH_CACHE:-$work}/$suite"
base="$store/base"
apt_cache="$store/apt-archives"
root="$work/root-$suite-$check_name"

# debootstrap_script: the script debootstrap knows the release by; one older
# than the release (Debian 12's for the testing of two releases later) has
# none of that name, and sid's makes any of the newer ones.
debootstrap_script() {
    if [ -f "/usr/share/debootstrap/scripts/$suite" ]; then
        echo "$suite"
    else
        echo sid
    fi
}

# fresh_base: debootstraps the base unless it is there and younger than a
# week (testing changes every day, and a base much older than the archive
# makes every root upgrade half of it); a second check waits for the one
# making it.
fresh_base() {
    "$fresh_source_dir/scripts/install-deps" debootstrap iproute2
    mkdir -p "$store" "$apt_cache" "$work"
    exec {lock}>"$store/base.lock"
    flock "$lock"
    if [ ! -f "$base/.complete" ] || [ -n "$(find "$base/.complete" -mtime +6)" ]; then
        local mirror script
        mirror=$(archive_uri | head -n 1)
        [ -n "$mirror" ] || fail "this machine's apt knows no source of Debian's own packages (apt-get update first)"
        script=$(debootstrap_script)
        log "debootstrap --variant=minbase $suite from $mirror$([ "$script" = "$suite" ] || echo " by $script's script") (kept in $base)"
        rm -rf --one-file-system "$base"
        debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
            "$suite" "$base" "$mirror" "/usr/share/debootstrap/scripts/$script" \
            >"$store/debootstrap.log" 2>&1 ||
            { tail -n 30 "$store/debootstrap.log" >&2; fail "debootstrap $suite did not finish"; }
        echo "deb $mirror $suite main" >"$base/etc/apt/sources.list"
        touch "$base/.complete"
    fi
    flock -u "$lock"
}

# Removes the root. Every step ran in namespaces of its own, so nothing is
# mounted there any more; but a run of an older version of this script, or
# one that was killed, may have left the host's /dev mounted inside:
# removing the folder through it would remove the host's device files.
release_root() {
    local point
    awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r point; do umount -l "$point"; done
    if awk -v root="$root/" 'index($2, root) == 1 { found = 1 } END { exit !found }' /proc/mounts; then
        fail "could not unmount everything inside $root"
    fi
    rm -rf --one-file-system "$root"
}
# fresh_root: a fresh copy of the base in $root, its package lists updated.
fresh_root() {
    fresh_base
    trap release_root EXIT
    trap 'exit 130' INT TERM
    release_root
    cp -a "$base" "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
    : >"$work/apt-$suite-$check_name.log"
    if ! in_root apt-get update -qq >>"$work/apt-$suite-$check_name.log" 2>&1; then
        # The archive this machine reaches may serve a testing whose Release
        # file is past its Valid-Until date (a mirror or snapshot that lags),
        # which apt then refuses as a replay of an old release. The date
        # only guards against such replays, so for that release alone it
        # is not checked, and said so.
        if grep -q 'is no longer valid\|expired' "$work/apt-$suite-$check_name.log"; then
            log "the archive's Release file of $suite is past its Valid-Until date: its packages are taken without that check"
            sed -i 's/^deb /deb [check-valid-until=no] /' "$root/etc/apt/sources.list"
            in_root apt-get update -qq >>"$work/apt-$suite-$check_name.log" 2>&1 ||
                { cat "$work/apt-$suite-$check_name.log" >&2; fail "apt-get update"; }
        else
            cat "$work/apt-$suite-$check_name.log" >&2
            fail "apt-get update"
        fi
    fi
}

# The script that enter_root runs on the host, in the new namespaces: it
# makes the root a system of its own, as a booted one is (the root a mount
# point, its own /proc of its own processes, /sys, /dev with a /dev/shm and
# /dev/pts of its own, an empty /run), and turns it into the namespace's
# root with pivot_root, not chroot: a program that enters a mount namespace
# (nsenter, as the sway tests do) lands in that namespace's root, which
# after a chroot would be the host's. The host's tree is let go, and the
# command runs with nothing of the host's environment.
enter_script='
set -e
root=$1 cache=$2 offline=$3
shift 3
mount --bind "$root" "$root"
mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o mode=755,nosuid,nodev tmpfs "$root/run"
mkdir -p -m 700 "$root/run/user/0"
mount --bind "$cache" "$root/var/cache/apt/archives"
if [ "$offline" = offline ]; then
    ip link set lo up
fi
cd "$root"
pivot_root . .
umount -l .
# This shell, the first process of the namespace, stays to collect the
# processes that others left behind (a program that forked its clipboard
# keeper off, say), as init does: a command in its place would leave them
# as zombies, which still count as running. (Alone as the last command,
# bash would exec it.)
/usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@" || exit $?
'

# enter_root online|offline COMMAND...: runs COMMAND inside as root, in
# namespaces of its own: mounts, processes (whatever it leaves running ends
# with it, so nothing outlives a step) and, offline, a network of its own
# with only the loopback device, where its X servers and buses cannot meet
# the machine's others.
enter_root() {
    local net=()
    [ "$1" != offline ] || net=(--net)
    unshare --mount --pid --fork --kill-child "${net[@]}" -- \
        /bin/bash -c "$enter_script" enter "$root" "$apt_cache" "$@"
}

in_root() { enter_root online "$@"; }

# root_install APT_ARGUMENT...: apt-get install inside, without questions.
root_install() {
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" \
        >>"$work/apt-$suite-$check_name.log" 2>&1 ||
        { tail -n 30 "$work/apt-$suite-$check_name.log" >&2; fail "apt-get install $*"; }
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
# in the home folder, the script on standard input, offline.
as_tester() {
    enter_root offline runuser -u tester -- env HOME=/home/tester LC_ALL=C.UTF-8 bash -c 'cd "$HOME" && exec bash -s "$@"' bash "$@"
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
