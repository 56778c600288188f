#!/usr/bin/env bash
# End-to-end test of the install layout: `cmake --install` of the build into
# a prefix of the test's own, the files it lays out and the checks of
# freedesktop's and Debian's tools on them, then the installed program under
# a private X server, started from other folders: it makes its state in the
# user's config folder from the shipped default, saves and restores it, hands
# the clipboard to the keeper under libexec, and the shortcuts it makes start
# the installed program; where the menu reads the prefix, the options window
# leaves the menu to the installed entry.
#
#   install.sh CMAKE BUILD_DIR VERSION
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [ $# -ne 3 ]; then
    echo "usage: $0 CMAKE BUILD_DIR VERSION" >&2
    exit 2
fi
cmake=$1 build_dir=$2 version=$3
needs xvfb xauth xdotool xclip desktop-file-utils appstream man-db dpkg-dev libglib2.0-bin \
    dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi

prefix="$work/prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
id=example.marvane.huevix
expected=(
    bin/huevix
    libexec/huevix/huevix-clipboard
    share/applications/$id.desktop
    share/bash-completion/completions/huevix
    share/fish/vendor_completions.d/huevix.fish
    share/huevix/config.ini
    share/huevix/readme.txt
    share/icons/hicolor/32x32/apps/$id.png
    share/icons/hicolor/64x64/apps/$id.png
    share/man/man1/huevix.1
    share/metainfo/$id.metainfo.xml
    share/zsh/site-functions/_huevix
)
got=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$got" = "$want" ] ||
    fail "the prefix holds: $(tr '\n' ' ' <<<"$got")expected: $(tr '\n' ' ' <<<"$want")"
for program in bin/huevix libexec/huevix/huevix-clipboard; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for file in config.ini readme.txt; do
    cmp -s "$prefix/share/huevix/$file" "$source_dir/resources/$file" ||
        fail "share/huevix/$file differs from resources/$file"
done
log "cmake --install laid out ${#expected[@]} files under the prefix"

# Errors, warnings and hints alike.
complaints=$(desktop-file-validate "$prefix/share/applications/$id.desktop" 2>&1) &&
    [ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "appstreamcli validate refused the metainfo"; }
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/huevix.1" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man --warnings: $man_warnings"
log "desktop-file-validate, appstreamcli validate and man --warnings find nothing"

# The man page lists exactly the options --help does.
options_of() { grep -o -- '--\?\b[a-z][a-z]*\b' | grep -- '^-' | sort -u || true; }
help_options=$("$prefix/bin/huevix" --help | grep '^ *-' | sed 's/^ *//; s/  .*//; s/<[A-Z]*>//g' | options_of)
# An option's line is the one that starts with it, whatever groff's margin
# (7 columns up to groff 1.23, 5 from 1.24 on).
man_options=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/huevix.1" 2>/dev/null |
    sed -n '/^OPTIONS/,/^[A-Z]/p' | grep '^ *-' | sed 's/\[=[A-Z]*\]//g; s/ [A-Z][A-Z]*//g' |
    options_of)
[ -n "$help_options" ] || fail "no options read from --help"
[ -n "$man_options" ] || fail "no options read from the man page's OPTIONS section"
[ "$help_options" = "$man_options" ] ||
    fail "--help lists $(tr '\n' ' ' <<<"$help_options")but the man page $(tr '\n' ' ' <<<"$man_options")"
log "the man page lists the options of --help: $(tr '\n' ' ' <<<"$help_options")"

# Each completion and the man page offer exactly the formats --help names.
words() { tr -s ' ,' '\n\n' | grep . | sort; }
help_formats=$("$prefix/bin/huevix" --help | tr -s ' \n' '  ' |
    sed -n 's/.*FORMAT is \([a-z, ]*\) or \([a-z]*\):.*/\1 \2/p' | words)
[ -n "$help_formats" ] || fail "no formats read from --help"
bash_lists=$(grep -o "compgen[^']*-W '[^-][^']*'" "$prefix/share/bash-completion/completions/huevix" |
    sed "s/.*-W '//; s/'\$//")
