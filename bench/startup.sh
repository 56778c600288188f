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
runs=${6:-30}
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$source_dir/scripts/install-deps" xvfb xauth

work=$(mktemp -d "${TMPDIR:-/tmp}/huevix-startup.XXXXXX")
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "startup: FAILED: $*" >&2
    exit 1
}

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
echo "startup: building the minimal Qt window"
cmake -S "$work/minimal" -B "$work/minimal/build" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE="$build_type" -DQt6_DIR="$qt6_dir" >"$work/minimal.log" 2>&1 &&
    cmake --build "$work/minimal/build" >>"$work/minimal.log" 2>&1 ||
    { cat "$work/minimal.log" >&2; fail "could not build the minimal window"; }
minimal="$work/minimal/build/minimal"

export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER QT_SCALE_FACTOR

# A private X server on the first free display (-displayfd), as in the
# end-to-end test.
export XAUTHORITY="$work/xauthority"
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1024x768x24 -dpi 96 \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 60))
until grep -q '^[0-9][0-9]*$' "$work/display"; do
    [ "$SECONDS" -lt "$deadline" ] || { cat "$work/xvfb.log" >&2; fail "no X server"; }
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

# The program reads config.ini from its current folder.
mkdir -p "$work/run"
cp "$source_dir/resources/config.ini" "$work/run/"
cd "$work/run"

measure() { "$maptime" "$1" || fail "could not measure $1"; }

measure "$minimal" >/dev/null
measure "$huevix" >/dev/null
: >"$work/minimal.ms"
: >"$work/huevix.ms"
for _ in $(seq "$runs"); do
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
echo "startup: time from start to window mapped, $runs runs each"
echo "  huevix          $(summary "$work/huevix.ms")"
echo "  minimal Qt      $(summary "$work/minimal.ms")"
