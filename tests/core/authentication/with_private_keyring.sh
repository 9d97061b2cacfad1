#!/bin/sh
# Runs a command on a private D-Bus session with a fresh, unlocked keyring,
# so a test can use the real secret store without touching the user's.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT INT TERM
HOME="$home" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/.config" \
  dbus-run-session -- sh -c 'echo keyring-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
