# Helpers for the end-to-end tests of picking on X11 (pick.sh,
# pickmonitors.sh), sourced after lib.sh once `programs` has run. They read
# the fixture picture, find the magnifier and drive `huevix --pick` by click
# and by keys.
#
# The script defines:
#   monitor_of X Y: prints "WIDTH HEIGHT X Y" of the monitor that shows X, Y.
#   colour_at X Y FORMAT: prints the code of the screen pixel at X, Y as the
#     program prints it (format_colour helps).
# and may define, to check more around every pick:
#   before_pick X Y: before a pick that is to read the pixel at X, Y.
#   after_pick WHAT X Y: after WHAT (words for a message) has picked X, Y.

before_pick() { :; }
after_pick() { :; }

# load_picture FILE: the picture the tests show ($fixture) is that PPM file;
# its numbers are P3, width, height, 255, then red, green, blue of each
# pixel, line by line.
load_picture() {
    fixture=$1
    mapfile -t picture < <(grep -v '^#' "$fixture" | tr -s ' \t' '\n\n' | grep -v '^$')
    tile_width=${picture[1]}
    tile_height=${picture[2]}
}
load_picture "$source_dir/tests/e2e/fixtures/pick.ppm"

# picture_colour X Y: "R G B" of the picture tiled from 0, 0, at X, Y.
picture_colour() {
    local i=$((4 + 3 * (($2 % tile_height) * tile_width + $1 % tile_width)))
    echo "${picture[i]} ${picture[i + 1]} ${picture[i + 2]}"
}

# format_colour R G B FORMAT: the colour's code as the program prints it in
# FORMAT (html, hex, rgb), or its three numbers (numbers).
format_colour() {
    case $4 in
    html) printf '#%02X%02X%02X' "$1" "$2" "$3" ;;
    hex) printf '0x%02X%02X%02X' "$3" "$2" "$1" ;;
    rgb) printf 'RGB(%d, %d, %d)' "$1" "$2" "$3" ;;
    numbers) printf '%d %d %d' "$1" "$2" "$3" ;;
    esac
}

# magnifier_geometry: "X Y WIDTH HEIGHT" of the shown magnifier.
magnifier_geometry() {
    local id
    id=$(xdotool search --onlyvisible --name '^Huevix 98 magnifier$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || return 1
    geometry_of "$id"
}

# wait_for_magnifier: the grab is taken and the magnifier shown.
wait_for_magnifier() {
    shown_or_ended() { app_ended || magnifier_geometry >/dev/null; }
    poll "$window_timeout" shown_or_ended || fail "no magnifier within ${window_timeout}s"
    app_running || fail "the program ended before showing the magnifier: $(cat "$app_log")"
}

# magnifier_beside X Y: the magnifier is wholly on the monitor of X, Y and
# clear of the 15 x 15 pixels it reads around X, Y (so never over the hotspot).
magnifier_beside() {
    local x=$1 y=$2 gx gy gw gh mw mh mx my
    read -r gx gy gw gh <<<"$(magnifier_geometry)" || return 1
    read -r mw mh mx my <<<"$(monitor_of "$x" "$y")"
    [ "$gx" -ge "$mx" ] && [ "$gy" -ge "$my" ] && [ $((gx + gw)) -le $((mx + mw)) ] &&
        [ $((gy + gh)) -le $((my + mh)) ] || return 1
    [ $((gx + gw)) -le $((x - 7)) ] || [ "$gx" -gt $((x + 7)) ] ||
        [ $((gy + gh)) -le $((y - 7)) ] || [ "$gy" -gt $((y + 7)) ]
}

# start_pick ARGUMENT...: `huevix --pick ARGUMENT...` in a run folder without
# config.ini; its standard output goes to $pick_output.
start_pick() {
    prepare_run_folder --no-config
    pick_output="$work/pick$runs.out"
    (cd "$run_dir" && exec ./huevix "$@") >"$pick_output" 2>"$app_log" &
    app_pid=$!
    log "run $runs: huevix $*"
}

# expect_printed TEXT: what --pick printed, and no config.ini came of it.
expect_printed() {
    local printed
    printed=$(cat "$pick_output")
    [ "$printed" = "$1" ] || fail "--pick printed \"$printed\", expected \"$1\""
    [ ! -e "$run_dir/config.ini" ] || fail "--pick wrote a config.ini"
}

# pick_by_click X Y FORMAT [LABEL]: --pick=FORMAT, a click at X, Y prints its
# colour.
pick_by_click() {
    local x=$1 y=$2 format=$3 label=${4:-}
    before_pick "$x" "$y"
    xdotool mousemove 5 5
    start_pick --pick="$format"
    wait_for_magnifier
    xdotool mousemove "$x" "$y"
    poll "$event_timeout" magnifier_beside "$x" "$y" ||
        fail "${label:+$label: }the magnifier at $(magnifier_geometry) is not beside $x, $y on its monitor"
    xdotool click 1
    expect_exit "a click at $x, $y${label:+ $label}" 0
    expect_printed "$(colour_at "$x" "$y" "$format")"
    after_pick "a click at $x, $y${label:+ $label}" "$x" "$y"
}

# pick_by_keys X Y KEY... -- X2 Y2 [LABEL]: starting at X, Y, the arrow keys
# lead to X2, Y2, and Enter takes that pixel.
pick_by_keys() {
    local x=$1 y=$2 keys=()
    shift 2
    while [ "$1" != -- ]; do
        keys+=("$1")
        shift
    done
    local to_x=$2 to_y=$3 label=${4:-}
    before_pick "$to_x" "$to_y"
    xdotool mousemove "$x" "$y"
    start_pick --pick
    wait_for_magnifier
    key "${keys[@]}" Return
    expect_exit "${keys[*]} Return from $x, $y${label:+ $label}" 0
    expect_printed "$(colour_at "$to_x" "$to_y" html)"
    after_pick "the keys ${keys[*]} from $x, $y${label:+ $label}" "$to_x" "$to_y"
}
