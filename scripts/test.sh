#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the whole test suite:
# the full build, then the core modules again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Includes point only downward through the layers (see the README).
python3 scripts/check_layers.py
# The C++ sources are formatted as .clang-format says.
bash scripts/check_format.sh
export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/movra-ccache}"
# The two trees' objects come to ~9 GB; a cap keeps the cache from outgrowing the disk run after run.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-16G}"

# The tests run against the local peers: a "dev" build with the test overrides.
# A warning in our own code fails the build, so none comes back unnoticed.
TEST_BUILD=(-DMOVRA_ENVIRONMENT=dev -DMOVRA_TEST_OVERRIDES=ON -DMOVRA_WARNINGS_AS_ERRORS=ON)
# Every test program links its libraries statically, so full debug information makes the two
# trees take ~40 GB; line tables (-g1) still name file and line in every backtrace and in the
# sanitizers' reports at a fraction of that.
LINES_ONLY=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1")
bash scripts/build.sh build "${TEST_BUILD[@]}" "${LINES_ONLY[@]}"
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)

BUILD_TYPE=Debug CONFIGURE_ONLY=1 bash scripts/build.sh build-asan "${TEST_BUILD[@]}" "${LINES_ONLY[@]}" -DMOVRA_SANITIZE=ON -DMOVRA_BUILD_BENCHMARKS=OFF -DMOVRA_SANITIZED_ONLY=ON
cmake --build build-asan --target sanitized_tests -j "$(nproc)"
mkdir -p build-asan/Testing
if ! (cd build-asan && ctest --output-on-failure -j "$(nproc)" --timeout 900) 2>&1 | tee build-asan/Testing/sanitized.log; then
    # LeakSanitizer's own tracer sometimes crashes at the exit of a test that passed ("Tracer caught
    # signal"), which says nothing about the code: such tests, and only when every failure is one,
    # run once more. A leak or a failed check fails at once.
    python3 scripts/sanitizer_tool_crashes.py build-asan/Testing/sanitized.log build-asan/Testing/Temporary/LastTestsFailed.log
    (cd build-asan && ctest --rerun-failed --output-on-failure --timeout 900)
fi
