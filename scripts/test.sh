#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the whole test suite:
# the full build, then the core modules again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Includes point only downward through the layers (see the README).
python3 scripts/check_layers.py
export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movra-ccache}"

bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)

BUILD_TYPE=Debug CONFIGURE_ONLY=1 bash scripts/build.sh build-asan -DMOVRA_SANITIZE=ON -DMOVRA_BUILD_BENCHMARKS=OFF -DMOVRA_SANITIZED_ONLY=ON
cmake --build build-asan --target sanitized_tests -j "$(nproc)"
(cd build-asan && ctest --output-on-failure -j "$(nproc)" --timeout 900)
