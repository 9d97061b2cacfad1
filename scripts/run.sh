#!/usr/bin/env bash
# Sets the machine up, builds, and runs what exists of the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movra-ccache}"
bash scripts/build.sh build
echo "The application program is not built yet; running the test suite of what exists instead."
cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
