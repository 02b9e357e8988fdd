#!/bin/sh
# Runs a command on a private session bus with an unlocked keyring, in a scratch home that is removed
# afterwards. Without dbus-run-session or gnome-keyring-daemon the command runs with no bus at all, so a
# test can tell and skip.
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
# printf, not echo: a newline would become part of the keyring's password.
dbus-run-session -- sh -c 'printf %s pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
