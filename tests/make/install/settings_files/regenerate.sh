#!/bin/sh
# Writes the *.xscreensaver files beside this script: ~/.xscreensaver as the installer left it (the
# *.before files), then as xscreensaver-settings rewrote it after one change (drive-settings.sh). Needs
# root (the program runs as "nobody"), Xvfb, xdotool and xscreensaver-settings. The screen saver's path
# in them names no real file; the settings program writes such an entry all the same.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
fifo=$work/display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
display=:$(head -n 1 "$fifo")

# OUT BEFORE ACTION: $here/BEFORE.before is the file before, $here/OUT.xscreensaver the result.
make_case() {
    home=$work/$1
    mkdir -p "$home"
    cp "$here/$2.before" "$home/.xscreensaver"
    chown -R nobody:nogroup "$home"
    "$here/drive-settings.sh" "$display" "$home" "$3" setpriv --reuid=nobody --regid=nogroup --clear-groups
    cp "$home/.xscreensaver" "$here/$1.xscreensaver"
}
make_case blank_after installed blank-after
make_case quoted_blank_after installed_quoted blank-after
make_case user_file_blank_after installed_over_user_file blank-after
make_case other_selected installed select-next
