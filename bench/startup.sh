#!/usr/bin/env bash
# Measures how long the program takes from being started to its window being
# shown (mapped by the X server), against a minimal Qt Widgets window built here
# with the same compiler, build type and Qt.
#
#   startup.sh HUEVIX MAPTIME CXX BUILD_TYPE QT6_DIR [RUNS]
#
# MAPTIME starts a program and reports when its first window is mapped. Both
# programs run RUNS times (30 unless given), alternately so that a change in the
# machine's load hits both alike, after one unmeasured run each to warm caches.
set -euo pipefail

if [ $# -lt 5 ] || [ $# -gt 6 ]; then
    echo "usage: $0 HUEVIX MAPTIME CXX BUILD_TYPE QT6_DIR [RUNS]" >&2
    exit 2
fi
huevix=$(realpath "$1")
maptime=$(realpath "$2")
cxx=$3
build_type=$4
qt6_dir=$5
repeats=${6:-30}

# The program runs as in the end-to-end tests, under the same private X server.
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
needs xvfb xauth

# The reference: a window of the same size with nothing in it.
mkdir -p "$work/minimal"
cat >"$work/minimal/minimal.cpp" <<'EOF'
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(199, 280);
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

measure "$minimal" >/dev/null
measure "$huevix" >/dev/null
: >"$work/minimal.ms"
: >"$work/huevix.ms"
for _ in $(seq "$repeats"); do
    measure "$minimal" >>"$work/minimal.ms"
    measure "$huevix" >>"$work/huevix.ms"
done

# median, quartiles and range of one file of milliseconds
summary() {
    sort -n "$1" | awk '
        { v[NR] = $1 }
        function q(p,   i) { i = 1 + (NR - 1) * p; return v[int(i)] + (i - int(i)) * (v[int(i) + 1] - v[int(i)]) }
        END { printf "median %7.1f ms   quartiles %7.1f .. %7.1f   range %7.1f .. %7.1f\n",
                     q(0.5), q(0.25), q(0.75), v[1], v[NR] }'
}
log "time from start to window mapped, $repeats runs each"
echo "  huevix          $(summary "$work/huevix.ms")"
echo "  minimal Qt      $(summary "$work/minimal.ms")"