fish_lists=$(grep -o -- "-a '[^']*'" "$prefix/share/fish/vendor_completions.d/huevix.fish" |
    sed "s/^-a '//; s/'\$//")
zsh_list=$(sed -n "/^formats=(/,/)$/p" "$prefix/share/zsh/site-functions/_huevix" |
    grep -o "'[a-z]*:" | tr -d "':" | tr '\n' ' ')
man_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/huevix.1" 2>/dev/null |
    sed -n '/^OPTIONS/,/^EXIT/p' | tr -s ' \n' '  ')
while IFS= read -r list; do
    [ "$(words <<<"$list")" = "$help_formats" ] ||
        fail "a completion offers the formats '$list', --help names $(tr '\n' ' ' <<<"$help_formats")"
done <<<"$bash_lists
$fish_lists
$zsh_list"
for format in $help_formats; do
    grep -q -- " $format (" <<<"$man_text" || fail "the man page does not name the format $format"
done
log "the completions and the man page offer the formats of --help: $(tr '\n' ' ' <<<"$help_formats")"

# Every file that names the version names this one.
man_version=$(head -n 1 "$prefix/share/man/man1/huevix.1" | grep -o '"Huevix 98 [^"]*"')
[ "$man_version" = "\"Huevix 98 $version\"" ] || fail "the man page is of $man_version, not $version"
newest_release=$(grep -o '<release version="[^"]*"' "$prefix/share/metainfo/$id.metainfo.xml" |
    head -n 1 | cut -d'"' -f2)
[ "$newest_release" = "$version" ] || fail "the metainfo's newest release is $newest_release, not $version"
package_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "${package_version%-*}" = "$version" ] ||
    fail "debian/changelog is at $package_version, the project at $version"
log "the man page, the metainfo and debian/changelog are at $version"

# The installed program, started from a folder that is neither its own nor
# the home folder, and with nothing in the config folder yet.
private_environment
start_xserver
huevix="$prefix/bin/huevix"
keeper_program="$prefix/libexec/huevix/huevix-clipboard"
state="$XDG_CONFIG_HOME/huevix/config.ini"
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"
runs=$((runs + 1))
app_log="$work/program$runs.log"
(cd "$elsewhere" && exec "$huevix") >"$app_log" 2>&1 &
app_pid=$!
wait_for_window "Huevix 98"
focus_window
cmp -s "$state" "$source_dir/resources/config.ini" ||
    fail "the first start did not make $state from the shipped default"
log "the first start made $state from the shipped default"
copy ctrl+t "#FFFFFF"
# The first tab stop is sldRed; the fourth the green field, its text selected.
key Tab Tab Tab Tab
type_text 0
copy ctrl+t "#FF00FF"
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) of the installed program"
[ "$(tr -d '\r' <"$state" | tr '\n' ' ')" = "255 0 255 7020 2295 " ] ||
    fail "$state holds $(tr '\n' ' ' <"$state")"
[ -z "$(ls -A "$elsewhere")" ] || fail "the program left files in its current folder: $(ls -A "$elsewhere")"
log "it saved the colour into $state and nothing into its current folder"

