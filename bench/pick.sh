#!/usr/bin/env bash
# Runs bench_pick under a private Xvfb server that shows the picking tests'
# picture, as the end-to-end tests run the program.
#
#   pick.sh BENCH_PICK ROOTPICTURE [BENCHMARK OPTION...]
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 BENCH_PICK ROOTPICTURE [BENCHMARK OPTION...]" >&2
    exit 2
fi
bench=$(realpath "$1")
rootpicture=$(realpath "$2")
shift 2

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
needs xvfb xauth

private_environment
start_xserver
"$rootpicture" "$source_dir/tests/e2e/fixtures/pick.ppm" || fail "could not put the picture on the screen"
"$bench" "$@"
