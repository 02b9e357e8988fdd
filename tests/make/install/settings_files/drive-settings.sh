#!/bin/sh
# Makes xscreensaver-settings rewrite $HOME/.xscreensaver the way a user does: starts it on the X display
# (no window manager: its main window sits at 0,0), answers "Cancel" to its question about the daemon that
# is not running, makes one change with the mouse, waits until the file has been written and ends it.
#
#   drive-settings.sh DISPLAY HOME ACTION [COMMAND PREFIX...]
#
# ACTION "blank-after" clicks "+" beside "Blank After" (the selection stays where it was);
# "select-next" clicks the button below the list that selects the next screen saver. Both lie outside
# the top left corner, where a previewed saver's window can show up when the program switches away
# from it.
# A command prefix runs the program, e.g. as another user (setpriv ...). Exit status: 0 when the file
# was rewritten, 1 when the program did not behave as expected, 77 when a tool is missing.
# The click positions are those of xscreensaver-settings 6.06 on Debian 12 with its default theme; the
# main window's size is checked first, so that a different layout fails loudly instead of clicking blind.
set -u
display=$1 home=$2 action=$3
shift 3
for tool in xscreensaver-settings xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; exit 77; }
done
case $action in
blank-after) x=269 y=504 ;;
select-next) x=166 y=452 ;;
*) echo "unknown action $action" >&2; exit 1 ;;
esac
export DISPLAY="$display"
file=$home/.xscreensaver
before=$(cat "$file" 2>/dev/null)

"$@" env DISPLAY="$display" HOME="$home" DBUS_SESSION_BUS_ADDRESS=disabled: xscreensaver-settings \
    >"$home/settings.log" 2>&1 &
pid=$!
stop() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
trap stop EXIT

# Polls `$@` every 0.1 s for up to 60 s.
until_true() {
    i=0
    while ! "$@"; do
        i=$((i + 1))
        [ $i -lt 600 ] || return 1
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
}
warning_shown() { [ -n "$(xdotool search --onlyvisible --name '^Warning$' 2>/dev/null)" ]; }
warning_gone() { ! warning_shown; }
# Changed, and the same on two reads a moment apart: written whole.
file_changed() {
    now=$(cat "$file" 2>/dev/null)
    [ "$now" != "$before" ] || return 1
    sleep 0.3
    [ "$(cat "$file" 2>/dev/null)" = "$now" ]
}

until_true warning_shown || { echo "the question about the daemon did not come" >&2; exit 1; }
main=$(xdotool search --onlyvisible --class '^xscreensaver-settings$' 2>/dev/null | while read -r w; do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 1018x656' && echo "$w"
done | head -n 1)
[ -n "$main" ] || { echo "the main window does not have the expected layout" >&2; exit 1; }
# Escape answers "Cancel"; a key that came before the dialog was ready goes unheard, so it is pressed
# again every two seconds until the dialog has gone.
tries=0
dismissed() {
    warning_gone && return 0
    if [ $((tries % 20)) -eq 0 ]; then
        warning=$(xdotool search --onlyvisible --name '^Warning$' | head -n 1)
        [ -n "$warning" ] && xdotool windowfocus "$warning" key Escape 2>/dev/null
    fi
    tries=$((tries + 1))
    return 1
}
until_true dismissed || { echo "the question did not go" >&2; exit 1; }
xdotool mousemove "$x" "$y" click 1
until_true file_changed || { echo "the file was not rewritten" >&2; exit 1; }
exit 0