installed_keepers() {
    local exe pid
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$keeper_program" ] || continue
        pid=${exe#/proc/}
        pid=${pid%/exe}
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
    done
    return 0
}
expect_clipboard "#FF00FF"
[ -n "$(installed_keepers)" ] || fail "no keeper from $keeper_program serves the clipboard"
copy_elsewhere "copied elsewhere"
no_installed_keeper() { [ -z "$(installed_keepers)" ]; }
poll "$exit_timeout" no_installed_keeper || fail "the keeper still ran after another program copied"
log "the keeper under libexec served the code after the end"

# The installed desktop entry, started by GLib's launcher in the home folder
# with the program on PATH, as a desktop's menu starts it.
export PATH="$prefix/bin:$PATH"
launched() {
    local what=$1 entry=$2 folder=$3
    runs=$((runs + 1))
    app_log="$work/program$runs.log"
    (cd "$folder" && timeout "$event_timeout" gio launch "$entry") >"$app_log" 2>&1 ||
        fail "gio launch refused $what"
    launched_window() {
        window=$(xdotool search --onlyvisible --name '^Huevix 98$' 2>/dev/null | head -n 1) &&
            [ -n "$window" ]
    }
    poll "$window_timeout" launched_window || fail "$what showed no window within ${window_timeout}s"
    focus_window
    app_pid=$(xdotool getwindowpid "$window") || fail "the window of $what has no process id"
    [ "$(readlink "/proc/$app_pid/exe")" = "$huevix" ] ||
        fail "$what started $(readlink "/proc/$app_pid/exe"), not $huevix"
}
end_launched() {
    key ctrl+q
    poll "$exit_timeout" sh -c "! kill -0 $app_pid 2>/dev/null" || fail "the program did not end"
    app_pid=
}
launched "the installed desktop entry" "$prefix/share/applications/$id.desktop" "$HOME"
copy ctrl+g "RGB(255, 0, 255)"
log "the installed entry started the program, which restored the colour"

# The desktop's menu does not read this prefix, so the options window makes a
# menu entry of its own; both shortcuts start the installed program, wherever.
main_window=$window
key ctrl+o
wait_for_window "Options for Huevix 98"
focus_window
key space Tab space Return
desktop_entry="$HOME/Desktop/Huevix 98.desktop"
menu_entry="$XDG_DATA_HOME/applications/Huevix 98/Huevix 98.desktop"
both_written() { [ -f "$desktop_entry" ] && [ -f "$menu_entry" ]; }
poll "$event_timeout" both_written || fail "Apply did not write $desktop_entry and $menu_entry"
key alt+o
options_closed() { ! xdotool search --onlyvisible --name '^Options for Huevix 98$' >/dev/null; }
poll "$event_timeout" options_closed || fail "OK did not close the options window"
window=$main_window
focus_window
end_launched
for entry in "$desktop_entry" "$menu_entry"; do
    exec_line=$(grep '^Exec=' "$entry")
    [ "$exec_line" = "Exec=\"$huevix\"" ] || fail "$entry runs $exec_line, not $huevix"
    ! grep -q '^Path=' "$entry" || fail "$entry starts the program in $(grep '^Path=' "$entry")"
    complaints=$(desktop-file-validate "$entry" 2>&1) && [ -z "$complaints" ] ||
        fail "desktop-file-validate: $complaints"
done
log "the options window's entries run $huevix in no folder of their own"
launched "the desktop shortcut" "$desktop_entry" "$elsewhere"
key Left
copy ctrl+t "#FE00FF"
end_launched
[ "$(tr -d '\r' <"$state" | head -n 1)" = 254 ] || fail "the shortcut's program did not save into $state"
log "the desktop shortcut started the installed program, which saved into $state"

# Once the desktop's menu reads the prefix, as it reads a package's /usr, the
# installed entry is the program's menu entry: the start-menu box of the
# options window shows it checked, greyed so that it cannot be changed. The
# options window's own menu entry goes first: only the installed one is left
# to check the box.
rm "$menu_entry"
start_accessibility_buses
export XDG_DATA_DIRS="$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
runs=$((runs + 1))
app_log="$work/program$runs.log"
(cd "$elsewhere" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$huevix") >"$app_log" 2>&1 &
app_pid=$!
wait_for_window "Huevix 98"
main_window=$window
focus_window
key ctrl+o
wait_for_window "Options for Huevix 98"
box=$(/usr/bin/python3 "$source_dir/tests/e2e/checkbox.py" "Options for Huevix 98" \
    "Add Shortcuts to Start Menu") || fail "could not read the start-menu box over AT-SPI"
[ "$box" = "checked disabled" ] ||
    fail "beside the installed entry in the menu's folders the start-menu box is $box"
focus_window
key alt+c
poll "$event_timeout" options_closed || fail "Cancel did not close the options window"
window=$main_window
focus_window
key ctrl+q
expect_exit "File > Exit (Ctrl+Q) of the installed program in the menu's folders"
log "beside the installed entry in the menu's folders the start-menu box is checked and greyed"

log "passed"
