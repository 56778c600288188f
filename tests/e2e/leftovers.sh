#!/usr/bin/env bash
# Runs after every end-to-end test: no server or helper one of them started
# (Xvfb, weston, XWayland, openbox, D-Bus, the accessibility bus, a clipboard
# keeper) may outlive it.
#
#   leftovers.sh DIR
#
# The end-to-end tests run with TMPDIR=DIR, a folder of this build's own, and
# every process they start inherits it (a sway session's, which have a TMPDIR
# of their own, as HUEVIX_E2E_TMPDIR); a process that still carries it is a
# leftover. Other builds' tests, running at the same time, carry their own.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
markers=(-e "TMPDIR=$1" -e "HUEVIX_E2E_TMPDIR=$1")

leftovers() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] || continue
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "${markers[@]}" && echo "$pid"
    done
    return 0
}

# A keeper ends as soon as its X server has gone; give such ends a moment.
deadline=$((SECONDS + 10))
while [ -n "$(leftovers)" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
done
pids=$(leftovers)
[ -z "$pids" ] && exit 0

echo "leftovers: FAILED: these processes outlived the end-to-end tests:" >&2
for pid in $pids; do
    echo "    $pid $(tr '\0' ' ' 2>/dev/null </proc/"$pid"/cmdline)" >&2
done
# Nothing is left running for the next run either, not even a process that
# ignores SIGTERM.
kill $pids 2>/dev/null || true
deadline=$((SECONDS + 5))
while [ -n "$(leftovers)" ] && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.1
done
pids=$(leftovers)
[ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
exit 1
