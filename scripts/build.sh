#!/usr/bin/env bash
# Configures and builds one build tree.  Usage: scripts/build.sh [build-dir] [extra cmake args...]
# BUILD_TYPE (default RelWithDebInfo) picks the configuration; CONFIGURE_ONLY=1 skips the build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"; shift || true
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${LAUNCHER[@]}" "$@" >/dev/null
if [ "${CONFIGURE_ONLY:-0}" != 1 ]; then
  cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
