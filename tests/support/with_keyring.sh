#!/bin/sh
# Runs a command on a private session bus with an unlocked keyring, in a scratch home that is removed
# afterwards. With --no-default-keyring first, the keyring daemon runs without any keyring, as on a desktop
# where none was made yet: storing a secret then asks for a new keyring's password, through a prompt that
# cannot be shown here (no display), so that a test sees the store fail instead of waiting for a user.
# Without dbus-run-session or gnome-keyring-daemon the command runs with no bus at all, so a test can tell
# and skip.
no_default=
if [ "${1:-}" = --no-default-keyring ]; then
  no_default=1
  shift
fi
dir=$(mktemp -d /tmp/skenvara-keyring.XXXXXX) || exit 1
trap 'rm -rf "$dir"' EXIT
export HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  export SKENVARA_NO_KEYRING=1
  unset DBUS_SESSION_BUS_ADDRESS
  "$@"
  exit $?
fi
if [ -n "$no_default" ]; then
  unset DISPLAY WAYLAND_DISPLAY
  dbus-run-session -- sh -c 'gnome-keyring-daemon --start --components=secrets >/dev/null && "$@"' sh "$@"
  exit $?
fi
# printf, not echo: a newline would become part of the keyring's password.
dbus-run-session -- sh -c 'printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
