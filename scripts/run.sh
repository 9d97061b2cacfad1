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

# Its own build folder with only what the dev run starts: the host, the application library and
# the two local services. Tests and benchmarks are built by scripts/test.sh and scripts/bench.sh.
BUILD_DIR=build-run
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
echo "Configuring $BUILD_DIR ..."
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${LAUNCHER[@]}" \
  -DMOVRA_ENVIRONMENT=dev -DMOVRA_TEST_OVERRIDES=ON -DMOVRA_BUILD_BENCHMARKS=OFF
echo "Building the application and the local services ..."
cmake --build "$BUILD_DIR" --target pelvora app_main movra_seeded_backend fake_identity_provider_server

cmd=(bash scripts/dev_services.sh "$BUILD_DIR" --run)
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
