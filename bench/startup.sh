#!/usr/bin/env bash
# Measures how long the program takes from being started to its window being
# shown (mapped by the X server), against a floor built here with the same
# compiler, build type and Qt: a minimal Qt Widgets window of the same size with
# a slider and a status-bar text.
#
#   startup.sh HUEVIX MAPTIME CXX BUILD_TYPE QT6_DIR [RUNS [OTHER]]
#
# MAPTIME starts a program and reports when its first window is mapped. The
# programs run RUNS times each (30 unless given), in rounds, one start of each
# per round and the order turned every round, so that a change in the machine's
# load hits them alike; one unmeasured run each warms the caches first. OTHER,
# another build of the program, is measured in the same rounds: a change beside
# the build before it. The result is the ratio of the medians, program over
# floor.
set -euo pipefail

if [ $# -lt 5 ] || [ $# -gt 7 ]; then
    echo "usage: $0 HUEVIX MAPTIME CXX BUILD_TYPE QT6_DIR [RUNS [OTHER]]" >&2
    exit 2
fi
huevix=$(realpath "$1")
maptime=$(realpath "$2")
cxx=$3
build_type=$4
qt6_dir=$5
repeats=${6:-30}
other=${7:+$(realpath "$7")}

# The program runs as in the end-to-end tests, under the same private X server.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
needs xvfb xauth

# The floor: the least a window with text costs. A window of the same size with
# one slider and a status-bar text, so that it pays for the style, the font
# database and a first text layout as any window showing text does.
mkdir -p "$work/minimal"
cat >"$work/minimal/minimal.cpp" <<'EOF'
#include <QApplication>
#include <QMainWindow>
#include <QSlider>
#include <QStatusBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setCentralWidget(new QSlider(Qt::Horizontal));
    window.statusBar()->showMessage(QStringLiteral("Huevix 98 v1.3 by Dorvis"));
    window.setFixedSize(199, 280);
    window.show();
    return app.exec();
}
EOF
cat >"$work/minimal/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(Minimal LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(minimal minimal.cpp)
target_link_libraries(minimal PRIVATE Qt6::Widgets)
EOF
log "building the minimal Qt window"
cmake -S "$work/minimal" -B "$work/minimal/build" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE="$build_type" -DQt6_DIR="$qt6_dir" >"$work/minimal.log" 2>&1 &&
    cmake --build "$work/minimal/build" >>"$work/minimal.log" 2>&1 ||
    { cat "$work/minimal.log" >&2; fail "could not build the minimal window"; }
minimal="$work/minimal/build/minimal"

private_environment
start_xserver
# The program reads config.ini from its current folder.
prepare_run_folder
cd "$run_dir"

measure() { "$maptime" "$1" || fail "could not measure $1"; }

names=(minimal huevix)
programs_measured=("$minimal" "$huevix")
if [ -n "$other" ]; then
    names+=(other)
    programs_measured+=("$other")
fi
count=${#names[@]}
for i in "${!names[@]}"; do
    measure "${programs_measured[$i]}" >/dev/null
    : >"$work/${names[$i]}.ms"
done
for round in $(seq 0 $((repeats - 1))); do
    for step in $(seq 0 $((count - 1))); do
        i=$(((round + step) % count))
        measure "${programs_measured[$i]}" >>"$work/${names[$i]}.ms"
    done
done

# median, quartiles and range of one file of milliseconds
quartiles='
    function q(p,   i) { i = 1 + (NR - 1) * p; return v[int(i)] + (i - int(i)) * (v[int(i) + 1] - v[int(i)]) }'
median() { sort -n "$1" | awk '{ v[NR] = $1 }'"$quartiles"' END { print q(0.5) }'; }
summary() {
    sort -n "$1" | awk '{ v[NR] = $1 }'"$quartiles"'
        END { printf "median %6.1f ms   quartiles %6.1f .. %6.1f   range %6.1f .. %6.1f\n",
                     q(0.5), q(0.25), q(0.75), v[1], v[NR] }'
}
# The ratio of the medians, and the quartiles of the ratios round by round.
ratio() {
    local floor
    floor=$(median "$work/minimal.ms")
    paste "$1" "$work/minimal.ms" | awk '{ print $1 / $2 }' | sort -n | awk -v m="$(median "$1")" \
        -v f="$floor" '{ v[NR] = $1 }'"$quartiles"'
        END { printf "%.3f x the floor   (round by round: quartiles %.3f .. %.3f)\n",
                     m / f, q(0.25), q(0.75) }'
}
log "time from start to window mapped, $repeats runs each"
echo "  floor (slider, status text)  $(summary "$work/minimal.ms")"
echo "  huevix                       $(summary "$work/huevix.ms")"
[ -z "$other" ] || echo "  other huevix                 $(summary "$work/other.ms")"
echo "  huevix                       $(ratio "$work/huevix.ms")"
[ -z "$other" ] || echo "  other huevix                 $(ratio "$work/other.ms")"
