#!/usr/bin/env bash
# Sets the machine up, builds, and starts the application `pelvora` in the "dev" environment
# against the local fake backend (seeded data) and fake identity provider on loopback.
# - No display (DISPLAY / WAYLAND_DISPLAY unset): runs inside a virtual X server (Xvfb).
# - No browser: a stand-in follows the local identity provider's redirect, so sign-in completes.
# - No session keyring: runs on a private D-Bus session with a fresh, unlocked keyring.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movra-ccache}"
bash scripts/build.sh build

cmd=(bash scripts/dev_services.sh build --run)
if [ -z "${BROWSER:-}" ] && { [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || ! command -v xdg-open >/dev/null; }; then
  export BROWSER="$PWD/scripts/dev_browser.sh" DEFAULT_BROWSER="$PWD/scripts/dev_browser.sh"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  cmd=(sh tests/core/authentication/with_private_keyring.sh "${cmd[@]}")
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running inside Xvfb (stop with Ctrl+C)."
  cmd=(xvfb-run -a "${cmd[@]}")
fi
exec "${cmd[@]}"
