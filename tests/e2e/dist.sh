#!/usr/bin/env bash
# End-to-end test of the release archive: builds it with the build's own
# `dist` target, checks what it holds, unpacks it into a folder of its own and
# runs the program there: --version without a display, then under a private X
# server a copy that outlives the program, served by the keeper unpacked
# beside it. The check on a fresh system (`make dist-check`) needs root and
# stays out of this test.
#
#   dist.sh CMAKE BUILD_DIR DIST_DIR VERSION
#
# CMAKE builds the `dist` target in BUILD_DIR, which writes the archive into
# DIST_DIR; VERSION is the project's version, which names the archive.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [ $# -ne 4 ]; then
    echo "usage: $0 CMAKE BUILD_DIR DIST_DIR VERSION" >&2
    exit 2
fi
cmake=$1 build_dir=$2 dist_dir=$3 version=$4
needs xvfb xauth xdotool xclip

"$cmake" --build "$build_dir" --target dist >"$work/dist.log" 2>&1 ||
    { cat "$work/dist.log" >&2; fail "the dist target failed"; }
archive="$dist_dir/huevix-98-$version-linux-$(uname -m).tar.gz"
shopt -s nullglob
archives=("$dist_dir"/huevix-98-*.tar.gz)
shopt -u nullglob
[ "${archives[*]}" = "$archive" ] || fail "expected $archive alone, found: ${archives[*]:-nothing}"
log "built $(basename "$archive")"

# One top folder, holding exactly the program, its keeper, the default state
# and readme, the icons and the licence.
folder="Huevix 98"
expected=("$folder/" "$folder/LICENSE" "$folder/config.ini" "$folder/huevix" "$folder/huevix-clipboard"
    "$folder/icons/" "$folder/readme.txt")
for icon in "$source_dir"/resources/icons/*.png; do
    expected+=("$folder/icons/$(basename "$icon")")
done
listed=$(tar -tzf "$archive") || fail "tar cannot list $archive"
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(sort <<<"$listed")
[ "$got" = "$want" ] ||
    fail "the archive holds: $(tr '\n' ' ' <<<"$got")expected: $(tr '\n' ' ' <<<"$want")"
log "it holds one folder \"$folder\" with the program, its keeper, config.ini, readme.txt, icons and licence"

unpacked="$work/unpacked"
mkdir -p "$unpacked"
tar -C "$unpacked" -xzf "$archive" || fail "tar cannot unpack $archive"
run_dir="$unpacked/$folder"
for file in huevix huevix-clipboard; do
    [ -f "$run_dir/$file" ] && [ -x "$run_dir/$file" ] || fail "$file is not an executable file"
done
for file in config.ini readme.txt; do
    cmp -s "$run_dir/$file" "$source_dir/resources/$file" || fail "$file differs from the shipped one"
done

# --version answers without any display.
printed=$(cd "$run_dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    timeout -k "$stop_timeout" "$exit_timeout" ./huevix --version 2>"$work/version.err") ||
    fail "./huevix --version failed: $(cat "$work/version.err")"
[ "$printed" = "Huevix 98 $version" ] || fail "./huevix --version printed \"$printed\""
log "the unpacked ./huevix --version prints \"$printed\" without a display"

# Copy, end, paste: the keeper that serves the code is the one unpacked beside
# the program.
private_environment
start_xserver
huevix="$run_dir/huevix"
runs=$((runs + 1))
app_log="$work/program$runs.log"
launch_program
wait_for_window "Huevix 98"
focus_window
copy ctrl+t "#FFFFFF"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) in the unpacked folder"
expect_clipboard "#FFFFFF"
keeper=$(keepers)
[ -n "$keeper" ] || fail "no keeper from $run_dir serves the clipboard"
[ "$(wc -l <<<"$keeper")" -eq 1 ] || fail "more than one keeper: $(tr '\n' ' ' <<<"$keeper")"
log "the unpacked program's keeper $keeper serves the code after it ended"
copy_elsewhere "copied elsewhere"
poll "$exit_timeout" no_keeper || fail "the keeper was still running after another program copied"

log "passed"
