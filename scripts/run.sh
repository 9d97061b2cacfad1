#!/usr/bin/env bash
# Sets the machine up, builds, and starts the application program `pelvora`.
# With no display (no DISPLAY / WAYLAND_DISPLAY) it runs inside a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movra-ccache}"
bash scripts/build.sh build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/pelvora "$@"
fi
echo "No display found: running pelvora inside Xvfb (close it with Ctrl+C)."
exec xvfb-run -a ./build/pelvora "$@"
